#include "timing/tick_clock.h"

#include "platform/timer.h"

namespace zarno {

std::atomic<uint16_t> TickCount{0};
uint16_t FrameStartTick = 0;

namespace {
platform::TimerHandler SavedTimerVector = nullptr;
bool Installed = false;
}  // namespace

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
    if (Installed) removeTickClock();
    TickCount = 0;
    FrameStartTick = 0;
    SavedTimerVector = nullptr;
}

}  // namespace zarno
