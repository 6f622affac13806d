// The generated terrain: HeightMap and ShadeMap (blocks declared in display/buffers.h).
#pragma once
#include <cstdint>

namespace zarno {

void buildHeightMap();
void buildShadeMap();
void subdivideSquare(int x0, int y0, int x1, int y1);
void setEdgeMidpoint(int xA, int yA, int xM, int yM, int xB, int yB);
void smoothHeightMap();  // the four in-place passes

}  // namespace zarno
