#include "effects/starburst.h"

#include <cstdlib>
#include <utility>

#include "core/buffers.h"
#include "core/study.h"

namespace zarno {

namespace {

// Deviation: the straight cases trust their callers to stay inside the picture; a pixel
// that would land outside HalfFrame is dropped instead of written past it.
void setPixel(int x, int y, uint8_t colour) {
    if (x < 0 || x >= HalfWidth || y < 0 || y >= HalfHeight) return;
    HalfFrame[RowOffsets[y] + x] = colour;
}

// One step of the general case: the pixel and the one below it, row 0 and column 0 never.
void drawStep(int x, int y, uint8_t colour) {
    if (x < 1 || x > 159 || y < 1 || y > 99) return;
    HalfFrame[RowOffsets[y] + x] = colour;
    if (y + 1 <= 99) HalfFrame[RowOffsets[y + 1] + x] = colour;
}

// The general case along its major axis: the major coordinate moves by one each step, the minor
// one by minorStep whenever the error term says so.
template <typename Step>
void walkLine(int major, int majorEnd, int minor, int minorStep, int majorSpan, int minorSpan, Step step) {
    int d = 2 * minorSpan - majorSpan;
    while (major <= majorEnd) {
        step(major, minor);
        ++major;
        if (d < 0) {
            d += 2 * minorSpan;
        } else {
            d += 2 * (minorSpan - majorSpan);
            minor += minorStep;
        }
    }
}

}  // namespace

void drawStarLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
    if (Study) [[unlikely]]
        Study->line(x1, y1, x2, y2, colour);
    if (x1 == x2) {
        if (y1 > y2) std::swap(y1, y2);
        for (int y = y1; y <= y2; ++y) setPixel(x1, y, colour);
        return;
    }
    if (y1 == y2) {
        if (x1 > x2) std::swap(x1, x2);
        for (int x = x1; x <= x2; ++x) setPixel(x, y1, colour);
        return;
    }
    const int adx = std::abs(x2 - x1);
    const int ady = std::abs(y2 - y1);
    const bool steep = ady > adx;
    // The major coordinate always increases; later tests read the exchanged points.
    if ((!steep && x2 < x1) || (steep && y2 < y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (!steep) {
        walkLine(x1, x2, y1, y2 < y1 ? -1 : 1, adx, ady, [&](int x, int y) { drawStep(x, y, colour); });
    } else {
        walkLine(y1, y2, x1, x2 < x1 ? -1 : 1, ady, adx, [&](int y, int x) { drawStep(x, y, colour); });
    }
}

void fadeHalfFrame() {
    // Every byte is written, dimmed or not, so the loop runs in vector lanes.
    for (uint8_t& pixel : HalfFrame) pixel = static_cast<uint8_t>(pixel >= 20 ? pixel - 20 : pixel);
    passStage(Stage::HalfFrameDimmed);
}

}  // namespace zarno
