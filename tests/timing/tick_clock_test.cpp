#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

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

// The desktop timer keeps absolute deadlines, so its average rate is the standard one. The
// rate is the slope fitted through every call's time, so a late wake-up here and there (a busy
// machine) moves it by far less than it would move a count between two end points.
std::vector<std::chrono::steady_clock::time_point> CallTimes;
std::atomic<size_t> Calls{0};

void stampCall() {
    const size_t i = Calls.load();
    if (i < CallTimes.size()) {
        CallTimes[i] = std::chrono::steady_clock::now();
        Calls.store(i + 1);
    }
}

TEST(TickThreadRate, AveragesTheStandardTimerRate) {
    resetTickClock();
    platform::selectBackend({platform::Backend::Sdl, false});
    CallTimes.assign(110, {});  // about six seconds of calls
    Calls = 0;
    platform::setTimerHandler(stampCall);
    platform::startTimer();
    while (Calls.load() < CallTimes.size()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    platform::stopTimer();
    platform::setTimerHandler(nullptr);
    platform::selectBackend({platform::Backend::Virtual, false});

    const double n = static_cast<double>(CallTimes.size());
    double sumI = 0, sumT = 0, sumII = 0, sumIT = 0;
    for (size_t i = 0; i < CallTimes.size(); ++i) {
        const double t = std::chrono::duration<double>(CallTimes[i] - CallTimes[0]).count();
        sumI += double(i);
        sumT += t;
        sumII += double(i) * double(i);
        sumIT += double(i) * t;
    }
    const double period = (n * sumIT - sumI * sumT) / (n * sumII - sumI * sumI);
    const double rate = 1.0 / period;
    EXPECT_NEAR(rate, platform::TimerRateHz, platform::TimerRateHz * 0.001) << "period " << period * 1e3 << " ms";
}

}  // namespace
}  // namespace zarno
