// The standard video's pictures as the encoder takes them: Y'CbCr 4:2:0 by the rules of
// high-definition video (BT.709, limited range), made on the drawers' threads so that the encoder
// only encodes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zarno::exports {

// Bytes of a picture of even width and height: the Y plane, then Cb and Cr at half the size.
inline size_t yuv420Bytes(int width, int height) { return size_t(width) * size_t(height) * 3 / 2; }

// pixels: width x height, 0x00RRGGBB, rows width apart; width and height even. Each chroma sample
// is that of the mean of its four pixels.
void toYuv420(const uint32_t* pixels, int width, int height, uint8_t* yuv);

}  // namespace zarno::exports
