#include "platform/web/page_clock.h"
#include "platform/platform.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "platform/web/page.h"
#include "platform/web/web_platform.h"

namespace zarno::platform::web {

namespace {

bool Running = false;
double StartedMs = 0;
uint64_t Served = 0;  // deadlines served since the start; the next one is Served + 1
bool Held = false;
double HeldSinceMs = 0;

// Computed from n each time, so that rounding never accumulates.
double deadlineMs(uint64_t n) { return StartedMs + double(n) * 65536.0 * 1000.0 / 1193182.0; }

void start() {
    StartedMs = nowMs();
    Served = 0;
    Running = true;
    Held = false;
}

void stop() { Running = false; }

// Held (the viewer's pause and replays), the clock's time stands still and every wait takes one
// tick at once; released, the deadlines come on from where they stood.
void hold(bool held) {
    if (held == Held) return;
    if (held)
        HeldSinceMs = nowMs();
    else
        StartedMs += nowMs() - HeldSinceMs;
    Held = held;
}

double clockMs() { return Held ? HeldSinceMs : nowMs(); }

void waitForTick(bool (*stillWaiting)()) {
    if (Held) {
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

int64_t elapsedMicros() { return int64_t((clockMs() - StartedMs) * 1000.0); }

}  // namespace

const ClockService PageClock = {start, stop, waitForTick, elapsedMicros, hold, nullptr};

void serveDeadlines() {
    if (!Running || Held) return;
    const double now = nowMs();
    while (Running && deadlineMs(Served + 1) <= now) {
        ++Served;
        callTimerHandler();
    }
}

double untilNextDeadline() {
    if (!Running || Held) return 0;
    const double wait = deadlineMs(Served + 1) - nowMs();
    return wait > 0 ? wait : 0;
}

}  // namespace zarno::platform::web
