// Reads PNG files back for the tests, through libpng's own reader.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zarno::test {

struct ReadPng {
    bool ok = false;
    int width = 0;
    int height = 0;
    int colourType = -1;
    int bitDepth = 0;
    std::vector<uint8_t> palette;  // three bytes per entry, empty unless indexed
    std::vector<uint8_t> pixels;   // rows as stored: one index or three RGB bytes per pixel
    // The pHYs chunk's pixels a unit across and down, and its unit; 0 and -1 without one.
    uint32_t pixelsAcross = 0, pixelsDown = 0;
    int unit = -1;
};

ReadPng readPng(const std::string& path);

}  // namespace zarno::test
