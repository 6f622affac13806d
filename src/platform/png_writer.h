// PNG files of the picture: indexed frames in the DAC's colours, and RGB images.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace zarno::platform {

// The 768 6-bit DAC components as 8-bit ones: (v << 2) | (v >> 4).
std::array<uint8_t, 768> dacTo8Bit(const uint8_t* dac768);

// One index per pixel, rows of width bytes; the palette is the DAC (6-bit components).
bool writeIndexedPng(const std::string& path, const uint8_t* indices, int width, int height,
                     const uint8_t* dac768, std::string& error);

// Three bytes (red, green, blue) per pixel, rows of 3 * width bytes.
bool writeRgbPng(const std::string& path, const uint8_t* rgb, int width, int height, std::string& error);

}  // namespace zarno::platform
