// The shared pictures: the 320x200 frame buffer, the 160x100 working and held pictures,
// the large-picture block, and the row starts of the working picture.
#pragma once
#include <cstdint>

namespace zarno {

inline constexpr int BlockSize = 65536;
inline constexpr int HalfWidth = 160;
inline constexpr int HalfHeight = 100;
inline constexpr int HalfSize = HalfWidth * HalfHeight;
inline constexpr int ScreenWidth = 320;
inline constexpr int ScreenHeight = 200;
inline constexpr int ScreenSize = ScreenWidth * ScreenHeight;

// Four 64 KB blocks, reserved by the start-up (zero-filled) and released at the end.
extern uint8_t* FrameBuffer;
extern uint8_t* PictureBuffer;
extern uint8_t* HeightMap;
extern uint8_t* ShadeMap;

extern uint8_t HalfFrame[HalfSize];
extern uint8_t HeldFrame[HalfSize];
extern uint16_t RowOffsets[HalfHeight];
extern uint16_t WindowOffset;

// Reserves the blocks in the start-up's order; false (nothing kept) when memory is short.
bool reserveBlocks();
// Releases them in the order HeightMap, FrameBuffer, ShadeMap, PictureBuffer.
void releaseBlocks();
void fillRowOffsets();

// Zeroes the static pictures and tables and reserves fresh blocks: the program's first state.
void resetBuffers();

}  // namespace zarno
