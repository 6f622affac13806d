/*
 * Exposes playAnimation() and two byte-sized globals, which wrap to 0 past 255.
 */
#pragma once
#include <cstdint>

namespace zarno {

extern uint8_t DeltaFrameCount;
extern uint8_t FrameIndex;

void playAnimation();

}  // namespace zarno
