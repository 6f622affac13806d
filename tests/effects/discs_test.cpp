/*
 * Checks the sine and cosine tables, the filling of discs, the moving group of ten discs and the
 * fade that darkens them. The drawing tests read their results from the shared picture HalfFrame,
 * where a disc has colour 200 on a background of 0. insideDisc states the shape independently of
 * the drawing code, and the picture is compared with it pixel by pixel. Drawing adds to what is
 * already there, so the tests need a black picture and angles at zero to start from, and clear the
 * picture themselves between draws.
 */
#include "effects/discs.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/buffers.h"
#include "effects/starburst.h"
#include "support/engine.h"

namespace zarno {
namespace {

class DiscsTest : public test::VirtualEngine {
protected:
    // Rows lie one after another without gaps. Nothing is checked here, so x and y must be inside
    // the picture.
    static uint8_t pixel(int x, int y) { return HalfFrame[y * HalfWidth + x]; }
    // Counts over the whole picture, so a stray pixel far from the disc is noticed too.
    static int countColour(uint8_t colour) {
        int n = 0;
        for (uint8_t p : HalfFrame) n += p == colour;
        return n;
    }
};

TEST_F(DiscsTest, SineTableFollowsTheRule) {
    const int16_t sineStart[] = {0, 3, 6, 9, 12, 15, 18, 21, 24, 28, 31};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(SineTable[i], sineStart[i]) << i;
    EXPECT_EQ(SineTable[32], 90);
    EXPECT_EQ(SineTable[64], 127);
    EXPECT_EQ(SineTable[128], 0);
    EXPECT_EQ(SineTable[192], -127);
    const int16_t cosineStart[] = {127, 127, 127, 127, 127, 127, 126, 126, 125, 124};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(CosineTable[i], cosineStart[i]) << i;
    // Each entry is 128 times the sine, cut toward zero and held within 127 either way: entry 9 is
    // 28.05 and becomes 28, entry 64 is 128 and becomes 127. Cutting toward zero also turns a tiny
    // negative rounding error, as in the cosine at 192, into 0 and not -1.
    for (int i = 0; i < 256; ++i) {
        const double angle = 2.0 * 3.14159265358979323846 * i / 256.0;
        const auto rule = [](double v) {
            const int t = static_cast<int>(std::trunc(128.0 * v));
            return t > 127 ? 127 : t < -127 ? -127 : t;
        };
        EXPECT_EQ(SineTable[i], rule(std::sin(angle))) << "sine " << i;
        EXPECT_EQ(CosineTable[i], rule(std::cos(angle))) << "cosine " << i;
        EXPECT_EQ(CosineTable[i], SineTable[(i + 64) % 256]) << i;
    }
}

// The pixels of a disc: offsets (a, b) with (|a| + 1)^2 + b^2 <= r^2 or a^2 + (|b| + 1)^2 <= r^2,
// on columns 0 to 159 only.
bool insideDisc(int a, int b, int r) {
    // The shape is symmetric, so one quadrant is enough. With r = 2, (1, 0) gives 4 + 0 <= 4 and
    // is inside, while (1, 1) gives 4 + 1 and is outside.
    a = std::abs(a);
    b = std::abs(b);
    return (a + 1) * (a + 1) + b * b <= r * r || a * a + (b + 1) * (b + 1) <= r * r;
}

struct Disc {
    int x, y, r;
};

void PrintTo(const Disc& d, std::ostream* os) { *os << "(" << d.x << ", " << d.y << ") r " << d.r; }

class FillDiscTest : public DiscsTest, public ::testing::WithParamInterface<Disc> {};

TEST_P(FillDiscTest, FillsExactlyTheDiscClippedToTheColumns) {
    const Disc d = GetParam();
    fillDisc(static_cast<int16_t>(d.x), static_cast<int16_t>(d.y), static_cast<int16_t>(d.r));
    for (int y = 0; y < HalfHeight; ++y)
        for (int x = 0; x < HalfWidth; ++x)
            ASSERT_EQ(pixel(x, y), insideDisc(x - d.x, y - d.y, d.r) ? 200 : 0) << x << "," << y;
}

// A disc reaches r - 1 pixels from its centre. The one at column 164 therefore shows only columns
// 155 to 159, and the one at -7 only columns 0 to 4. The last two touch the side edges but stay
// within the rows, at 2 to 18 and 82 to 98.
INSTANTIATE_TEST_SUITE_P(Radii, FillDiscTest,
                         ::testing::Values(Disc{80, 50, 0}, Disc{80, 50, 1}, Disc{80, 50, 2}, Disc{80, 50, 4},
                                           Disc{80, 50, 7}, Disc{80, 50, 17}, Disc{80, 50, 22},
                                           Disc{164, 50, 10},  // right of the picture
                                           Disc{-7, 40, 12},   // left of it, as disc 8 goes
                                           Disc{0, 10, 9}, Disc{159, 90, 9}));

TEST_F(DiscsTest, RadiusFourCoversRowsOf3577753) {
    fillDisc(80, 50, 4);
    EXPECT_EQ(countColour(200), 37);
    const int widths[] = {3, 5, 7, 7, 7, 5, 3};
    for (int row = 0; row < 7; ++row) {
        int width = 0;
        for (int x = 0; x < HalfWidth; ++x) width += pixel(x, 47 + row) == 200;
        EXPECT_EQ(width, widths[row]) << "row " << 47 + row;
    }
    EXPECT_EQ(pixel(80, 46), 0);
    EXPECT_EQ(pixel(76, 50), 0);
}

TEST_F(DiscsTest, SmallRadii) {
    fillDisc(30, 30, 0);
    EXPECT_EQ(countColour(200), 0);
    fillDisc(30, 30, 1);
    EXPECT_EQ(countColour(200), 1);
    EXPECT_EQ(pixel(30, 30), 200);
    // Removes the pixel of radius 1, so that the next count is that of the new disc alone.
    std::memset(HalfFrame, 0, sizeof HalfFrame);
    fillDisc(30, 30, 2);
    EXPECT_EQ(countColour(200), 5);
    for (auto [x, y] : {std::pair{30, 30}, {29, 30}, {31, 30}, {30, 29}, {30, 31}}) EXPECT_EQ(pixel(x, y), 200);
}

TEST_F(DiscsTest, FirstFrameDrawsEveryDiscAtAngleZero) {
    drawDiscs();
    // Discs 0 and 1 as worked out by hand (truncation toward zero: disc 1 sits on column 93,
    // not 92); the others follow the same steps.
    const Disc expected[10] = {{119, 76, 17}, {93, 56, 7},   {118, 75, 17}, {110, 70, 14}, {60, 40, 9},
                               {92, 56, 7},   {108, 36, 11}, {94, 43, 7},   {49, 65, 12},  {63, 58, 8}};
    for (int y = 0; y < HalfHeight; ++y)
        for (int x = 0; x < HalfWidth; ++x) {
            bool inside = false;
            // Discs overlap and share one colour, so a pixel is lit if it lies in at least one of
            // them, whatever the drawing order.
            for (const Disc& d : expected) inside = inside || insideDisc(x - d.x, y - d.y, d.r);
            ASSERT_EQ(pixel(x, y), inside ? 200 : 0) << x << "," << y;
        }
    // One call leaves each angle at exactly one step, although the picture shows angle zero: a
    // disc is placed first and its angle advanced afterwards.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(DiscAngle[i], DiscPoints[i].step) << i;
}

TEST_F(DiscsTest, AnglesWrapAndKeepGoingAcrossCalls) {
    for (int frame = 0; frame < 300; ++frame) {
        std::memset(HalfFrame, 0, sizeof HalfFrame);
        drawDiscs();
        // Every disc stays within rows 7 to 93.
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < HalfWidth; ++x) ASSERT_EQ(pixel(x, y), 0) << frame;
        for (int y = 94; y < HalfHeight; ++y)
            for (int x = 0; x < HalfWidth; ++x) ASSERT_EQ(pixel(x, y), 0) << frame;
    }
    // The angle is kept modulo 256, the length of the tables. A step of 3, for example, would give
    // 900 after 300 calls, which wraps to 132.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(DiscAngle[i], (300 * DiscPoints[i].step) % 256) << i;
}

TEST_F(DiscsTest, TenFadesTakeADiscPixelToBlack) {
    fillDisc(80, 50, 3);
    std::vector<int> seen;
    for (int k = 0; k < 10; ++k) {
        fadeHalfFrame();
        seen.push_back(pixel(80, 50));
    }
    EXPECT_EQ(seen, (std::vector<int>{180, 160, 140, 120, 100, 80, 60, 40, 20, 0}));
}

}  // namespace
}  // namespace zarno
