/*
 * Checks which pixels of the half-size picture a ray between two points sets, and how a fade
 * lowers the stored values. The line tests draw with drawStarLine, gather the non-zero pixels
 * through lit() and compare that set or its size with the expected shape. The fade tests write
 * single bytes into HalfFrame and call fadeHalfFrame on them in place.
 */
#include "effects/starburst.h"

#include <set>
#include <utility>

#include "core/buffers.h"
#include "support/engine.h"

namespace zarno {
namespace {

using Points = std::set<std::pair<int, int>>;

class StarburstTest : public test::VirtualEngine {
protected:
    void SetUp() override {
        VirtualEngine::SetUp();
        fillRowOffsets();
    }
    // A set holds each point once, so its size counts distinct pixels, not writes. Only non-zero
    // matters; the value itself is not compared.
    static Points lit() {
        Points points;
        for (int y = 0; y < HalfHeight; ++y)
            for (int x = 0; x < HalfWidth; ++x)
                if (HalfFrame[y * HalfWidth + x] != 0) points.insert({x, y});
        return points;
    }
};

TEST_F(StarburstTest, RayToTheCentreSetsOnePixel) {
    drawStarLine(80, 50, 80, 50, 9);
    EXPECT_EQ(lit(), (Points{{80, 50}}));
}

TEST_F(StarburstTest, VerticalRayIsOnePixelWideAndReachesRowZero) {
    drawStarLine(80, 50, 80, 0, 9);
    Points expected;
    for (int y = 0; y <= 50; ++y) expected.insert({80, y});
    EXPECT_EQ(lit(), expected);
}

TEST_F(StarburstTest, HorizontalRayIsOnePixelTallAndReachesColumnZero) {
    drawStarLine(80, 50, 0, 50, 9);
    Points expected;
    for (int x = 0; x <= 80; ++x) expected.insert({x, 50});
    EXPECT_EQ(lit(), expected);
}

TEST_F(StarburstTest, DiagonalIsFlatAndSkipsRowZero) {
    drawStarLine(80, 50, 130, 0, 9);
    Points expected;
    // k stops at 49, so the last pair is (129, 1) and (129, 2), and the end point (130, 0) stays
    // dark.
    for (int k = 0; k < 50; ++k) {
        expected.insert({80 + k, 50 - k});
        expected.insert({80 + k, 51 - k});
    }
    EXPECT_EQ(lit(), expected);
}

TEST_F(StarburstTest, RayToTheTopLeftCornerDrawsNothingOnItsFirstStep) {
    drawStarLine(80, 50, 0, 0, 9);
    const Points points = lit();
    EXPECT_EQ(points.size(), 160u) << "80 steps of two pixels after the corner";
    for (const auto& [x, y] : points) EXPECT_GE(x, 1);
    EXPECT_TRUE(points.count({80, 50}) && points.count({80, 51}));
    EXPECT_TRUE(points.count({1, 1}));
}

TEST_F(StarburstTest, RayToTheBottomRightCornerEndsOnASinglePixel) {
    drawStarLine(80, 50, 159, 99, 9);
    const Points points = lit();
    // Columns 80 to 159 make 80 steps. The last sets only (159, 99), since its second pixel would
    // lie in row 100, below the picture: 2 * 79 + 1 = 159.
    EXPECT_EQ(points.size(), 2u * 79 + 1);
    EXPECT_TRUE(points.count({159, 99}));
    EXPECT_TRUE(points.count({80, 50}) && points.count({80, 51}));
}

TEST_F(StarburstTest, SteepLineDrawnUpwardIsExchanged) {
    // Steep, drawn upward: exchanged so that y increases; one step per row 20 ... 50.
    drawStarLine(80, 50, 70, 20, 9);
    const Points points = lit();
    for (int y = 20; y <= 50; ++y) {
        int onRow = 0;
        for (const auto& p : points) onRow += p.second == y;
        EXPECT_GE(onRow, 1) << y;
    }
    EXPECT_TRUE(points.count({70, 20}) && points.count({70, 21}));
    EXPECT_TRUE(points.count({80, 50}) && points.count({80, 51}));
}

TEST_F(StarburstTest, GeneralLineIsClippedStepByStep) {
    drawStarLine(-20, -10, 200, 120, 9);
    for (const auto& [x, y] : lit()) {
        EXPECT_GE(x, 1);
        EXPECT_GE(y, 1);
    }
}

TEST_F(StarburstTest, FadeLowersByTwentyAndKeepsTheDarkest) {
    // Values below 20 stay as they are instead of wrapping: 19 stays 19, while 20 becomes 0 and 39
    // becomes 19.
    const std::pair<uint8_t, uint8_t> cases[] = {{0, 0}, {19, 19}, {20, 0}, {39, 19}, {40, 20}, {255, 235}};
    for (const auto& [before, after] : cases) {
        HalfFrame[15999] = before;
        HalfFrame[0] = before;
        fadeHalfFrame();
        EXPECT_EQ(HalfFrame[15999], after) << int(before);
        EXPECT_EQ(HalfFrame[0], after) << int(before);
    }
}

TEST_F(StarburstTest, FadedWhiteSettlesAt15) {
    HalfFrame[100] = 255;
    // Twelve fades take off 12 * 20 = 240 and leave 15, which is below 20, so the thirteenth
    // changes nothing.
    for (int k = 0; k < 12; ++k) fadeHalfFrame();
    EXPECT_EQ(HalfFrame[100], 15);
    fadeHalfFrame();
    EXPECT_EQ(HalfFrame[100], 15);
}

}  // namespace
}  // namespace zarno
