// The tick clock: TickCount advances by TickStep at the standard timer rate.
#pragma once
#include <atomic>
#include <cstdint>
#include <string_view>

#include "core/state.h"

namespace zarno {

inline constexpr uint16_t TickStep = 6;

// Written by the tick handler (on the timer's thread) and by the scene loops; each access is
// one indivisible 16-bit operation. A copy reads it once.
struct TickWord : std::atomic<uint16_t> {
    constexpr TickWord() noexcept = default;
    constexpr explicit TickWord(uint16_t value) noexcept : std::atomic<uint16_t>(value) {}
    TickWord(const TickWord& other) noexcept : std::atomic<uint16_t>(other.load(std::memory_order_relaxed)) {}
    TickWord& operator=(const TickWord& other) noexcept {
        store(other.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return *this;
    }
    using std::atomic<uint16_t>::operator=;
    bool operator==(const TickWord& other) const { return load() == other.load(); }
};

struct TickState {
    static constexpr std::string_view Name = "ticks";
    TickWord TickCount;
    uint16_t FrameStartTick = 0;
    bool operator==(const TickState&) const = default;
};

inline constexpr auto& TickCount = Live<TickState>.TickCount;
inline constexpr auto& FrameStartTick = Live<TickState>.FrameStartTick;

void tickHandler();
void installTickClock();
void removeTickClock();
bool tickClockInstalled();

// The clock removed if it was installed, and the timer vector it would put back forgotten.
void resetTickClock();

}  // namespace zarno
