// The desktop's timer: its schedule exactly, on a clock of the test's own, and the thread that
// keeps it in real time, checked only in what a busy machine cannot change.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "platform/tick_schedule.h"
#include "platform/timer.h"
#include "platform/virtual/virtual_platform.h"

namespace zarno {
namespace {

constexpr int64_t Second = 1000000000;

// Deadline n lies n * 65,536 / 1,193,182 s after the start, rounded down to the nanosecond once:
// 1,193,182 ticks are 65,536 s exactly, however many come before.
struct Deadline {
    uint64_t n;
    int64_t afterStart;
};

TEST(TickSchedule, DeadlinesLieOnTheStandardRateWithoutDrift) {
    constexpr int64_t Start = 123456789;
    platform::TickSchedule schedule;
    schedule.start(Start);
    for (const Deadline& d : {Deadline{0, 0}, Deadline{1, 54925401}, Deadline{2, 109850802}, Deadline{18, 988657220},
                              Deadline{1193182, 65536 * Second}, Deadline{1193182 + 1, 65536 * Second + 54925401},
                              // A week of ticks, where n * 65,536 * 10^9 no longer fits 64 bits.
                              Deadline{1193182ull * 1000, 65536000 * Second}})
        EXPECT_EQ(schedule.deadline(d.n) - Start, d.afterStart) << "deadline " << d.n;
}

// Held, the time stands still; released, every deadline moves on by exactly the time held, and
// a second hold or a release of nothing held changes nothing.
TEST(TickSchedule, TheTimeHeldDoesNotCount) {
    platform::TickSchedule schedule;
    schedule.start(1000);
    EXPECT_EQ(schedule.elapsed(5000), 4000);
    schedule.release(6000);
    EXPECT_EQ(schedule.elapsed(6000), 5000) << "a release of nothing held";
    schedule.hold(7000);
    schedule.hold(9000);
    EXPECT_TRUE(schedule.held());
    EXPECT_EQ(schedule.elapsed(50000), 6000) << "held, the time stands still";
    EXPECT_EQ(schedule.deadline(1), 1000 + 54925401) << "held, the deadlines stay where they were";
    schedule.release(17000);
    EXPECT_FALSE(schedule.held());
    EXPECT_EQ(schedule.elapsed(17000), 6000);
    EXPECT_EQ(schedule.deadline(1), 1000 + 10000 + 54925401);
    schedule.hold(20000);
    schedule.release(20500);
    EXPECT_EQ(schedule.deadline(2), 1000 + 10500 + 109850802) << "two holds add up";
    schedule.start(3);
    EXPECT_FALSE(schedule.held());
    EXPECT_EQ(schedule.deadline(1), 3 + 54925401) << "a new start forgets the holds";
}

std::vector<std::chrono::steady_clock::time_point> CallTimes;
std::atomic<size_t> Calls{0};

void stampCall() {
    const size_t i = Calls.load();
    if (i < CallTimes.size()) {
        CallTimes[i] = std::chrono::steady_clock::now();
        Calls.store(i + 1);
    }
}

// A busy machine can make a call late, never early: call n comes at or after deadline n.
TEST(TickThread, NoCallComesBeforeItsDeadline) {
    platform::useClock(platform::ThreadClock);
    CallTimes.assign(40, {});
    Calls = 0;
    platform::setTimerHandler(stampCall);
    const auto before = std::chrono::steady_clock::now();  // the timer's start is no earlier
    platform::startTimer();
    while (Calls.load() < CallTimes.size()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    platform::stopTimer();
    platform::setTimerHandler(nullptr);
    platform::useClock(platform::VirtualClock);

    platform::TickSchedule schedule;
    schedule.start(0);
    for (size_t i = 0; i < CallTimes.size(); ++i) {
        const int64_t after = std::chrono::duration_cast<std::chrono::nanoseconds>(CallTimes[i] - before).count();
        EXPECT_GE(after, schedule.deadline(i + 1)) << "call " << i + 1;
    }
}

// Held, the desktop clock gives no interrupts of its own and its time stands still; a wait takes
// one tick at once; released, the interrupts come again.
TEST(TickThread, HeldStandsStillAndStepsByHand) {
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
    while (Calls.load() < held + 3) std::this_thread::sleep_for(5ms);
    platform::stopTimer();
    platform::setTimerHandler(nullptr);
    platform::useClock(platform::VirtualClock);
}

}  // namespace
}  // namespace zarno
