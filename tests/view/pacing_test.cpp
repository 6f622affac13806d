// When frames reach the window: the PC's schedule, the host-refresh rule and the precise timer,
// all on made-up clocks.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "view/pacing.h"

namespace zarno::view {
namespace {

// Checks the timing functions on nanosecond values that the tests make up, so results are exact
// and no test really waits. A tick time becomes a due time on the PC's retraces, and the due time
// then becomes a host refresh and a moment to hand the frame over. The refresh chosen for one
// frame is passed in as the previous one for the next, so frames must be taken in order. The timer
// is tested apart, on a fake clock that moves only when it is read, slept on or spun.
constexpr int64_t Ms = 1000000;
constexpr int64_t Hz60 = 16666667;

// Tick 1 falls at 54,925,401 ns, rounded down. Multiplying before dividing keeps error from adding
// up over the ticks; the 128-bit product matters from n = 140,738, where 64 signed bits would
// overflow.
int64_t tickTime(int64_t n) { return static_cast<int64_t>(static_cast<__int128>(n) * 65536 * 1000000000 / 1193182); }

TEST(PcSchedule, EachFrameGoesToTheFirstRetraceAtOrAfterItsTick) {
    struct Case {
        int64_t ready, shown;
    };
    // Retrace times are rounded down from the exact multiple, not summed from a rounded period:
    // retrace 4 is 57072739, while 4 * 14268184 would give 57072736.
    const Case cases[] = {
        {0, 0},
        {1, 14268184},            // just after the start: retrace 1
        {14268184, 14268184},     // exactly on a retrace: that one
        {14268185, 28536369},     // a nanosecond after it: the next
        {tickTime(1), 57072739},  // tick 1 falls between retraces 3 and 4
        {tickTime(2), 114145478},
        {tickTime(100), 5493251148},
        {1000000000000, 1000000000000},  // retrace 70,086 lies on the second exactly
    };
    for (const Case& c : cases) EXPECT_EQ(pcShowTime(c.ready), c.shown) << "ready at " << c.ready;
    const int64_t period = pcRetraceTime(1);
    // 2291 ticks last about 126 seconds. Rounding can make a gap between retraces one nanosecond
    // longer than `period`, but a tick that misses a retrace does so by at least one, so the wait
    // still stays within `period`.
    for (int64_t n = 1; n <= 2291; ++n) {
        const int64_t shown = pcShowTime(tickTime(n));
        ASSERT_GE(shown, tickTime(n)) << "tick " << n;
        ASSERT_LE(shown - tickTime(n), period) << "tick " << n;
    }
}

struct SlotCase {
    const char* what;
    int64_t due, now, previous;
    HostRefresh host;
    int64_t refresh, submitAt;
};

// GoogleTest finds this by argument type and prints the case's description instead of its raw
// bytes.
void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.what; }

class HostSlotTest : public ::testing::TestWithParam<SlotCase> {};

TEST_P(HostSlotTest, ChoosesTheRefreshAndTheMomentToHandOver) {
    const SlotCase& c = GetParam();
    // The last argument is the margin: a frame is handed over 2 ms before its refresh, or at `now`
    // if that moment has passed.
    const HostSlot slot = hostSlot(c.due, c.now, c.previous, c.host, 2 * Ms);
    EXPECT_EQ(slot.refresh, c.refresh);
    EXPECT_EQ(slot.submitAt, c.submitAt);
}

// The host pair is the time of one refresh and the period; the grid extends from it both ways. Due
// at 20 ms, a frame misses the refresh at 16.67 ms and takes the one at 33.33 ms. On the shifted
// grid that refresh lies only 0.1 ms after the previous frame's, so it counts as the same one and
// the frame moves on to the third. A period of 0 means there is no grid, and the due time is used
// for both results.
INSTANTIATE_TEST_SUITE_P(
    Table, HostSlotTest,
    ::testing::Values(
        SlotCase{"due on a refresh", Hz60, 0, INT64_MIN, {0, Hz60}, Hz60, Hz60 - 2 * Ms},
        SlotCase{"due just after a refresh waits a whole period",
                 Hz60 + 1,
                 0,
                 INT64_MIN,
                 {0, Hz60},
                 2 * Hz60,
                 2 * Hz60 - 2 * Ms},
        SlotCase{"due between refreshes", 20 * Ms, 0, INT64_MIN, {0, Hz60}, 2 * Hz60, 2 * Hz60 - 2 * Ms},
        SlotCase{"due within the margin: handed over before it",
                 2 * Hz60 - Ms,
                 0,
                 INT64_MIN,
                 {0, Hz60},
                 2 * Hz60,
                 2 * Hz60 - 2 * Ms},
        SlotCase{"refresh seen long ago", 20 * Ms, 0, INT64_MIN, {-600 * Hz60, Hz60}, 2 * Hz60, 2 * Hz60 - 2 * Ms},
        SlotCase{
            "refresh seen after the due time", 20 * Ms, 0, INT64_MIN, {5 * Hz60, Hz60}, 2 * Hz60, 2 * Hz60 - 2 * Ms},
        SlotCase{"the previous frame has that refresh", 20 * Ms, 0, 2 * Hz60, {0, Hz60}, 3 * Hz60, 3 * Hz60 - 2 * Ms},
        SlotCase{"the previous refresh on an older grid",
                 20 * Ms,
                 0,
                 2 * Hz60,
                 {100000, Hz60},
                 100000 + 3 * Hz60,
                 100000 + 3 * Hz60 - 2 * Ms},
        SlotCase{"a late frame: the next refresh still ahead",
                 20 * Ms,
                 40 * Ms,
                 INT64_MIN,
                 {0, Hz60},
                 3 * Hz60,
                 3 * Hz60 - 2 * Ms},
        SlotCase{"a late frame inside the margin: at once",
                 20 * Ms,
                 3 * Hz60 - Ms,
                 INT64_MIN,
                 {0, Hz60},
                 3 * Hz60,
                 3 * Hz60 - Ms},
        SlotCase{"no known refresh rate: at its time", 20 * Ms, 0, INT64_MIN, {0, 0}, 20 * Ms, 20 * Ms}));

// The whole show against screens of several rates and phases: no frame early, none skipped,
// and on screens faster than the tick none more than one refresh late.
TEST(HostPacing, TheWholeShowOnEveryCommonScreen) {
    const int64_t periods[] = {Hz60,           1000000000 / 50, 1000000000 / 75, 1000000000 / 144, 1000000000 / 24,
                               1000000000 / 15};
    for (int64_t period : periods) {
        // The last phase puts a refresh one nanosecond before each multiple of the period, where a
        // rounding slip would show.
        for (int64_t phase : {int64_t{0}, period / 3, period - 1}) {
            // INT64_MIN stands for no previous frame.
            int64_t previous = INT64_MIN;
            for (int64_t n = 1; n <= 2291; ++n) {
                const int64_t due = pcShowTime(tickTime(n));
                const HostSlot slot = hostSlot(due, tickTime(n), previous, {phase, period}, 2 * Ms);
                ASSERT_GE(slot.refresh, due) << period << " " << phase << " frame " << n;
                // Due times lie three or four retraces apart, at least 42.8 ms. That is longer
                // than the 41.7 ms period at 24 Hz, so only the 15 Hz screen has to push frames
                // back to keep their refreshes distinct.
                ASSERT_GT(slot.refresh, previous) << period << " " << phase << " frame " << n;
                ASSERT_GE(slot.submitAt, slot.refresh - 2 * Ms);
                ASSERT_LE(slot.submitAt, slot.refresh);
                // At 15 Hz a refresh takes 66.7 ms against 54.9 ms for a tick. As no frame is
                // skipped, the delay grows from frame to frame and has no such bound.
                if (period < tickTime(1)) {
                    ASSERT_LT(slot.refresh - due, period) << period << " frame " << n;
                }
                previous = slot.refresh;
            }
        }
    }
}

// A clock whose every reading costs `readCost`, whose sleeps overrun by `overrun` (the first
// `cutShort` of them end halfway instead, as if a signal woke them) and whose spins take
// `spinCost`.
struct FakeClock {
    // The wait table fills these by position: time, readCost, overrun, spinCost, cutShort.
    // Changing their order would silently change the cases.
    int64_t time = 0;
    int64_t readCost = 0, overrun = 0, spinCost = 0;
    int cutShort = 0;
    int64_t latestSleepEnd = INT64_MIN;  // where the sleeps were meant to end, seen from the reading
    int sleeps = 0;
    int64_t lastReading = 0;

