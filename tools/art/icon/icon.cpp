#include "art/icon/icon.h"

#include <algorithm>
#include <cmath>

#include "art/art.h"
#include "display/palette.h"
#include "platform/dac.h"

namespace zarno::art {

namespace {

// The iris of the key frame's open eye, and the side of the square cut around it: the whole
// iris, the white on both sides and the lids above and below.
constexpr int IrisX = 80, IrisY = 45, Side = 60;

// One source axis onto one output axis: for output cell i, the first source pixel it covers
// and the weight of each pixel covered.
struct Span {
    int first = 0;
    std::vector<double> weights;
};

std::vector<Span> spans(int from, int to) {
    std::vector<Span> out(static_cast<size_t>(to));
    const double scale = double(from) / to;
    for (int i = 0; i < to; ++i) {
        const double start = i * scale, end = (i + 1) * scale;
        Span& s = out[size_t(i)];
        s.first = int(std::floor(start));
        for (int p = s.first; p < from && p < end; ++p)
            s.weights.push_back((std::min(end, p + 1.0) - std::max(start, double(p))) / scale);
    }
    return out;
}

}  // namespace

std::vector<uint8_t> resampleRgb(const std::vector<uint8_t>& rgb, int width, int height, int outWidth, int outHeight) {
    const std::vector<Span> across = spans(width, outWidth), down = spans(height, outHeight);
    std::vector<uint8_t> out(size_t(outWidth) * outHeight * 3);
    for (int y = 0; y < outHeight; ++y)
        for (int x = 0; x < outWidth; ++x)
            for (int k = 0; k < 3; ++k) {
                double sum = 0;
                const Span &row = down[size_t(y)], &column = across[size_t(x)];
                for (size_t j = 0; j < row.weights.size(); ++j)
                    for (size_t i = 0; i < column.weights.size(); ++i)
                        sum += row.weights[j] * column.weights[i] *
                               rgb[(size_t(row.first + int(j)) * width + size_t(column.first + int(i))) * 3 + k];
                out[(size_t(y) * outWidth + x) * 3 + k] = uint8_t(std::clamp(std::lround(sum), 0l, 255l));
            }
    return out;
}

std::vector<uint8_t> iconPixels(int size) {
    static const Picture eye = firstAnimation().front();
    std::vector<uint8_t> indices(size_t(Side) * Side), square(indices.size() * 3);
    for (int y = 0; y < Side; ++y)
        std::copy_n(&eye.pixels[size_t(IrisY - Side / 2 + y) * eye.width + size_t(IrisX - Side / 2)], Side,
                    &indices[size_t(y) * Side]);
    platform::indexedToRgb(indices.data(), indices.size(), Palette, square.data());
    return resampleRgb(square, Side, Side, size, size);
}

}  // namespace zarno::art
