// The release at the end and at the error exits: memory, blocks, tick clock, in that order.
#include <gtest/gtest.h>

#include "core/buffers.h"
#include "driver/lifecycle.h"
#include "platform/timer.h"
#include "platform/virtual/virtual_platform.h"
#include "store/extended_block.h"
#include "timing/tick_clock.h"

namespace zarno {
namespace {

class ReleaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::useVirtualPlatform();
        resetEngine();
        ExtendedHandle = allocExtended(320);
        ASSERT_NE(ExtendedHandle, 0xFFFF);
        installTickClock();
        ASSERT_TRUE(reserveBlocks());
        ASSERT_NE(lockExtended(ExtendedHandle), 0u);
    }
};

TEST_F(ReleaseTest, FreesTheBlockThenTheFourBlocksThenRemovesTheClock) {
    testing::internal::CaptureStdout();
    releaseResources();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(FrameBuffer, nullptr);
    EXPECT_EQ(PictureBuffer, nullptr);
    EXPECT_EQ(HeightMap, nullptr);
    EXPECT_EQ(ShadeMap, nullptr);
    EXPECT_FALSE(tickClockInstalled());
    EXPECT_EQ(platform::timerHandler(), nullptr);
    // The block was really given back: the whole 320 KB can be had again.
    EXPECT_NE(allocExtended(320), 0xFFFF);
}

TEST_F(ReleaseTest, AFreeThatFailsIsReportedAndTheReleaseGoesOn) {
    const uint16_t real = ExtendedHandle;
    ExtendedHandle = static_cast<uint16_t>(real + 7);  // a handle the driver never gave out
    testing::internal::CaptureStdout();
    releaseResources();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unable to free XMS...\n");
    EXPECT_EQ(FrameBuffer, nullptr);
    EXPECT_FALSE(tickClockInstalled());
    unlockExtended(real);
    freeExtended(real);
}

}  // namespace
}  // namespace zarno