    // The reading is the time before its own cost, so it is already `readCost` old when the caller
    // gets it.
    int64_t now() {
        lastReading = time;
        time += readCost;
        return lastReading;
    }
    void sleepFor(int64_t ns) {
        // Measured from the last reading, since that is all the waiting code can know; the cost of
        // reading is not held against it.
        latestSleepEnd = std::max(latestSleepEnd, lastReading + ns);
        // The count is compared before it grows, so a `cutShort` of 1 halves the first sleep only.
        time += sleeps++ < cutShort ? ns / 2 : ns + overrun;
    }
    void relax() { time += spinCost; }
};

struct WaitCase {
    const char* what;
    int64_t start, deadline, window;
    FakeClock clock;
    int sleeps;
    int64_t latest;  // the wait ends at or before this
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.what; }

class PreciseWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(PreciseWaitTest, EndsAtTheFirstReadingAtOrAfterTheDeadline) {
    const WaitCase& c = GetParam();
    // A copy, because sleeping and reading change the clock while the parameter is const.
    FakeClock clock = c.clock;
    clock.time = c.start;
    const int64_t ended = waitPrecisely(clock, c.deadline, c.window);
    EXPECT_GE(ended, c.deadline);
    EXPECT_LE(ended, c.latest);
    EXPECT_EQ(clock.sleeps, c.sleeps);
    if (clock.sleeps > 0) {
        EXPECT_LE(clock.latestSleepEnd, c.deadline - c.window) << "slept into the spin";
    }
}

// One spin round costs 1000 + 500 ns, hence the bound of 1500 ns past the deadline. In the last
// case the first reading ends at 1000 ns, the 49 ms sleep overruns by 3 ms, and the next reading
// is 52 ms + 1000 ns.
INSTANTIATE_TEST_SUITE_P(
    Table, PreciseWaitTest,
    ::testing::Values(
        WaitCase{"deadline passed", 10 * Ms, 5 * Ms, Ms, {0, 1000, 0, 500}, 0, 10 * Ms},
        WaitCase{"deadline now", 5 * Ms, 5 * Ms, Ms, {0, 1000, 0, 500}, 0, 5 * Ms},
        WaitCase{"inside the spin window: no sleep", 0, Ms / 2, Ms, {0, 1000, 0, 500}, 0, Ms / 2 + 1500},
        WaitCase{"a long wait: one sleep, then spins", 0, 50 * Ms, Ms, {0, 1000, 0, 500}, 1, 50 * Ms + 1500},
        WaitCase{"the sleep overruns within the window", 0, 50 * Ms, Ms, {0, 1000, Ms / 2, 500}, 1, 50 * Ms + 1500},
        WaitCase{"a sleep woken early sleeps again", 0, 50 * Ms, Ms, {0, 1000, 0, 500, 1}, 2, 50 * Ms + 1500},
        WaitCase{"the sleep overruns past the deadline", 0, 50 * Ms, Ms, {0, 1000, 3 * Ms, 500}, 1, 52 * Ms + 1000}));

}  // namespace
}  // namespace zarno::view
