// The desktop's timer thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "platform/timer.h"
#include "platform/virtual/virtual_platform.h"

namespace zarno {
namespace {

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
    platform::useClock(platform::ThreadClock);
    CallTimes.assign(110, {});  // about six seconds of calls
    Calls = 0;
    platform::setTimerHandler(stampCall);
    platform::startTimer();
    while (Calls.load() < CallTimes.size()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    platform::stopTimer();
    platform::setTimerHandler(nullptr);
    platform::useClock(platform::VirtualClock);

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

// Held, the desktop clock gives no interrupts of its own and its time stands still; a wait takes
// one tick at once; released, the interrupts come again and the held time does not count.
TEST(TickThreadHold, StandsStillAndStepsByHand) {
    using namespace std::chrono_literals;
    platform::useClock(platform::ThreadClock);
    CallTimes.assign(1000, {});
    Calls = 0;
    platform::setTimerHandler(stampCall);
    platform::startTimer();
    while (Calls.load() < 2) std::this_thread::sleep_for(5ms);
    platform::holdTimer(true);
    const size_t held = Calls.load();
    const int64_t heldAt = platform::elapsedMicros();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Calls.load(), held) << "no interrupt while held";
    EXPECT_EQ(platform::elapsedMicros(), heldAt);
    platform::waitForTick([] { return true; });
    EXPECT_EQ(Calls.load(), held + 1) << "a held wait takes exactly one tick";
    platform::holdTimer(false);
    // The released clock goes on from where it stood: the 300 ms held are not in its time.
    const int64_t releasedAt = platform::elapsedMicros();
    while (Calls.load() < held + 3) std::this_thread::sleep_for(5ms);
    platform::stopTimer();
    platform::setTimerHandler(nullptr);
    platform::useClock(platform::VirtualClock);
    EXPECT_LT(releasedAt - heldAt, 150000);
}

}  // namespace
}  // namespace zarno
