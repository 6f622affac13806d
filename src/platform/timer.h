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

// Starts the periodic calls and stops them again.
void startTimer();
void stopTimer();

// Called while the engine waits for the tick counter to move; stillWaiting tells whether it
// has not moved yet. Returns once a call of the handler has ended the wait, or a quit was asked.
void waitForTick(bool (*stillWaiting)());

// Microseconds since the timer started.
int64_t elapsedMicros();

// For the viewer's pause and replays (driver/viewer.cpp), the timer can be held. A held clock
// gives no interrupts of its own; each wait for a tick then takes exactly one, at once.
// Released, it goes on where it was: the time it was held does not count. Nothing is held at
// the start.
void holdTimer(bool held);
bool timerHeld();

// Microseconds from the timer's start to its latest interrupt as scheduled (not as woken).
int64_t lastTickMicros();

// A clock implementation: what the calls above do. Its calls of the handler go through
// callTimerHandler, which counts them.
struct ClockService {
    void (*start)();
    void (*stop)();
    void (*waitForTick)(bool (*stillWaiting)());
    int64_t (*elapsedMicros)();
    void (*hold)(bool held);
    int64_t (*lastTickMicros)();
};

// The clock from now on. A running timer goes on in the new clock, from a new start.
void useClock(const ClockService& clock);

// One timer interrupt: the count goes up, then the handler runs.
void callTimerHandler();
// Interrupts since the program started; never reset, so every user measures from its own start.
uint64_t timerCalls();

// The ticks' length in whole microseconds after ticks ticks, without rounding drift.
int64_t ticksToMicros(uint64_t ticks);

}  // namespace zarno::platform
