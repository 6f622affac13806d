/*
 * Pins down the terrain's height and shade maps, from single edge midpoints up to the sums of the
 * finished maps. setEdgeMidpoint is tried alone for clamping, seam copies and random draws, and
 * subdivideSquare is run from four seeded corners. buildHeightMap has to run before buildShadeMap,
 * which works from the heights it left. The exact heights hold only if each test begins at the
 * same point of the random sequence; RandomDraws counts how far it has moved.
 */
#include "effects/terrain.h"

#include <cstring>
#include <numeric>

#include "core/buffers.h"
#include "core/random.h"
#include "support/engine.h"

namespace zarno {
namespace {

uint8_t heightAt(int x, int y) { return HeightMap[y * 256 + x]; }

class TerrainTest : public test::VirtualEngine {
protected:
    // buildHeightMap up to, not including, the smoothing.
    void subdivideOnly() {
        // Zero stands for a point not yet set, and a point already set keeps its height, so the
        // map must be cleared before the corners are seeded.
        std::memset(HeightMap, 0, BlockSize);
        for (int corner : {0, 255, 255 * 256, 255 * 256 + 255}) HeightMap[corner] = 60;
        subdivideSquare(0, 0, 255, 255);
    }
    static uint64_t sum(const uint8_t* map) { return std::accumulate(map, map + BlockSize, uint64_t{0}); }
};

TEST_F(TerrainTest, SubdivisionSetsTheFirstMidpointsFromTheFirstDraws) {
    subdivideOnly();
    // The first draws are 0 and 16 of random(1020): both edge midpoints clamp to 1, and so do
    // their seam copies, which then keep the bottom and left midpoints from being set again.
    // Then the centre, and the midpoints of the top-left quarter.
    const struct {
        int x, y, height;
    } points[] = {{127, 0, 1}, {255, 127, 1},  {127, 255, 1}, {0, 127, 1}, {127, 127, 60},
                  {63, 0, 1},  {127, 63, 105}, {63, 127, 1},  {0, 63, 219}};
    for (const auto& p : points) EXPECT_EQ(heightAt(p.x, p.y), p.height) << p.x << ", " << p.y;
    // setEdgeMidpoint takes its draw even when the point keeps its height, so points already
    // filled by seam copies do not lower this total.
    EXPECT_EQ(RandomDraws, 87376u);
}

TEST_F(TerrainTest, SubdivisionFillsEveryPointAndSeamsTheRowsButNotTheColumns) {
    subdivideOnly();
    int zeros = 0;
    for (int p = 0; p < BlockSize; ++p) zeros += HeightMap[p] == 0;
    EXPECT_EQ(zeros, 0);
    EXPECT_EQ(std::memcmp(HeightMap, HeightMap + 255 * 256, 256), 0) << "row 255 must equal row 0";
    int differing = 0;
    for (int y = 0; y < 256; ++y) differing += heightAt(0, y) != heightAt(255, y);
    EXPECT_EQ(differing, 118);
    EXPECT_EQ(heightAt(0, 2), 51);
    EXPECT_EQ(heightAt(255, 2), 46);
}

TEST_F(TerrainTest, HeightMapAfterSmoothing) {
    buildHeightMap();
    EXPECT_EQ(RandomDraws, 87376u);
    EXPECT_EQ(heightAt(255, 255), 60);
    const uint8_t rowStart[] = {58, 60, 64, 68, 72, 74, 75, 75};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(heightAt(x, 0), rowStart[x]) << "column " << x;
    for (int p = 0; p < BlockSize; ++p) {
        ASSERT_GE(HeightMap[p], 1) << p;
        ASSERT_LE(HeightMap[p], 201) << p;
    }
    EXPECT_EQ(sum(HeightMap), 3216961u);
}

TEST_F(TerrainTest, BuildClearsWhatTheBlockHeldBefore) {
    // The block served as the pack's transfer buffer before.
    std::memset(HeightMap, 0xAB, BlockSize);
    buildHeightMap();
    EXPECT_EQ(sum(HeightMap), 3216961u);
}

TEST_F(TerrainTest, ShadeMapAfterSmoothing) {
    buildHeightMap();
    buildShadeMap();
    const uint8_t rowStart[] = {58, 58, 57, 62, 71, 85, 100, 115};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(ShadeMap[x], rowStart[x]) << "column " << x;
    EXPECT_EQ(sum(ShadeMap), 7722861u);
    EXPECT_EQ(RandomDraws, 87376u) << "shading draws nothing";
}

TEST_F(TerrainTest, LevelGroundShadesTo120) {
    // The height itself must not matter: without any slope, 120 is the shade everywhere.
    std::memset(HeightMap, 77, BlockSize);
    buildShadeMap();
    for (int p = 0; p < BlockSize; ++p) ASSERT_EQ(ShadeMap[p], 120) << p;
}

// An edge from A to B with its midpoint M. A negative seamX means that no second point may be
// written.
struct EdgeCase {
    int xA, yA, xM, yM, xB, yB;
    int seamX, seamY;  // the seam copy's point, or -1
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its midpoint;
// without it the struct would be printed as raw bytes.
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << "M (" << c.xM << ", " << c.yM << ")"; }

class EdgeMidpointTest : public TerrainTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeMidpointTest, WritesTheMidpointAndItsSeamCopy) {
    const EdgeCase c = GetParam();
    std::memset(HeightMap, 0, BlockSize);
    HeightMap[c.yA * 256 + c.xA] = 100;
    HeightMap[c.yB * 256 + c.xB] = 100;
    setEdgeMidpoint(c.xA, c.yA, c.xM, c.yM, c.xB, c.yB);
    const uint8_t v = heightAt(c.xM, c.yM);
    EXPECT_NE(v, 0);
    int written = 0;
    for (int p = 0; p < BlockSize; ++p) written += HeightMap[p] != 0;
    // The two ends and the midpoint make three non-zero points, and a seam copy makes four, so a
    // stray non-zero write shows in the count.
    if (c.seamX >= 0) {
        EXPECT_EQ(heightAt(c.seamX, c.seamY), v);
        EXPECT_EQ(written, 4);
    } else {
        EXPECT_EQ(written, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Seams, EdgeMidpointTest,
                         ::testing::Values(EdgeCase{255, 0, 255, 10, 255, 20, 0, 10},    // right column
                                           EdgeCase{0, 30, 0, 40, 0, 50, 255, 40},       // left column
                                           EdgeCase{10, 0, 20, 0, 30, 0, 20, 255},       // top row
                                           EdgeCase{10, 255, 20, 255, 30, 255, -1, -1},  // no copy up
                                           EdgeCase{10, 5, 20, 5, 30, 5, -1, -1}));

TEST_F(TerrainTest, EdgeMidpointDrawsEvenWhenThePointIsSet) {
    std::memset(HeightMap, 0, BlockSize);
    HeightMap[5 * 256 + 20] = 77;
    setEdgeMidpoint(10, 5, 20, 5, 30, 5);
    EXPECT_EQ(heightAt(20, 5), 77);
    EXPECT_EQ(RandomDraws, 1u);
}

TEST_F(TerrainTest, EdgeMidpointClampsToOneAndTo255) {
    // Length 255 gives a displacement in -1020 ... 1019; the first draw (0) gives -1020.
    std::memset(HeightMap, 0, BlockSize);
    HeightMap[0] = 60;
    HeightMap[255] = 60;
    // The ends sum to 120, and 120 - 1020 is far below zero, so the height is raised to 1; a 0
    // would read as unset.
    setEdgeMidpoint(0, 0, 127, 0, 255, 0);
    EXPECT_EQ(heightAt(127, 0), 1);
    // Tiny edges cannot move much: a displacement in -4 ... 3 on a sum of 254 + 255.
    std::memset(HeightMap, 0, BlockSize);
    HeightMap[10 * 256 + 10] = 254;
    HeightMap[10 * 256 + 11] = 255;
    for (int k = 0; k < 50; ++k) {
        // The point is cleared on each pass, or the first height would be kept and the other 49
        // draws would test nothing. The largest sum, 254 + 255 + 3 = 512, halves to 256, which
        // without the clamp to 255 would wrap to 0 in a byte.
        HeightMap[11 * 256 + 10] = 0;
        setEdgeMidpoint(10, 10, 10, 11, 11, 10);
        ASSERT_GE(heightAt(10, 11), 250);
    }
}

}  // namespace
}  // namespace zarno
