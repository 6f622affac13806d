// The picture enlarged with even pixels: each screen pixel takes the picture's pixels it covers,
// in proportion to how much of it each covers. Where the scale is whole, every pixel is a plain
// copy; where it is not, a picture line or column is never a whole screen line larger than
// another, and the screen lines across the edges between them are mixed, not dropped.
#pragma once
#include <cstdint>
#include <vector>

#include "view/line_scale.h"

namespace zarno::view {

// How much of each source pixel a screen pixel covers, in 1/256ths, summing to 256.
struct Cover {
    int first;                      // the first source pixel covered
    std::vector<uint16_t> weights;  // of it and the ones after it
};
std::vector<Cover> coverage(int source, int screen);

class SharpScaler {
public:
    // picture: 320x200 pixels 0x00RRGGBB. out: width x height pixels, rows pitchPixels apart;
    // nothing outside those pixels is written.
    void draw(const uint32_t* picture, uint32_t* out, int width, int height, int pitchPixels);

private:
    void layOut(int width, int height);
    void widenLines(const uint32_t* picture);
    void drawRow(int y, uint32_t* out) const;

    int width_ = 0, height_ = 0;
    bool widens_ = false;  // every column covers at most two source pixels
    LineScaler widen_;
    std::vector<Cover> columns_, rows_;
    std::vector<uint32_t> source_;  // one source line with the scaler's padding
    std::vector<uint32_t> lines_;   // the 200 lines at the screen's width
};

}  // namespace zarno::view
