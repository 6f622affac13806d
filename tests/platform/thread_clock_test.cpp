// The desktop's timer thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "platform/timer.h"
#include "platform/virtual/virtual_platform.h"

namespace zarno {
namespace {

// The desktop timer keeps absolute deadlines, so it never drifts from the standard rate. A busy
// machine only makes calls late, never early: so the earliest call of each half of the run, set
// against the standard schedule, tells the drift, whatever the lateness in between.
std::vector<std::chrono::steady_clock::time_point> CallTimes;
std::atomic<size_t> Calls{0};

void stampCall() {
    const size_t i = Calls.load();
    if (i < CallTimes.size()) {
        CallTimes[i] = std::chrono::steady_clock::now();
        Calls.store(i + 1);
    }
}

TEST(TickThreadRate, KeepsTheStandardTimerRate) {
    platform::useClock(platform::ThreadClock);
    CallTimes.assign(110, {});  // about six seconds of calls
    Calls = 0;
    platform::setTimerHandler(stampCall);
    platform::startTimer();
    while (Calls.load() < CallTimes.size()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    platform::stopTimer();
    platform::setTimerHandler(nullptr);
    platform::useClock(platform::VirtualClock);

    const double period = 1.0 / platform::TimerRateHz;
    // How far call i came after its place on the standard schedule counted from the first call.
    const auto behind = [&](size_t i) {
        return std::chrono::duration<double>(CallTimes[i] - CallTimes[0]).count() - double(i) * period;
    };
    const size_t half = CallTimes.size() / 2;
    double firstHalf = behind(0), secondHalf = behind(half);
    for (size_t i = 0; i < half; ++i) firstHalf = std::min(firstHalf, behind(i));
    for (size_t i = half; i < CallTimes.size(); ++i) secondHalf = std::min(secondHalf, behind(i));
    // 5 ms over the three seconds between the halves is a rate within 0.17 %.
    EXPECT_NEAR(secondHalf, firstHalf, 0.005) << "the earliest calls drift from the standard schedule";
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
