#include "platform/web/page_clock.h"
#include "platform/platform.h"
#include "platform/tick_schedule.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "platform/web/page.h"
#include "platform/web/web_platform.h"

namespace zarno::platform::web {

namespace {

// Deviation: the PC's timer made up every tick it was late; a page stalled longer than this
// makes up no more of it, the rest taken out of the schedule as a hold's time is, so that no
// more sound comes at once than the page's audio ring takes.
constexpr double MaxCatchUpMs = 200;

bool Running = false;
TickSchedule Schedule;  // on the page's time, in nanoseconds
uint64_t Served = 0;    // deadlines served since the start; the next one is Served + 1

int64_t nowNanos() { return static_cast<int64_t>(nowMs() * 1e6); }

double deadlineMs(uint64_t n) { return double(Schedule.deadline(n)) / 1e6; }

void start() {
    Schedule.start(nowNanos());
    Served = 0;
    Running = true;
}

void stop() { Running = false; }

// Held (the viewer's pause and replays), the deadlines stand still and every wait takes one
// tick at once; released, they all move on by the time held, so that the ticks go on where they
// stood and none is made up for the hold.
void hold(bool held) {
    if (held)
        Schedule.hold(nowNanos());
    else
        Schedule.release(nowNanos());
}

void waitForTick(bool (*stillWaiting)()) {
    if (Schedule.held()) {
        callTimerHandler();
        return;
    }
    for (;;) {
        serveDeadlines();
        if (!Running || !stillWaiting()) return;
        pumpEvents();
        if (quitRequested()) return;
        sleepMs(untilNextDeadline());
    }
}

int64_t elapsedMicros() { return Schedule.elapsed(nowNanos()) / 1000; }

}  // namespace

const ClockService PageClock = {start, stop, waitForTick, elapsedMicros, hold, nullptr};

void serveDeadlines() {
    if (!Running || Schedule.held()) return;
    const double now = nowMs();
    const double late = now - deadlineMs(Served + 1);
    if (late > MaxCatchUpMs) {
        const auto start = static_cast<int64_t>(now * 1e6);
        Schedule.hold(start);
        Schedule.release(start + static_cast<int64_t>((late - MaxCatchUpMs) * 1e6));
    }
    while (Running && !Schedule.held() && deadlineMs(Served + 1) <= now) {
        ++Served;
        callTimerHandler();
    }
}

double untilNextDeadline() {
    if (!Running || Schedule.held()) return 0;
    const double wait = deadlineMs(Served + 1) - nowMs();
    return wait > 0 ? wait : 0;
}

}  // namespace zarno::platform::web
