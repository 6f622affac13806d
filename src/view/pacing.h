// When a frame goes to the window. The engine and its tick clock decide which frame; these
// rules decide only the moment it is shown. Times are nanoseconds on one steady clock.
#pragma once
#include <cstdint>

namespace zarno::view {

// Deviation: the PC put each frame on its own 70.086 Hz screen; a desktop screen refreshes at
// its own rate, so the moment of showing is chosen here, in one of two ways.
enum class Pacing {
    Host,   // vsync on: the first host refresh at or after the PC's time for the frame
    Exact,  // vsync off: presented at the PC's time from a precise timer
};

inline constexpr double PcRetraceHz = 70.086;

// Nanoseconds from the retrace grid's start to retrace n, computed from n each time so that
// rounding never accumulates.
int64_t pcRetraceTime(int64_t n);

// The PC's time for a frame whose drawing began at `ready` (the tick it waited for): the first
// of its retraces at or after that moment. Both times are counted from the timer's start,
// where the retrace grid starts too.
int64_t pcShowTime(int64_t ready);

// What is known of the host's refreshes: one seen at `seen`, and the time between two.
struct HostRefresh {
    int64_t seen = 0;
    int64_t period = 0;
};

struct HostSlot {
    int64_t refresh = 0;   // the refresh the frame is to be shown at
    int64_t submitAt = 0;  // the moment to hand it to the vsynced present
};

// The refresh of a frame due at `due`, seen at `now`: the first one at or after `due` that is
// still ahead and later than `previous` (the refresh of the frame before, or INT64_MIN), so
// that two frames never share one and none is skipped. It is handed over `margin` before that
// refresh (or at once, when that is past); the vsync holds it back until the refresh.
HostSlot hostSlot(int64_t due, int64_t now, int64_t previous, const HostRefresh& host, int64_t margin);

// One step of a precise wait for `deadline` as seen at `now`: sleep while the deadline is more
// than `spinWindow` away (waking that far ahead, since a sleep may overrun), then spin.
struct WaitStep {
    enum Kind { Done, Sleep, Spin } kind = Done;
    int64_t sleepFor = 0;
};
WaitStep preciseWaitStep(int64_t now, int64_t deadline, int64_t spinWindow);

// The precise wait on any clock with now(), sleepFor(ns) and relax(); returns the clock's time
// when it ended, the first reading at or after the deadline.
template <class Clock>
int64_t waitPrecisely(Clock& clock, int64_t deadline, int64_t spinWindow) {
    for (;;) {
        const int64_t now = clock.now();
        const WaitStep step = preciseWaitStep(now, deadline, spinWindow);
        if (step.kind == WaitStep::Done) return now;
        if (step.kind == WaitStep::Sleep)
            clock.sleepFor(step.sleepFor);
        else
            clock.relax();
    }
}

}  // namespace zarno::view
