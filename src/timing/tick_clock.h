// The tick clock: TickCount advances by TickStep at the standard timer rate.
#pragma once
#include <atomic>
#include <cstdint>

namespace zarno {

inline constexpr uint16_t TickStep = 6;

// Written by the tick handler (on the timer's thread) and by the scene loops; each access is
// one indivisible 16-bit operation.
extern std::atomic<uint16_t> TickCount;
extern uint16_t FrameStartTick;

void tickHandler();
void installTickClock();
void removeTickClock();
bool tickClockInstalled();

void resetTickClock();

}  // namespace zarno
