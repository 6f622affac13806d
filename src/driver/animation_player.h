// The animation player: the key frame and every delta frame, each held for its own ticks.
#pragma once
#include <cstdint>

namespace zarno {

extern uint8_t DeltaFrameCount;
extern uint8_t FrameIndex;

// Plays the animation whose count byte is at PackBase; DeltaFrameCount holds that count.
void playAnimation();

}  // namespace zarno
