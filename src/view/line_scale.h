// One line of pixels (0x00RRGGBB) widened: each pixel of the wider line is a mix of a pixel of
// the narrow one and its right-hand neighbour, in 64ths, the same bytes on every processor.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zarno::view {

inline constexpr int MixOne = 64;

struct Column {
    int16_t left;  // the source pixel on the left
    uint8_t mix;   // how much of its right-hand neighbour, 0 to 64
};

// A byte of the mix: (left * (64 - mix) + right * mix + 32) / 64, rounded down.
inline uint32_t mixPixels(uint32_t left, uint32_t right, uint32_t mix) {
    constexpr uint32_t RedBlue = 0x00FF00FF, Green = 0x0000FF00;
    const uint32_t keep = MixOne - mix;
    const uint32_t rb = (((left & RedBlue) * keep + (right & RedBlue) * mix + 0x00200020) >> 6) & RedBlue;
    const uint32_t g = (((left & Green) * keep + (right & Green) * mix + 0x00002000) >> 6) & Green;
    return rb | g;
}

class LineScaler {
public:
    // The source line is read this many pixels past its end: the caller's lines are that long.
    static constexpr int Padding = 4;

    // columns: one a pixel of the wide line; every left lies in 0 .. sourceWidth - 1.
    void layOut(std::vector<Column> columns);
    int width() const { return int(columns_.size()); }

    // in: the narrow line and its padding; out: width() pixels. The vector lanes are used
    // where the processor has them and the layout suits them, unless told not to.
    void scale(const uint32_t* in, uint32_t* out, bool lanes = true) const;

    // Eight pixels of the wide line in two lanes of four, each lane mixing from the four source
    // pixels at its base: which bytes are mixed, and their weights (64 - mix, mix).
    struct Octet {
        int32_t base[2];
        uint8_t pick[2][32];   // the bytes (left, right) of pixels 0-1 and 2-3 of each lane
        int8_t weight[2][32];  // and their weights
    };

private:
    std::vector<Column> columns_;
    std::vector<Octet> octets_;  // empty when the layout does not suit the lanes
};

// The lanes, where the processor has them (AVX2, or WebAssembly SIMD in the page's program that
// has it): octets.size() * 8 pixels of out.
bool lineLanesAvailable();
void scaleLineLanes(const LineScaler::Octet* octets, size_t count, const uint32_t* in, uint32_t* out);

}  // namespace zarno::view
