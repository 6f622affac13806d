// The timer's shared half: the vector, the interrupt count and the calls into the clock that
// the entry point chose.
#include "platform/timer.h"

#include <atomic>

namespace zarno::platform {

namespace {

std::atomic<TimerHandler> Handler{nullptr};
std::atomic<uint64_t> Calls{0};
const ClockService* Clock = nullptr;
bool Running = false;
bool Held = false;

}  // namespace

TimerHandler timerHandler() { return Handler.load(); }
void setTimerHandler(TimerHandler handler) { Handler.store(handler); }

void callTimerHandler() {
    Calls.fetch_add(1);
    // One load serves both the test and the call, so a handler cleared in between cannot turn h
    // into null.
    if (TimerHandler h = Handler.load()) h();
}

uint64_t timerCalls() { return Calls.load(); }

int64_t ticksToMicros(uint64_t ticks) {
    // Dividing last keeps the fraction: 5 ticks give 274,627, where five times the rounded 54,925
    // would give 274,625.
    return static_cast<int64_t>((static_cast<__int128>(ticks) * 65536 * 1000000) / 1193182);
}

void useClock(const ClockService& clock) {
    // The old clock has to be stopped while Clock still points to it.
    if (Running) Clock->stop();
    Clock = &clock;
    if (Running) Clock->start();
    // The hold is passed on after start, because a clock's start may drop it, as the virtual
    // clock's does.
    if (Held && Clock->hold) Clock->hold(true);
}

void startTimer() {
    Clock->start();
    Running = true;
}

void stopTimer() {
    if (Clock) Clock->stop();
    Running = false;
    Held = false;
}

void waitForTick(bool (*stillWaiting)()) { Clock->waitForTick(stillWaiting); }
int64_t elapsedMicros() { return Clock->elapsedMicros(); }

void holdTimer(bool held) {
    // A repeated request ends here, so the clock is told only of changes.
    if (Held == held) return;
    Held = held;
    if (Clock && Clock->hold) Clock->hold(held);
}

bool timerHeld() { return Held; }

int64_t lastTickMicros() { return Clock && Clock->lastTickMicros ? Clock->lastTickMicros() : elapsedMicros(); }

}  // namespace zarno::platform
