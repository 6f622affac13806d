// The worn-film copies of a 160x100 picture into the frame buffer.
#pragma once

namespace zarno {

void drawScratches();
void drawFilmFrame();
void drawSoftFilmFrame();
void drawPanFrame();
void drawScrollFrame();
void copyHalfFrame();

}  // namespace zarno
