// PNG files: indexed pictures in a 6-bit palette, and RGB images, each written whole or not at all.
#pragma once
#include <cstdint>
#include <string>

namespace zarno::exports {

// Square pixels, or the VGA's pixels of the 320x200 mode, 5/6 as wide as tall, which the file
// then says (pHYs), so that viewers that read it show the picture at 4:3.
enum class PixelShape { Square, Vga };

// One index per pixel, rows of width bytes; the palette's 768 components are 6-bit (the DAC's).
bool writeIndexedPng(const std::string& path, const uint8_t* indices, int width, int height, const uint8_t* palette768,
                     std::string& error, PixelShape shape = PixelShape::Square);

// The same picture written whole beside path under a temporary name, which is handed over: the
// caller renames it over path, or removes it.
bool stageIndexedPng(const std::string& path, const uint8_t* indices, int width, int height, const uint8_t* palette768,
                     std::string& temporary, std::string& error, PixelShape shape = PixelShape::Square);

// Three bytes (red, green, blue) per pixel, rows of 3 * width bytes.
bool writeRgbPng(const std::string& path, const uint8_t* rgb, int width, int height, std::string& error);
bool stageRgbPng(const std::string& path, const uint8_t* rgb, int width, int height, std::string& temporary,
                 std::string& error);

}  // namespace zarno::exports
