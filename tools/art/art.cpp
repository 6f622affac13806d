// Placeholder pictures: plain gradients until the drawn pictures land.
#include "art/art.h"

namespace zarno::art {
namespace {

// Gives each 8 x 8 block one of five values, 40 to 160 in steps of 30, in diagonal bands. With
// seed 1 the pixel (16, 8) gets 2 + 1 + 1 = 4, so 160.
Picture gradient(int w, int h, int seed) {
    Picture p{w, h, std::vector<uint8_t>(size_t(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.pixels[size_t(y) * w + x] = uint8_t(40 + ((x / 8 + y / 8 + seed) % 5) * 30);
    return p;
}

// The frame index is the seed, so the bands move one step per frame and frame 5 repeats frame 0.
std::vector<Picture> frames(int n) {
    std::vector<Picture> v;
    for (int i = 0; i < n; ++i) v.push_back(gradient(160, 100, i));
    return v;
}

}  // namespace

Picture openingPicture() { return gradient(160, 100, 0); }
Picture scrollPicture() { return gradient(160, 200, 1); }
std::vector<Picture> firstAnimation() { return frames(17); }
Picture widePicture() { return gradient(358, 173, 2); }
std::vector<Picture> secondAnimation() { return frames(37); }
std::array<Picture, 4> versePictures() {
    return {gradient(160, 100, 3), gradient(160, 100, 4), gradient(160, 100, 5), gradient(160, 100, 6)};
}

}  // namespace zarno::art
