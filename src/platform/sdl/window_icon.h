// The program's icon on the window's frame and in the window list, made at build time from the
// same drawing as the icons installed beside the desktop entry.
#pragma once
#include <cstdint>

namespace zarno::platform {

extern const int WindowIconSide;
extern const uint8_t WindowIconRgb[];  // WindowIconSide x WindowIconSide pixels: red, green, blue

}  // namespace zarno::platform
