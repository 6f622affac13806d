/*
 * Checks the tick counter's wrap and that removing the clock clears the timer's handler.
 */
#include <gtest/gtest.h>

#include "platform/timer.h"
#include "support/engine.h"
#include "timing/tick_clock.h"

namespace zarno {
namespace {

using TickClockTest = test::VirtualEngine;

TEST_F(TickClockTest, CounterWrapsAt65536) {
    // The expected 2 fits a step of 6: 65532 + 6 = 65538, less 65536.
    TickCount = 65532;
    tickHandler();
    EXPECT_EQ(TickCount.load(), 2);
}

TEST_F(TickClockTest, RemoveGivesTheTimerBackItsPreviousHandler) {
    EXPECT_EQ(platform::timerHandler(), &tickHandler);
    removeTickClock();
    EXPECT_EQ(platform::timerHandler(), nullptr);
}

}  // namespace
}  // namespace zarno
