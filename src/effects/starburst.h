/*
 * Draws lines into HalfFrame, dropping pixels outside it, and dims it.
 */
#pragma once
#include <cstdint>

namespace zarno {

void drawStarLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
void fadeHalfFrame();

}  // namespace zarno
