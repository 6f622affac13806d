/*
 * Manages the storage behind the shared pictures: four heap blocks and some fixed arrays, all held
 * in Live<PictureState>. Reservation is all or nothing. A reset replaces the blocks, so a copied
 * address goes stale, while the header's references follow the new one.
 */
#include "core/buffers.h"

#include <cstring>
#include <new>

namespace zarno {

Block& Block::operator=(const Block& other) {
    if (this == &other) return *this;
    if (!other.reserved()) {
        release();
        return *this;
    }
    // Left unfilled because the copy overwrites all 65536 bytes.
    if (!reserved()) bytes_ = new uint8_t[BlockSize];
    std::memcpy(bytes_, other.bytes_, BlockSize);
    return *this;
}

Block& Block::operator=(Block&& other) noexcept {
    if (this != &other) {
        release();
        bytes_ = std::exchange(other.bytes_, nullptr);
    }
    return *this;
}

void Block::release() {
    delete[] bytes_;
    bytes_ = nullptr;
}

bool Block::operator==(const Block& other) const {
    // Two unreserved blocks are equal; a reserved one never equals an unreserved one.
    if (!reserved() || !other.reserved()) return reserved() == other.reserved();
    return std::memcmp(bytes_, other.bytes_, BlockSize) == 0;
}

bool Block::reserve() {
    release();
    bytes_ = new (std::nothrow) uint8_t[BlockSize]();
    return reserved();
}

bool reserveBlocks() {
    PictureState& p = Live<PictureState>;
    if (p.PictureBuffer.reserve() && p.HeightMap.reserve() && p.ShadeMap.reserve() && p.FrameBuffer.reserve())
        return true;
    releaseBlocks();
    return false;
}

void releaseBlocks() {
    PictureState& p = Live<PictureState>;
    p.HeightMap.release();
    p.FrameBuffer.release();
    p.ShadeMap.release();
    p.PictureBuffer.release();
}

void fillRowOffsets() {
    // The last offset, 99 * 160 = 15840, fits 16 bits.
    for (int r = 0; r < HalfHeight; ++r) RowOffsets[r] = static_cast<uint16_t>(r * HalfWidth);
}

void resetBuffers() {
    Live<PictureState> = {};
    reserveBlocks();
}

}  // namespace zarno
