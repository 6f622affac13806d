// The one shared generator: every run draws the same sequence from seed 0.
#pragma once
#include <cstdint>

namespace zarno {

extern uint32_t RandSeed;
extern uint64_t RandomDraws;  // how many numbers were drawn (for tests and the frame log)

// Advances RandSeed and gives its high 16 bits modulo n (0 when n is 0).
uint16_t random(uint16_t n);

void resetRandom();

}  // namespace zarno
