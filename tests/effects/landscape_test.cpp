#include "effects/landscape.h"

#include <cstring>

#include "core/buffers.h"
#include "effects/terrain.h"
#include "support/engine.h"

namespace zarno {
namespace {

class LandscapeTest : public test::VirtualEngine {
protected:
    void SetUp() override {
        VirtualEngine::SetUp();
        buildLandscapeTables();
    }
    void flatTerrain(uint8_t height, uint8_t shade) {
        std::memset(HeightMap, height, BlockSize);
        std::memset(ShadeMap, shade, BlockSize);
    }
    static uint8_t pixel(int x, int y) { return HalfFrame[y * HalfWidth + x]; }
};

TEST_F(LandscapeTest, Tables) {
    EXPECT_EQ(DepthScale[0], 0) << "256 does not fit the byte";
    EXPECT_EQ(DepthScale[1], 255);
    EXPECT_EQ(DepthScale[2], 253);
    EXPECT_EQ(DepthScale[99], 75);
    const uint16_t rowBase[] = {220, 170, 153, 145, 140};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(RowBase[i], rowBase[i]) << i;
    EXPECT_EQ(RowBase[24], 124);
    EXPECT_EQ(RowBase[99], 121);
    const uint16_t columnStep[] = {0, 4, 9, 14, 19};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ColumnStep[i], columnStep[i]) << i;
    EXPECT_EQ(ColumnStep[48], 230);
    for (int x = 0; x < 320; ++x) ASSERT_EQ(ColumnTop[x], 199) << x;
}

TEST_F(LandscapeTest, LevelGroundIsSkyDownToRow39ThenOneColour) {
    // Height 100 everywhere: the farthest depth projects to row 39 and draws nothing, so
    // the ground starts one row below it.
    flatTerrain(100, 100);
    drawLandscape();
    for (int y = 0; y < HalfHeight; ++y)
        for (int x = 0; x < HalfWidth; ++x) ASSERT_EQ(pixel(x, y), y <= 39 ? 0 : 100) << x << "," << y;
}

TEST_F(LandscapeTest, FarthestDepthNeverDrawsOnLaterCallsEither) {
    flatTerrain(100, 100);
    drawLandscape();
    drawLandscape();
    for (int x = 0; x < HalfWidth; ++x) EXPECT_EQ(pixel(x, 39), 0) << x;
}

// Shade 200 and 20 in alternating pairs of map rows: every depth changes colour by 180, which
// goes the short way round through 0 and 255. The expected column comes from a separate
// rendering of the same view.
TEST_F(LandscapeTest, SpansInterpolateTheShortWayRound) {
    std::memset(HeightMap, 100, BlockSize);
    for (int v = 0; v < 256; ++v) std::memset(ShadeMap + v * 256, (v / 2) % 2 == 0 ? 200 : 20, 256);
    drawLandscape();
    const uint8_t expected[60] = {200, 200, 20,  238, 20,  200, 238, 20,  200, 225, 250, 20,  250, 225, 200,
                                  219, 238, 1,   20,  4,   245, 230, 215, 200, 212, 225, 238, 250, 7,   20,
                                  10,  1,   247, 238, 228, 219, 209, 200, 206, 212, 219, 225, 231, 238, 244,
                                  250, 1,   7,   13,  20,  15,  11,  6,   2,   253, 249, 245, 240, 236, 232};
    for (int y = 0; y < 40; ++y) EXPECT_EQ(pixel(5, y), 0) << y;
    for (int y = 40; y < 100; ++y) EXPECT_EQ(pixel(5, y), expected[y - 40]) << "row " << y;
}

struct CameraShade {
    uint8_t camera, ground, colour;
};

void PrintTo(const CameraShade& c, std::ostream* os) {
    *os << "camera " << int(c.camera) << " ground " << int(c.ground);
}

class NearestDepthTest : public LandscapeTest, public ::testing::WithParamInterface<CameraShade> {};

// Level ground leaves every column's top at 99 after depth 1; the camera's own point, seen
// at row 110, moves the column colour by (difference x 11) quot 12, truncated toward zero.
TEST_P(NearestDepthTest, CameraPointBelowThePictureSetsTheColumnColour) {
    const CameraShade c = GetParam();
    flatTerrain(100, c.ground);
    ShadeMap[188] = c.camera;
    drawLandscape();
    for (int x = 0; x < HalfWidth; ++x) {
        ASSERT_EQ(ColumnColour[x], c.colour) << x;
        ASSERT_EQ(pixel(x, 99), c.ground) << "a sample at the top draws nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Differences, NearestDepthTest,
                         ::testing::Values(CameraShade{160, 100, 105}, CameraShade{250, 10, 8},
                                           CameraShade{10, 250, 252}));

TEST_F(LandscapeTest, EveryUsedColumnTopIs99AfterEachCallOverAWholeLap) {
    buildHeightMap();
    buildShadeMap();
    for (int call = 0; call < 130; ++call) {
        EXPECT_EQ(TravelRow, (2 * call) % 256);
        drawLandscape();
        for (int x = 0; x < HalfWidth; ++x) ASSERT_EQ(ColumnTop[x], 99) << "call " << call << ", column " << x;
        for (int x = HalfWidth; x < 320; ++x) ASSERT_EQ(ColumnTop[x], 199) << "unused column " << x;
    }
}

// A wall from map row 8 on, low ground before it: the wall rises above the picture, so the first
// depth on the low ground (map row 6, row 72 of the picture) draws one span of 72 rows, from
// row 1 down, and the nearer depths go on to row 99.
TEST_F(LandscapeTest, LowGroundBeforeAFarWallStartsWithASpanOf72Rows) {
    std::memset(HeightMap, 0, 8 * 256);
    std::memset(HeightMap + 8 * 256, 255, BlockSize - 8 * 256);
    std::memset(ShadeMap, 90, BlockSize);
    drawLandscape();
    for (int x = 0; x < HalfWidth; ++x) {
        ASSERT_EQ(pixel(x, 0), 0) << x;
        for (int y = 1; y < HalfHeight; ++y) ASSERT_EQ(pixel(x, y), 90) << x << "," << y;
    }
}

TEST_F(LandscapeTest, TravelRow254SamplesRowsAcrossTheWrapAndEndsAtZero) {
    // Rows 254, 0, 2, ..., 46 are the view; only rows 0 to 46 may colour the ground.
    flatTerrain(100, 150);
    std::memset(ShadeMap, 50, 47 * 256);
    TravelRow = 254;
    drawLandscape();
    EXPECT_EQ(TravelRow, 0);
    for (int y = 40; y < HalfHeight; ++y)
        for (int x = 0; x < HalfWidth; ++x) ASSERT_EQ(pixel(x, y), 50) << x << "," << y;
}

TEST_F(LandscapeTest, CameraHeightIsReadAtColumn188OfTheTravelRow) {
    flatTerrain(100, 100);
    HeightMap[10 * 256 + 188] = 200;
    TravelRow = 10;
    drawLandscape();
    int sky = 0;
    while (sky < HalfHeight && pixel(0, sky) == 0) ++sky;
    EXPECT_GT(sky, 40) << "a higher camera sees the level ground lower in the picture";
}

TEST_F(LandscapeTest, ClearsThePictureFirst) {
    flatTerrain(100, 100);
    std::memset(HalfFrame, 33, sizeof HalfFrame);
    drawLandscape();
    EXPECT_EQ(pixel(80, 0), 0);
}

}  // namespace
}  // namespace zarno
