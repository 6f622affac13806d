#pragma once
#include <cstdint>

namespace zarno {

extern uint16_t ZoomFactor;

void holdFrame();
void zoomHeldFrame();

}  // namespace zarno
