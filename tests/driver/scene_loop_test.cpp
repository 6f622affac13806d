// The two scene loops on the virtual clock, where every present takes one tick.
#include <gtest/gtest.h>

#include "driver/scene_loop.h"
#include "support/engine.h"
#include "timing/tick_clock.h"

namespace zarno {
namespace {

using SceneLoopTest = test::VirtualEngine;

// Each tick adds 6 to the counter, and a scene ends only once the count is strictly above its
// threshold. Threshold 6 therefore needs two ticks, since 6 is not above 6 and 12 is; threshold
// 200 ends after 34 ticks at 204.
struct SceneLength {
    uint16_t threshold;
    int ticks;
    uint16_t endCount;
};

void PrintTo(const SceneLength& c, std::ostream* os) { *os << "threshold " << c.threshold; }

// WithParamInterface adds just the parameter, because the engine fixture already brings the gtest
// base class.
class TimedSceneTest : public SceneLoopTest, public ::testing::WithParamInterface<SceneLength> {};

TEST_P(TimedSceneTest, EndsAtTheFirstPresentAboveTheThreshold) {
    const SceneLength c = GetParam();
    int frames = 0;
    timedScene(c.threshold, [&] { ++frames; });
    EXPECT_EQ(frames, c.ticks);
    EXPECT_EQ(TickCount.load(), c.endCount);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, TimedSceneTest,
                         ::testing::Values(SceneLength{6, 2, 12}, SceneLength{200, 34, 204}, SceneLength{350, 59, 354},
                                           SceneLength{400, 67, 402}, SceneLength{500, 84, 504},
                                           SceneLength{800, 134, 804}, SceneLength{1000, 167, 1002}));

TEST_F(SceneLoopTest, CountedLoopDoesNotResetTheCounter) {
    // A start other than zero makes a reset visible: 600 plus 5 ticks of 6 gives 630, where a
    // reset would leave 30.
    TickCount = 600;
    int frames = 0;
    countedLoop(5, [&] { ++frames; });
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(TickCount.load(), 630);
}

}  // namespace
}  // namespace zarno
