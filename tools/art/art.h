// The project's own default pictures for the pack, drawn by code in the palette's indices.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace zarno::art {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // row-major palette indices
};

Picture openingPicture();                // 160 x 100
Picture scrollPicture();                 // 160 x 200: rows 200-399 of the title scroll
std::vector<Picture> firstAnimation();   // 17 frames of 160 x 100, the key frame first
Picture widePicture();                   // 358 x 173
std::vector<Picture> secondAnimation();  // 37 frames of 160 x 100, the key frame first
std::array<Picture, 4> versePictures();  // 160 x 100 each

}  // namespace zarno::art
