// The timer in the page: deadline n lies n * 65,536 / 1,193,182 s after the start on the show's
// clock; the waits of the show call the handler for every deadline passed, then sleep until the
// next one. On the virtual clock a tick happens exactly when the engine waits for one.
#include "platform/timer.h"

#include "platform/platform.h"
#include "platform/web/clock.h"
#include "platform/web/page.h"

namespace zarno::platform {

namespace {

TimerHandler Handler = nullptr;
bool Running = false;
double StartedMs = 0;
uint64_t Calls = 0;  // handler calls since startTimer: deadline Calls + 1 is the next one
uint64_t VirtualTicks = 0;

double deadlineMs(uint64_t n) { return StartedMs + double(n) * 65536.0 * 1000.0 / 1193182.0; }

void callHandler() {
    if (Handler) Handler();
}

}  // namespace

TimerHandler timerHandler() { return Handler; }
void setTimerHandler(TimerHandler handler) { Handler = handler; }

void startTimer() {
    StartedMs = web::nowMs();
    Calls = 0;
    VirtualTicks = 0;
    Running = !web::setup().virtualClock;
}

void stopTimer() { Running = false; }

void waitForTick(bool (*stillWaiting)()) {
    if (web::setup().virtualClock) {
        ++VirtualTicks;
        callHandler();
        return;
    }
    for (;;) {
        web::serviceDeadlines();
        if (!Running || !stillWaiting()) return;
        if (web::quitAsked()) requestQuit();
        if (quitRequested()) return;
        web::sleepMs(web::untilNextDeadline());
    }
}

int64_t elapsedMicros() {
    if (web::setup().virtualClock) return int64_t(VirtualTicks * 65536 * 1000000 / 1193182);
    return int64_t((web::nowMs() - StartedMs) * 1000.0);
}

}  // namespace zarno::platform

namespace zarno::platform::web {

void serviceDeadlines() {
    if (!Running) return;
    const double now = nowMs();
    while (Running && deadlineMs(Calls + 1) <= now) {
        ++Calls;
        callHandler();
    }
}

double untilNextDeadline() {
    if (!Running) return 0;
    const double wait = deadlineMs(Calls + 1) - nowMs();
    return wait > 0 ? wait : 0;
}

}  // namespace zarno::platform::web
