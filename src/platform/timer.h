// The timer interrupt stand-in: one handler, called 1,193,182 / 65,536 times a second.
#pragma once
#include <cstdint>

namespace zarno::platform {

using TimerHandler = void (*)();

inline constexpr double TimerRateHz = 1193182.0 / 65536.0;

// The "interrupt vector": the handler that the timer calls. Reading and setting it is
// how a chained service (the sound kit's) takes the timer over and hands it back.
TimerHandler timerHandler();
void setTimerHandler(TimerHandler handler);

// Starts the periodic calls (SDL: a thread with absolute deadlines; virtual: nothing runs
// until waitForTick) and stops them again.
void startTimer();
void stopTimer();

// Called while the engine waits for the tick counter to move; stillWaiting tells whether it
// has not moved yet. SDL: sleeps until a call of the handler ends the wait (checked under the
// timer's lock, so a tick between the engine's test and the sleep is not lost). Virtual: calls
// the handler once, so every wait takes exactly one tick.
void waitForTick(bool (*stillWaiting)());

// Microseconds since the timer started (steady clock; the virtual clock counts whole ticks).
int64_t elapsedMicros();

}  // namespace zarno::platform
