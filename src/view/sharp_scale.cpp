/*
 * Scales the picture in two passes: every picture line is first brought to the screen's width,
 * then those lines are mixed into screen rows. The weights for both come from coverage and are
 * kept until the size changes, so repeated draws at one size only move pixels. The widened lines
 * live in the object between the passes, so widenLines has to run before drawRow, and one scaler
 * cannot serve two draws at once.
 */
#include "view/sharp_scale.h"

#include "view/vector_clones.h"

#include <algorithm>
#include <cstring>

namespace zarno::view {

namespace {

constexpr int PictureWidth = 320;
constexpr int PictureLines = 200;
constexpr uint32_t RedBlue = 0x00FF00FF;
constexpr uint32_t Green = 0x0000FF00;

// Pixels mixed by weights in 1/256ths that sum to 256.
uint32_t blend(const uint32_t* pixels, size_t stride, const std::vector<uint16_t>& weights) {
    // The starting values are one half in each channel, for rounding. A channel's sum is at most
    // 255 * 256 + 128 = 65,408, below 65,536, so blue never carries into red.
    uint32_t rb = 0x00800080, g = 0x00008000;
    for (size_t i = 0; i < weights.size(); ++i) {
        const uint32_t p = pixels[i * stride];
        rb += (p & RedBlue) * weights[i];
        g += (p & Green) * weights[i];
    }
    return ((rb >> 8) & RedBlue) | ((g >> 8) & Green);
}

// Two rows mixed byte by byte, so that the loop runs in vector lanes: 256 - mix of a, mix of b.
ZARNO_VECTOR_CLONES void mixRows(const uint8_t* __restrict a, const uint8_t* __restrict b, uint8_t* __restrict out,
                                 size_t count, uint16_t mix) {
    const auto keep = uint16_t(256 - mix);
    for (size_t i = 0; i < count; ++i) out[i] = uint8_t((a[i] * keep + b[i] * mix + 128) >> 8);
}

}  // namespace

// Screen pixel i covers [i, i + 1) * source / screen of the source.
std::vector<Cover> coverage(int source, int screen) {
    constexpr int64_t Unit = 1 << 16;  // positions in 1/65,536ths of a source pixel
    std::vector<Cover> out(size_t(std::max(screen, 0)));
    // Multiplied before dividing, which needs 64 bits. The end of the last screen pixel comes out
    // at exactly source * Unit, so no cover runs past the source.
    const auto at = [&](int64_t i) { return i * int64_t(source) * Unit / screen; };
    for (int i = 0; i < screen; ++i) {
        const int64_t begin = at(i), end = at(i + 1);
        Cover& c = out[size_t(i)];
        c.first = int(begin / Unit);
        // The end is exclusive: at twice the size, screen pixel 1 ends at 65,536 and must not take
        // in source pixel 1.
        const int last = int((end - 1) / Unit);
        // Each source pixel's share rounded where it ends, so that the shares sum to 256.
        const auto rounded = [&](int64_t position) {
            return ((position - begin) * 256 + (end - begin) / 2) / (end - begin);
        };
        for (int p = c.first; p <= last; ++p)
            c.weights.push_back(uint16_t(rounded(std::min(end, (p + 1) * Unit)) - rounded(std::max(begin, p * Unit))));
    }
    return out;
}

void SharpScaler::layOut(int width, int height) {
    width_ = width;
    height_ = height;
    columns_ = coverage(PictureWidth, width);
    rows_ = coverage(PictureLines, height);
    // Judged by the covers, not the width: at 300 columns, fewer than the picture has, each still
    // spans at most two pixels.
    widens_ = std::all_of(columns_.begin(), columns_.end(), [](const Cover& c) { return c.weights.size() <= 2; });
    if (widens_) {
        std::vector<Column> columns(columns_.size());
        for (size_t x = 0; x < columns.size(); ++x) {
            const Cover& c = columns_[x];
            // The two weights sum to 256, so the right one alone fixes the mix.
            const int right = c.weights.size() == 2 ? c.weights[1] : 0;
            columns[x] = {int16_t(c.first), uint8_t((right * MixOne + 128) / 256)};
        }
        widen_.layOut(std::move(columns));
    }
    source_.assign(PictureWidth + LineScaler::Padding, 0);
    lines_.assign(size_t(width) * PictureLines, 0);
}

void SharpScaler::widenLines(const uint32_t* picture) {
    for (int line = 0; line < PictureLines; ++line) {
        const uint32_t* in = picture + line * PictureWidth;
        uint32_t* out = lines_.data() + size_t(line) * size_t(width_);
        if (widens_) {
            std::copy_n(in, PictureWidth, source_.data());
            // The padding repeats the last pixel, so reads beyond the line's end find the edge
            // colour.
            std::fill(source_.begin() + PictureWidth, source_.end(), in[PictureWidth - 1]);
            widen_.scale(source_.data(), out);
        } else {
            for (int x = 0; x < width_; ++x) {
                const Cover& c = columns_[size_t(x)];
                out[x] = blend(in + c.first, 1, c.weights);
            }
        }
    }
}

void SharpScaler::drawRow(int y, uint32_t* out) const {
    const Cover& r = rows_[size_t(y)];
    const uint32_t* first = lines_.data() + size_t(r.first) * size_t(width_);
    const size_t w = size_t(width_);
    if (r.weights.size() == 1) {
        std::memcpy(out, first, w * 4);
        return;
    }
    if (r.weights.size() == 2) {
        const auto* a = reinterpret_cast<const uint8_t*>(first);
        // The widened lines are packed without gaps, so the next line begins w * 4 bytes on.
        mixRows(a, a + w * 4, reinterpret_cast<uint8_t*>(out), w * 4, r.weights[1]);
        return;
    }
    // Three or more lines meet only at heights below 200. The stride w steps down one column.
    for (size_t x = 0; x < w; ++x) out[x] = blend(first + x, w, r.weights);
}

void SharpScaler::draw(const uint32_t* picture, uint32_t* out, int width, int height, int pitchPixels) {
    // Must precede layOut, as coverage divides by the size and the buffers are sized from it.
    if (width <= 0 || height <= 0) return;
    if (width != width_ || height != height_) layOut(width, height);
    widenLines(picture);
    for (int y = 0; y < height; ++y) drawRow(y, out + size_t(y) * size_t(pitchPixels));
}

}  // namespace zarno::view
