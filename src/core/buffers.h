// The shared pictures: the 320x200 frame buffer, the 160x100 working and held pictures,
// the large-picture block, and the row starts of the working picture.
#pragma once
#include <cstdint>
#include <string_view>
#include <utility>

#include "core/state.h"

namespace zarno {

inline constexpr int BlockSize = 65536;
inline constexpr int HalfWidth = 160;
inline constexpr int HalfHeight = 100;
inline constexpr int HalfSize = HalfWidth * HalfHeight;
inline constexpr int ScreenWidth = 320;
inline constexpr int ScreenHeight = 200;
inline constexpr int ScreenSize = ScreenWidth * ScreenHeight;

// One 64 KB block, reserved or not. A copy is a copy of its bytes, made into the storage it
// already has, so a block keeps its address while it stays reserved.
class Block {
public:
    constexpr Block() = default;
    Block(const Block& other) { *this = other; }
    Block& operator=(const Block& other);
    Block(Block&& other) noexcept : bytes_(std::exchange(other.bytes_, nullptr)) {}
    Block& operator=(Block&& other) noexcept;
    ~Block() { release(); }

    // Its first byte; nullptr when it is not reserved.
    constexpr uint8_t* const& address() const { return bytes_; }
    bool reserved() const { return bytes_ != nullptr; }
    bool operator==(const Block& other) const;
    // Zero-filled; false (nothing reserved) when memory is short.
    bool reserve();
    void release();

private:
    uint8_t* bytes_ = nullptr;
};

struct PictureState {
    static constexpr std::string_view Name = "pictures";
    // Four 64 KB blocks, reserved by the start-up (zero-filled) and released at the end.
    Block FrameBuffer, PictureBuffer, HeightMap, ShadeMap;
    uint8_t HalfFrame[HalfSize]{};
    uint8_t HeldFrame[HalfSize]{};
    uint16_t RowOffsets[HalfHeight]{};
    uint16_t WindowOffset = 0;
    bool operator==(const PictureState&) const = default;
};

inline constexpr uint8_t* const& FrameBuffer = Live<PictureState>.FrameBuffer.address();
inline constexpr uint8_t* const& PictureBuffer = Live<PictureState>.PictureBuffer.address();
inline constexpr uint8_t* const& HeightMap = Live<PictureState>.HeightMap.address();
inline constexpr uint8_t* const& ShadeMap = Live<PictureState>.ShadeMap.address();
inline constexpr auto& HalfFrame = Live<PictureState>.HalfFrame;
inline constexpr auto& HeldFrame = Live<PictureState>.HeldFrame;
inline constexpr auto& RowOffsets = Live<PictureState>.RowOffsets;
inline constexpr auto& WindowOffset = Live<PictureState>.WindowOffset;

// Reserves the blocks in the start-up's order; false (nothing kept) when memory is short.
bool reserveBlocks();
// Releases them in the order HeightMap, FrameBuffer, ShadeMap, PictureBuffer.
void releaseBlocks();
void fillRowOffsets();

// Zeroes the static pictures and tables and reserves fresh blocks: the program's first state.
void resetBuffers();

}  // namespace zarno
