#include "view/crt_look.h"

#include <algorithm>
#include <cmath>

namespace zarno::view {

namespace {

constexpr int PictureWidth = 320;
constexpr int PictureLines = 200;
constexpr int ScanLines = 2 * PictureLines;

constexpr double BeamWidth = 0.22;   // the beam's standard deviation, in scan lines
constexpr double Softness = 0.5;     // a pixel's edge spreads over this much of a pixel
constexpr double SharpLight = 0.88;  // the scan lines' light, of the picture's, on average
constexpr double GlowLight = 0.12;   // the glow's share
constexpr int WeightOne = 128;
constexpr int WeightLimit = 256;  // 255 * 256 and the rounding still fit in 16 bits

constexpr uint32_t RedBlue = 0x00FF00FF;
constexpr uint32_t Green = 0x0000FF00;

// a and b mixed, mix/256 of b; red and blue travel together, each in its own 16 bits.
uint32_t lerp(uint32_t a, uint32_t b, uint32_t mix) {
    const uint32_t keep = 256 - mix;
    const uint32_t rb = (((a & RedBlue) * keep + (b & RedBlue) * mix) >> 8) & RedBlue;
    const uint32_t g = (((a & Green) * keep + (b & Green) * mix) >> 8) & Green;
    return rb | g;
}

double beam(double distance) { return std::exp(-0.5 * (distance / BeamWidth) * (distance / BeamWidth)); }

uint16_t weight(double w) { return static_cast<uint16_t>(std::lround(w * WeightOne)); }

}  // namespace

bool crtFits(int pictureHeight) { return pictureHeight >= CrtMinLinesPerPictureLine * PictureLines; }

void CrtLook::layOut(int width, int height) {
    width_ = width;
    height_ = height;
    sharpColumns_.resize(size_t(width));
    softColumns_.resize(size_t(width));
    for (int x = 0; x < width; ++x) {
        // Source pixel i has its centre at i.
        const double u = (x + 0.5) * PictureWidth / width - 0.5;
        const double left = std::floor(u);
        const double t = u - left;
        const double edge = std::clamp((t - 0.5) / Softness + 0.5, 0.0, 1.0);
        sharpColumns_[size_t(x)] = {int16_t(left), uint16_t(std::lround(edge * 256))};
        softColumns_[size_t(x)] = {int16_t(left), uint16_t(std::lround(t * 256))};
    }

    // Each screen row takes light from its two nearest scan lines.
    struct Raw {
        int lineA, lineB;
        double a, b;
        int glowLine;
    };
    std::vector<Raw> raw(static_cast<size_t>(height));
    std::vector<double> lineLight(PictureLines, 0.0);
    for (int y = 0; y < height; ++y) {
        const double s = (y + 0.5) * ScanLines / height;  // scan line j spans [j, j + 1)
        const int upper = int(std::floor(s - 0.5));
        const double d = s - (upper + 0.5);
        Raw r{-1, -1, 0.0, 0.0, std::clamp(int(s) / 2, 0, PictureLines - 1)};
        if (upper >= 0) r.lineA = upper / 2, r.a = beam(d);
        if (upper + 1 < ScanLines) r.lineB = (upper + 1) / 2, r.b = beam(1.0 - d);
        if (r.lineA == r.lineB) r.a += r.b, r.lineB = -1, r.b = 0.0;
        if (r.lineA < 0) std::swap(r.lineA, r.lineB), std::swap(r.a, r.b);
        if (r.lineA >= 0) lineLight[size_t(r.lineA)] += r.a;
        if (r.lineB >= 0) lineLight[size_t(r.lineB)] += r.b;
        raw[size_t(y)] = r;
    }
    // Every picture line gets the same light whatever the rows' phase against the scan lines.
    const double target = SharpLight * height / PictureLines;
    rows_.resize(size_t(height));
    const uint16_t glow = weight(GlowLight);
    for (int y = 0; y < height; ++y) {
        const Raw& r = raw[size_t(y)];
        const auto scaled = [&](int line, double w) {
            return line < 0 || lineLight[size_t(line)] <= 0.0 ? uint16_t(0)
                                                              : weight(w * target / lineLight[size_t(line)]);
        };
        uint16_t a = scaled(r.lineA, r.a), b = scaled(r.lineB, r.b);
        const int room = WeightLimit - glow;
        if (a + b > room) {
            const double cut = double(room) / (a + b);
            a = uint16_t(a * cut);
            b = uint16_t(b * cut);
        }
        rows_[size_t(y)] = {int16_t(r.lineA), int16_t(r.lineB), a, b, glow, int16_t(r.glowLine)};
    }
    sharp_.assign(size_t(width) * PictureLines, 0);
    glow_.assign(size_t(width) * PictureLines, 0);
    blank_.assign(size_t(width), 0);
    glowSource_.assign(size_t(PictureWidth) * PictureLines, 0);
}

void CrtLook::scaleLines(const uint32_t* source, const std::vector<Column>& columns,
                         std::vector<uint32_t>& lines) const {
    for (int line = 0; line < PictureLines; ++line) {
        const uint32_t* in = source + line * PictureWidth;
        uint32_t* out = lines.data() + size_t(line) * size_t(width_);
        for (int x = 0; x < width_; ++x) {
            const Column c = columns[size_t(x)];
            const uint32_t a = in[std::max<int>(c.left, 0)];
            const uint32_t b = in[std::min<int>(c.left + 1, PictureWidth - 1)];
            out[x] = c.mix == 0 ? a & 0xFFFFFF : c.mix == 256 ? b & 0xFFFFFF : lerp(a, b, c.mix);
        }
    }
}

// The glow: the picture blurred by 1 4 6 4 1 across and 1 2 1 down (64 in all).
void CrtLook::blurForGlow(const uint32_t* picture) {
    static thread_local std::vector<uint32_t> acrossRb, acrossG;
    acrossRb.resize(size_t(PictureWidth) * PictureLines);
    acrossG.resize(size_t(PictureWidth) * PictureLines);
    constexpr int Taps[5] = {1, 4, 6, 4, 1};
    for (int y = 0; y < PictureLines; ++y) {
        const uint32_t* in = picture + y * PictureWidth;
        for (int x = 0; x < PictureWidth; ++x) {
            uint32_t rb = 0, g = 0;
            for (int k = 0; k < 5; ++k) {
                const uint32_t p = in[std::clamp(x + k - 2, 0, PictureWidth - 1)];
                rb += (p & RedBlue) * uint32_t(Taps[k]);
                g += (p & Green) * uint32_t(Taps[k]);
            }
            acrossRb[size_t(y * PictureWidth + x)] = rb;
            acrossG[size_t(y * PictureWidth + x)] = g;
        }
    }
    for (int y = 0; y < PictureLines; ++y) {
        const size_t up = size_t(std::max(y - 1, 0) * PictureWidth);
        const size_t here = size_t(y * PictureWidth);
        const size_t down = size_t(std::min(y + 1, PictureLines - 1) * PictureWidth);
        for (size_t x = 0; x < size_t(PictureWidth); ++x) {
            // Each channel's sum reaches 255 * 64, within its 16 bits.
            const uint32_t rb = acrossRb[up + x] + 2 * acrossRb[here + x] + acrossRb[down + x];
            const uint32_t g = acrossG[up + x] + 2 * acrossG[here + x] + acrossG[down + x];
            glowSource_[here + x] = ((rb >> 6) & RedBlue) | ((g >> 6) & Green);
        }
    }
}

void CrtLook::draw(const uint32_t* picture, uint32_t* out, int width, int height, int pitchPixels) {
    if (width <= 0 || height <= 0) return;
    if (width != width_ || height != height_) layOut(width, height);
    scaleLines(picture, sharpColumns_, sharp_);
    blurForGlow(picture);
    scaleLines(glowSource_.data(), softColumns_, glow_);

    const size_t bytes = size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
        const Row& r = rows_[size_t(y)];
        const auto line = [&](const std::vector<uint32_t>& lines, int index) {
            return reinterpret_cast<const uint8_t*>(index < 0 ? blank_.data()
                                                              : lines.data() + size_t(index) * size_t(width));
        };
        const uint8_t* a = line(sharp_, r.lineA);
        const uint8_t* b = line(sharp_, r.lineB);
        const uint8_t* g = line(glow_, r.glowLine);
        const uint16_t wa = r.weightA, wb = r.weightB, wg = r.weightGlow;
        auto* o = reinterpret_cast<uint8_t*>(out + size_t(y) * size_t(pitchPixels));
        for (size_t i = 0; i < bytes; ++i) {
            const uint16_t v = uint16_t(a[i] * wa + b[i] * wb + g[i] * wg + WeightOne / 2) >> 7;
            o[i] = uint8_t(v > 255 ? 255 : v);
        }
    }
}

}  // namespace zarno::view
