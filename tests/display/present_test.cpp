/*
 * Checks that presenting a frame blurs and darkens FrameBuffer in place, including rows just below
 * the visible picture, and then waits for the clock if the frame was quick. The expected bytes fit
 * a quarter of the four neighbours' sum, less 5 and not below 0, worked in reading order so that
 * left and upper neighbours are already new.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/buffers.h"
#include "display/present.h"
#include "support/engine.h"
#include "timing/tick_clock.h"

namespace zarno {
namespace {

class PresentTest : public test::VirtualEngine {
protected:
    static uint8_t px(int x, int y) { return FrameBuffer[y * 320 + x]; }
    static void fillPicture(uint8_t v) { std::memset(FrameBuffer, v, ScreenSize); }
};

TEST_F(PresentTest, SinglePixelSpreadsUpAndLeftMoreThanDownAndRight) {
    FrameBuffer[100 * 320 + 160] = 255;
    presentFrame();
    const struct {
        // The left neighbour gets 255 / 4 - 5 = 58, and the centre then gets (58 + 58) / 4 - 5 =
        // 24.
        int x, y, value;
    } pixels[] = {{160, 100, 24}, {159, 100, 58}, {160, 99, 58}, {161, 100, 3}, {160, 101, 3}};
    for (const auto& p : pixels) EXPECT_EQ(px(p.x, p.y), p.value) << p.x << ", " << p.y;
}

TEST_F(PresentTest, AllWhitePictureAfterOneBlur) {
    fillPicture(255);
    presentFrame();
    EXPECT_EQ(px(0, 0), 186);  // its left neighbour is the block's last byte, 0
    // (186 + 3 * 255) / 4 = 237, less 5. The row settles at 248.
    EXPECT_EQ(px(1, 0), 232);
    EXPECT_EQ(px(2, 0), 244);
    EXPECT_EQ(px(3, 0), 247);
    for (int x = 4; x < 320; ++x) ASSERT_EQ(px(x, 0), 248) << x;
    EXPECT_EQ(px(160, 100), 244);
    EXPECT_EQ(px(0, 199), 180);
    EXPECT_EQ(px(1, 199), 164);
    EXPECT_EQ(px(2, 199), 160);
    for (int x = 3; x < 319; ++x) ASSERT_EQ(px(x, 199), 159) << x;
    EXPECT_EQ(px(319, 199), 95);
    EXPECT_EQ(FrameBuffer[64000], 63);
    EXPECT_EQ(FrameBuffer[64318], 46);
    // The pass stops one byte short of the end of row 200.
    EXPECT_EQ(FrameBuffer[64319], 0);
}

TEST_F(PresentTest, AllWhiteFadesToBlackIn27Presents) {
    fillPicture(255);
    auto visibleBlack = [] {
        for (int i = 0; i < ScreenSize; ++i)
            if (FrameBuffer[i] != 0) return false;
        return true;
    };
    for (int i = 0; i < 26; ++i) presentFrame();
    EXPECT_FALSE(visibleBlack());
    presentFrame();
    EXPECT_TRUE(visibleBlack());
}

TEST_F(PresentTest, UniformHundredLosesElevenInTheMiddle) {
    fillPicture(100);
    presentFrame();
    // The middle settles where (2 * 89 + 2 * 100) / 4 - 5 = 89.
    EXPECT_EQ(px(160, 100), 89);
}

TEST_F(PresentTest, EveryPresentTakesOneTickOnTheVirtualClock) {
    FrameStartTick = TickCount;
    presentFrame();
    EXPECT_EQ(TickCount.load(), 6);
    EXPECT_EQ(PresentCount, 1u);
    // A frame that already took longer than a tick does not wait at all.
    FrameStartTick = 0;
    presentFrame();
    EXPECT_EQ(TickCount.load(), 6);
}

}  // namespace
}  // namespace zarno
