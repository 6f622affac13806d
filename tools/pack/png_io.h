// Pictures in and out as PNG files in the show's palette.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zarno::pack {

// An 8-bit indexed PNG with the palette scaled from 6 to 8 bits per component.
void writeIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels);

// Palette PNGs give their indices as they are; other colour types are mapped to the nearest
// palette entry. Throws std::runtime_error (one line) when the file is unreadable or not
// width x height.
std::vector<uint8_t> readPalettePng(const std::string& path, int width, int height);

}  // namespace zarno::pack
