// Pictures read from PNG files into the show's palette (they are written by export/png_writer.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zarno::pack {

// Palette PNGs give their indices as they are; other colour types are mapped to the nearest
// palette entry. Throws std::runtime_error (one line) when the file is unreadable or not
// width x height.
std::vector<uint8_t> readPalettePng(const std::string& path, int width, int height);

}  // namespace zarno::pack
