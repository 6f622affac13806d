#include "effects/zoom.h"

#include <cstring>

#include "core/buffers.h"
#include "core/study.h"

namespace zarno {

namespace {

// Deviation: at factor 64 the last row and the last column reach up to 161 bytes past
// HeldFrame; such an offset is lowered by whole rows to the nearest row inside, same column.
uint16_t insideHeldFrame(uint16_t offset) {
    if (offset < HalfSize) return offset;
    const unsigned rowsOver = (offset - (HalfSize - 1) + HalfWidth - 1) / HalfWidth;
    return static_cast<uint16_t>(offset - rowsOver * HalfWidth);
}

}  // namespace

void holdFrame() { std::memcpy(HeldFrame, HalfFrame, sizeof HeldFrame); }

void zoomHeldFrame() {
    const uint16_t z = ZoomFactor;
    if (Study) [[unlikely]]
        Study->zoom(z);
    uint16_t ay = 0;
    uint8_t* target = HalfFrame;
    for (int y = 0; y < HalfHeight; ++y) {
        // The accumulators advance before their first use: pixel (0, 0) reads one step in.
        ay = static_cast<uint16_t>(ay + z);
        const uint16_t sourceRow = static_cast<uint16_t>((ay >> 6) + 64 - z);
        const uint16_t base = static_cast<uint16_t>(sourceRow * HalfWidth + 64 - z);
        uint16_t ax = 0;
        for (int x = 0; x < HalfWidth; ++x) {
            ax = static_cast<uint16_t>(ax + z);
            *target++ = HeldFrame[insideHeldFrame(static_cast<uint16_t>(base + (ax >> 6)))];
        }
    }
    passStage(Stage::HeldFrameZoomed);
}

}  // namespace zarno
