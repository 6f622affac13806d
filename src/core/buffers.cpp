#include "core/buffers.h"

#include <cstdlib>
#include <cstring>

namespace zarno {

uint8_t* FrameBuffer = nullptr;
uint8_t* PictureBuffer = nullptr;
uint8_t* HeightMap = nullptr;
uint8_t* ShadeMap = nullptr;

uint8_t HalfFrame[HalfSize];
uint8_t HeldFrame[HalfSize];
uint16_t RowOffsets[HalfHeight];
uint16_t WindowOffset = 0;

namespace {

uint8_t* reserveBlock() { return static_cast<uint8_t*>(std::calloc(BlockSize, 1)); }

void releaseBlock(uint8_t*& block) {
    std::free(block);
    block = nullptr;
}

}  // namespace

bool reserveBlocks() {
    PictureBuffer = reserveBlock();
    HeightMap = reserveBlock();
    ShadeMap = reserveBlock();
    FrameBuffer = reserveBlock();
    if (PictureBuffer && HeightMap && ShadeMap && FrameBuffer) return true;
    releaseBlocks();
    return false;
}

void releaseBlocks() {
    releaseBlock(HeightMap);
    releaseBlock(FrameBuffer);
    releaseBlock(ShadeMap);
    releaseBlock(PictureBuffer);
}

void fillRowOffsets() {
    for (int r = 0; r < HalfHeight; ++r) RowOffsets[r] = static_cast<uint16_t>(r * HalfWidth);
}

void resetBuffers() {
    releaseBlocks();
    reserveBlocks();
    std::memset(HalfFrame, 0, sizeof HalfFrame);
    std::memset(HeldFrame, 0, sizeof HeldFrame);
    std::memset(RowOffsets, 0, sizeof RowOffsets);
    WindowOffset = 0;
}

}  // namespace zarno
