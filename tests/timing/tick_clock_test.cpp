#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "driver/scene_loop.h"
#include "platform/platform.h"
#include "platform/timer.h"
#include "support/engine.h"
#include "timing/tick_clock.h"

namespace zarno {
namespace {

class TickClockTest : public ::testing::Test {
protected:
    void SetUp() override { test::startVirtualEngine(); }
    void TearDown() override { test::stopVirtualEngine(); }
};

TEST_F(TickClockTest, CounterWrapsAt65536) {
    TickCount = 65532;
    tickHandler();
    EXPECT_EQ(TickCount.load(), 2);
}

TEST_F(TickClockTest, RemoveGivesTheTimerBackItsPreviousHandler) {
    EXPECT_EQ(platform::timerHandler(), &tickHandler);
    removeTickClock();
    EXPECT_EQ(platform::timerHandler(), nullptr);
}

struct SceneLength {
    uint16_t threshold;
    int ticks;
    uint16_t endCount;
};

void PrintTo(const SceneLength& c, std::ostream* os) { *os << "threshold " << c.threshold; }

class TimedSceneTest : public TickClockTest, public ::testing::WithParamInterface<SceneLength> {};

TEST_P(TimedSceneTest, EndsAtTheFirstPresentAboveTheThreshold) {
    const SceneLength c = GetParam();
    int frames = 0;
    timedScene(c.threshold, [&] { ++frames; });
    EXPECT_EQ(frames, c.ticks);
    EXPECT_EQ(TickCount.load(), c.endCount);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, TimedSceneTest,
                         ::testing::Values(SceneLength{6, 2, 12}, SceneLength{200, 34, 204},
                                           SceneLength{350, 59, 354}, SceneLength{400, 67, 402},
                                           SceneLength{500, 84, 504}, SceneLength{800, 134, 804},
                                           SceneLength{1000, 167, 1002}));

TEST_F(TickClockTest, CountedLoopDoesNotResetTheCounter) {
    TickCount = 600;
    int frames = 0;
    countedLoop(5, [&] { ++frames; });
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(TickCount.load(), 630);
}

// The desktop timer keeps absolute deadlines, so its average rate is the standard one.
TEST(TickThreadRate, AveragesTheStandardTimerRate) {
    resetTickClock();
    platform::selectBackend({platform::Backend::Sdl, false});
    installTickClock();
    // Measure from one tick to another so the phase of the first tick does not count.
    auto waitTick = [] {
        const uint16_t seen = TickCount.load();
        while (TickCount.load() == seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
        return std::chrono::steady_clock::now();
    };
    const auto first = waitTick();
    const uint16_t startCount = TickCount.load();
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const auto last = waitTick();
    const int ticks = static_cast<uint16_t>(TickCount.load() - startCount) / TickStep;
    removeTickClock();
    platform::selectBackend({platform::Backend::Virtual, false});
    const double seconds = std::chrono::duration<double>(last - first).count();
    const double rate = ticks / seconds;
    EXPECT_NEAR(rate, 1193182.0 / 65536.0, 1193182.0 / 65536.0 * 0.001) << ticks << " ticks in " << seconds << " s";
}

}  // namespace
}  // namespace zarno
