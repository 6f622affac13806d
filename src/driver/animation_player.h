// The animation player: the key frame and every delta frame, each held for its own ticks.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/state.h"

namespace zarno {

struct AnimationState {
    static constexpr std::string_view Name = "animation";
    uint8_t DeltaFrameCount = 0;
    uint8_t FrameIndex = 0;
    bool operator==(const AnimationState&) const = default;
};

inline constexpr auto& DeltaFrameCount = Live<AnimationState>.DeltaFrameCount;
inline constexpr auto& FrameIndex = Live<AnimationState>.FrameIndex;

// Plays the animation whose count byte is at PackBase; DeltaFrameCount holds that count.
void playAnimation();

}  // namespace zarno
