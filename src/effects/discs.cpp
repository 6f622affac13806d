#include "effects/discs.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/buffers.h"
#include "core/study.h"

namespace zarno {

const DiscPoint DiscPoints[10] = {
    {50, 55, 60, 5},    {-50, -15, -80, 6}, {50, 53, 60, 7},  {50, 42, 60, 4},   {-50, 22, -80, 3},
    {-50, -14, -80, 5}, {50, -30, -80, 4},  {-50, 16, 80, 6}, {-50, -33, 80, 3}, {50, 19, -80, 7},
};

namespace {

constexpr uint8_t DiscColour = 200;
constexpr double Pi = 3.14159265358979323846;

// sin on 0 ... pi/2 by its series; the other quadrants follow by symmetry.
constexpr double quarterSine(double a) {
    double term = a;
    double sum = a;
    for (int k = 1; k < 30; ++k) {
        term *= -a * a / ((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

// 128 sin(2 pi i / 256) truncated toward zero, the two extremes held at +-127.
constexpr int16_t sineEntry(int i) {
    const int q = i % 128;
    const int folded = q <= 64 ? q : 128 - q;
    const double value = 128.0 * quarterSine(2.0 * Pi * folded / 256.0);
    int entry = static_cast<int>(value);
    if (entry > 127) entry = 127;
    return static_cast<int16_t>(i < 128 ? entry : -entry);
}

// The sine from the quarter turn `shift` on: 0 for the sine, 64 for the cosine.
constexpr std::array<int16_t, 256> makeTable(int shift) {
    std::array<int16_t, 256> table{};
    for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = sineEntry((i + shift) % 256);
    return table;
}

void fillSegment(int row, int left, int right) {
    if (left < 0) left = 0;
    if (right > HalfWidth - 1) right = HalfWidth - 1;
    // Deviation: only columns are clipped by design; a row outside the picture is skipped
    // instead of written past HalfFrame (the show's discs never reach one).
    if (left > right || row < 0 || row >= HalfHeight) return;
    std::memset(HalfFrame + row * HalfWidth + left, DiscColour, static_cast<size_t>(right - left + 1));
}

}  // namespace

// The tables hold their values from the start, as a table in the program's data would.
constexpr std::array<int16_t, 256> SineTable = makeTable(0);
constexpr std::array<int16_t, 256> CosineTable = makeTable(64);
static_assert(SineTable[0] == 0 && SineTable[1] == 3 && SineTable[9] == 28 && SineTable[32] == 90 &&
              SineTable[64] == 127 && SineTable[128] == 0 && SineTable[192] == -127);

void fillDisc(int16_t x, int16_t y, int16_t r) {
    int a = 0;
    int e = 0;
    int j = r;
    while (j >= e) {
        const int next = static_cast<int>(std::sqrt(static_cast<double>(r * r - j * j)));
        e = a;
        a = next;
        for (; e < a; ++e) {
            fillSegment(y + e, x - j, x + j);
            fillSegment(y - e, x - j, x + j);
            fillSegment(y + j, x - e, x + e);
            fillSegment(y - j, x - e, x + e);
        }
        --j;
    }
}

void drawDiscs() {
    for (int i = 0; i < 10; ++i) {
        const uint8_t angle = DiscAngle[i];
        const int sin = SineTable[angle];
        const int cos = CosineTable[angle];
        const DiscPoint& p = DiscPoints[i];
        const int u = (p.first * cos - p.second * sin) / 128;
        const int v = (p.first * sin + p.second * cos) / 128;
        // The second rotation uses the already rotated v.
        const int w = (p.third * cos + v * sin) / 128;
        const int column = v * w / 80 + 80;
        const int row = v * u / 100 + 50;
        const int radius = std::abs(v) / 4 + 4;
        fillDisc(static_cast<int16_t>(column), static_cast<int16_t>(row), static_cast<int16_t>(radius));
        if (Study) [[unlikely]]
            Study->disc(static_cast<int16_t>(column), static_cast<int16_t>(row), static_cast<int16_t>(radius));
        // The angle moves after the disc is drawn.
        DiscAngle[i] = static_cast<uint8_t>(angle + p.step);
    }
    passStage(Stage::DiscsDrawn);
}

}  // namespace zarno
