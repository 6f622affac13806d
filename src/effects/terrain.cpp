#include "effects/terrain.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/buffers.h"
#include "core/random.h"

namespace zarno {

namespace {

constexpr int MapSize = 256;
constexpr uint8_t CornerHeight = 60;

uint8_t& height(int x, int y) { return HeightMap[y * MapSize + x]; }

// One in-place pass over offsets first ... last: left, right, down-right and up-left
// neighbours, offsets modulo 65,536. Lower offsets already carry this pass's values.
void smoothRing(uint8_t* map, unsigned last) {
    for (unsigned p = 0; p <= last; ++p) {
        const unsigned sum =
            map[(p - 1) & 0xFFFF] + map[(p + 1) & 0xFFFF] + map[(p + 257) & 0xFFFF] + map[(p - 257) & 0xFFFF];
        map[p] = static_cast<uint8_t>(sum >> 2);
    }
}

}  // namespace

void setEdgeMidpoint(int xA, int yA, int xM, int yM, int xB, int yB) {
    const int length = 2 * (std::abs(xA - xB) + std::abs(yA - yB));
    // Drawn on every call, also when the point turns out to be set already.
    const int displacement = static_cast<int>(random(static_cast<uint16_t>(2 * length))) - length;
    const int value = std::clamp((height(xA, yA) + height(xB, yB)) / 2 + displacement, 1, 255);
    if (height(xM, yM) != 0) return;
    const uint8_t v = static_cast<uint8_t>(value);
    height(xM, yM) = v;
    if (xM == 255) height(0, yM) = v;
    if (xM == 0) height(255, yM) = v;
    if (yM == 0) height(xM, 255) = v;
}

void subdivideSquare(int x0, int y0, int x1, int y1) {
    if (x1 - x0 < 2 && y1 - y0 < 2) return;
    const int mx = (x0 + x1) / 2;
    const int my = (y0 + y1) / 2;
    setEdgeMidpoint(x0, y0, mx, y0, x1, y0);
    setEdgeMidpoint(x1, y0, x1, my, x1, y1);
    setEdgeMidpoint(x0, y1, mx, y1, x1, y1);
    setEdgeMidpoint(x0, y0, x0, my, x0, y1);
    // The centre overwrites whatever is there and has no random term.
    const uint8_t centre =
        static_cast<uint8_t>((height(x1, y1) + height(x1, y0) + height(x0, y1) + height(x0, y0)) / 4);
    height(mx, my) = centre;
    if (my == 0) height(mx, 255) = centre;
    subdivideSquare(x0, y0, mx, my);
    subdivideSquare(mx, y0, x1, my);
    subdivideSquare(mx, my, x1, y1);
    subdivideSquare(x0, my, mx, y1);
}

void smoothHeightMap() {
    // The last point, (255, 255), is never smoothed.
    for (int pass = 0; pass < 4; ++pass) smoothRing(HeightMap, BlockSize - 2);
}

void buildHeightMap() {
    std::memset(HeightMap, 0, BlockSize);
    height(0, 0) = CornerHeight;
    height(255, 0) = CornerHeight;
    height(0, 255) = CornerHeight;
    height(255, 255) = CornerHeight;
    subdivideSquare(0, 0, 255, 255);
    smoothHeightMap();
}

void buildShadeMap() {
    for (unsigned p = 0; p < BlockSize; ++p) {
        const int slope = HeightMap[(p - 1) & 0xFFFF] - HeightMap[p];
        ShadeMap[p] = static_cast<uint8_t>(std::clamp(16 * slope + 120, 0, 255));
    }
    for (int pass = 0; pass < 3; ++pass) smoothRing(ShadeMap, BlockSize - 1);
}

}  // namespace zarno
