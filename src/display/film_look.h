// The worn-film copies of a 160x100 picture into the frame buffer.
#pragma once
#include <cstdint>

namespace zarno {

void drawScratches();
void drawFilmFrame();
void drawSoftFilmFrame();
void drawPanFrame();
void drawScrollFrame();
void copyHalfFrame();

// The doubled copy of HalfFrame shaken by (dx, dy): what drawFilmFrame does after its draws.
void copyHalfFrameAt(int16_t dx, int16_t dy);

}  // namespace zarno
