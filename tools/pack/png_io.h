// Pictures read from PNG files into the show's palette (they are written by export/png_writer.h).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zarno::pack {

// The show's palette entry as 8-bit components.
std::array<uint8_t, 3> showColour(uint8_t index);

// A picture as a PNG file gave it.
struct SourcePicture {
    std::vector<uint8_t> indices;  // the show's palette entry for each pixel
    std::vector<uint8_t> rgb;      // the colour the file gave each pixel, three bytes each
};

// Any PNG colour type: palette pictures through their own palette (an entry that is the show's
// own colour at the same index keeps that index), greyscale, 16-bit and alpha pictures as
// their 8-bit colours with the alpha dropped; every colour then takes the nearest entry of the
// show's palette. Throws std::runtime_error (one line naming the file) when the file is not a
// regular file, not a readable PNG, or not width x height.
SourcePicture readPalettePng(const std::string& path, int width, int height);
// The same for the bytes of a PNG file; name stands for it in messages.
SourcePicture decodePalettePng(const std::vector<uint8_t>& file, int width, int height, const std::string& name);

}  // namespace zarno::pack
