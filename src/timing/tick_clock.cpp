/*
 * Drives TickCount from the platform timer, keeping the handler found at installation so that
 * removal can put it back.
 */
#include "timing/tick_clock.h"

#include "platform/timer.h"

namespace zarno {

namespace {
platform::TimerHandler SavedTimerVector = nullptr;
bool Installed = false;
}  // namespace

// The 16-bit count wraps: 65,532 + 6 gives 2.
void tickHandler() { TickCount.fetch_add(TickStep, std::memory_order_relaxed); }

void installTickClock() {
    SavedTimerVector = platform::timerHandler();
    platform::setTimerHandler(tickHandler);
    platform::startTimer();
    Installed = true;
}

void removeTickClock() {
    platform::stopTimer();
    platform::setTimerHandler(SavedTimerVector);
    Installed = false;
}

bool tickClockInstalled() { return Installed; }

void resetTickClock() {
    // Removal goes first because it restores the saved handler, which is then forgotten.
    if (Installed) removeTickClock();
    SavedTimerVector = nullptr;
}

}  // namespace zarno
