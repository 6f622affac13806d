/*
 * Checks which pixel of HeldFrame the zoom reads for each pixel of HalfFrame. The held picture is
 * filled with column or row numbers, zoomHeldFrame runs with the ZoomFactor set beforehand, and
 * the output bytes then name the source. Inside the picture the expected source column is (x + 1)
 * * factor / 64 + 64 - factor, and rows follow the same rule.
 */
#include "effects/zoom.h"

#include <cstring>
#include <map>

#include "core/buffers.h"
#include "support/engine.h"

namespace zarno {
namespace {

class ZoomTest : public test::VirtualEngine {
protected:
    // HeldFrame holding each pixel's column (or row): the zoom's output then names the source.
    static void holdColumns() {
        for (int r = 0; r < HalfHeight; ++r)
            for (int c = 0; c < HalfWidth; ++c) HeldFrame[r * HalfWidth + c] = static_cast<uint8_t>(c);
    }
    static void holdRows() {
        for (int r = 0; r < HalfHeight; ++r) std::memset(HeldFrame + r * HalfWidth, r, HalfWidth);
    }
    static uint8_t shown(int x, int y) { return HalfFrame[y * HalfWidth + x]; }
};

TEST_F(ZoomTest, HoldFrameCopiesTheWholePicture) {
    for (int i = 0; i < HalfSize; ++i) HalfFrame[i] = static_cast<uint8_t>(i * 7);
    holdFrame();
    EXPECT_EQ(std::memcmp(HeldFrame, HalfFrame, HalfSize), 0);
}

TEST_F(ZoomTest, FactorOneToOneShiftsUpAndLeftAndStaysInside) {
    ZoomFactor = 64;
    holdColumns();
    zoomHeldFrame();
    for (int y = 0; y < HalfHeight; ++y) {
        for (int x = 0; x < 159; ++x) ASSERT_EQ(shown(x, y), x + 1) << x << "," << y;
        EXPECT_EQ(shown(159, y), 0) << "column 160 is the next row's first pixel";
    }
    holdRows();
    zoomHeldFrame();
    for (int y = 0; y < 99; ++y)
        for (int x = 0; x < 159; ++x) ASSERT_EQ(shown(x, y), y + 1) << x << "," << y;
    // Column 159 reads one past the end of row y + 1, which is column 0 of row y + 2; that row
    // exists only up to y = 97.
    for (int y = 0; y <= 97; ++y) EXPECT_EQ(shown(159, y), y + 2) << y;
    // Past the end: lowered to the last row, same column.
    EXPECT_EQ(shown(159, 98), 99);
    for (int x = 0; x < HalfWidth; ++x) EXPECT_EQ(shown(x, 99), 99) << x;
}

TEST_F(ZoomTest, FactorHalfDoublesAroundThePoint64) {
    ZoomFactor = 32;
    holdColumns();
    zoomHeldFrame();
    // At factor 32, output 63 reads source 64, while outputs 0 and 159 read 32 and 112.
    for (int x = 0; x < HalfWidth; ++x) ASSERT_EQ(shown(x, 10), (x + 1) / 2 + 32) << x;
    holdRows();
    zoomHeldFrame();
    for (int y = 0; y < HalfHeight; ++y) ASSERT_EQ(shown(10, y), (y + 1) / 2 + 32) << y;
}

TEST_F(ZoomTest, SmallestFactorShowsAHandfulOfPixels) {
    ZoomFactor = 2;
    holdColumns();
    zoomHeldFrame();
    std::map<int, int> columns;
    for (int x = 0; x < HalfWidth; ++x) {
        ASSERT_EQ(shown(x, 0), (x + 1) / 32 + 62) << x;
        ++columns[shown(x, 0)];
    }
    // x + 1 runs from 1 to 160, so 62 gets only 1 to 31, which is 31 columns, and 67 gets only
    // 160.
    EXPECT_EQ(columns, (std::map<int, int>{{62, 31}, {63, 32}, {64, 32}, {65, 32}, {66, 32}, {67, 1}}));
    holdRows();
    zoomHeldFrame();
    std::map<int, int> rows;
    for (int y = 0; y < HalfHeight; ++y) ++rows[shown(0, y)];
    EXPECT_EQ(rows, (std::map<int, int>{{62, 31}, {63, 32}, {64, 32}, {65, 5}}));
}

TEST_F(ZoomTest, OverwritesTheWholePicture) {
    std::memset(HalfFrame, 0xEE, HalfSize);
    ZoomFactor = 40;
    zoomHeldFrame();
    // HeldFrame is not filled here and has to be all zero when the test starts, so an 0xEE still
    // present is a pixel the zoom skipped.
    for (uint8_t p : HalfFrame) ASSERT_EQ(p, 0);
}

}  // namespace
}  // namespace zarno
