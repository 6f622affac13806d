// The program's icon, drawn from the show's own picture: the eye of the first animation's key
// frame, cut square around its iris and resampled to each size in the show's palette.
#pragma once
#include <cstdint>
#include <vector>

namespace zarno::art {

// size x size pixels of three bytes (red, green, blue), rows top to bottom.
std::vector<uint8_t> iconPixels(int size);

// An RGB image scaled to outWidth x outHeight, each output pixel the mean of the source area
// it covers (partly covered source pixels count by the part covered).
std::vector<uint8_t> resampleRgb(const std::vector<uint8_t>& rgb, int width, int height, int outWidth, int outHeight);

}  // namespace zarno::art
