#include "view/crt_look.h"

#include "view/vector_clones.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zarno::view {

namespace {

constexpr int PictureWidth = 320;
constexpr int PictureLines = 200;
constexpr int ScanLines = 2 * PictureLines;
constexpr int LinearOne = 16384;  // full light in the look's linear sums
constexpr int Shifts[3] = {16, 8, 0};

double decoded(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double encoded(double light) { return light <= 0.0031308 ? 12.92 * light : 1.055 * std::pow(light, 1 / 2.4) - 0.055; }

// Linear light, 0 to LinearOne, back to the screen's 8-bit values; more light than full is full.
const std::array<uint8_t, LinearOne + 1>& encoding() {
    static const auto table = [] {
        std::array<uint8_t, LinearOne + 1> t{};
        for (int i = 0; i <= LinearOne; ++i) t[size_t(i)] = uint8_t(std::lround(255 * encoded(double(i) / LinearOne)));
        return t;
    }();
    return table;
}

// The grille takes light from two colours of every three columns; the rest is made brighter
// by as much as that takes on average, so the picture keeps its light.
double grilleGain(double grille) { return 3.0 / (1.0 + 2.0 * (1.0 - grille)); }

}  // namespace

bool crtFits(int pictureHeight) { return pictureHeight >= CrtMinLinesPerPictureLine * PictureLines; }

void CrtLook::layOut(int width, int height, const CrtSettings& settings) {
    width_ = width;
    height_ = height;
    settings_ = settings;
    const double softness = std::max(settings.softness, 0.01);
    std::vector<Column> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        // Source pixel i has its centre at i; its edges are softened over `softness` of a pixel.
        const double u = (x + 0.5) * PictureWidth / width - 0.5;
        const int left = int(std::floor(u));
        const double t = u - left;
        const double edge = std::clamp((t - 0.5) / softness + 0.5, 0.0, 1.0);
        if (left < 0)
            columns[size_t(x)] = {0, 0};
        else if (left >= PictureWidth - 1)
            columns[size_t(x)] = {PictureWidth - 1, 0};
        else
            columns[size_t(x)] = {int16_t(left), uint8_t(std::lround(edge * MixOne))};
    }
    widen_.layOut(std::move(columns));
    layOutRows();
    layOutGrille();
    glow_.assign(settings.glow > 0 ? size_t(PictureWidth) * PictureLines * 3 : 0, 0);
    line_.assign(PictureWidth + LineScaler::Padding, 0);
}

// Each screen row takes light from its two nearest scan lines. A beam's profile across the
// rows is a bell whose width grows with the value; each scan line's profile is scaled, value
// by value, so that its rows together get the light of height / 400 rows of the picture's.
void CrtLook::layOutRows() {
    const CrtSettings& s = settings_;
    std::array<double, 256> width{}, light{};
    for (int v = 0; v < 256; ++v) {
        width[size_t(v)] = s.darkBeam + (s.brightBeam - s.darkBeam) * v / 255.0;
        light[size_t(v)] = decoded(v);
    }
    const auto bell = [&](double distance, int v) {
        const double d = distance / width[size_t(v)];
        return std::exp(-0.5 * d * d);
    };
    struct Near {
        int scanLine;  // -1: none
        double distance;
    };
    std::vector<std::array<Near, 2>> near(static_cast<size_t>(height_));
    std::vector<std::array<double, 256>> sums(ScanLines, std::array<double, 256>{});
    for (int y = 0; y < height_; ++y) {
        const double at = (y + 0.5) * ScanLines / height_;  // scan line j spans [j, j + 1)
        const int upper = int(std::floor(at - 0.5));
        const double d = at - (upper + 0.5);
        near[size_t(y)] = {Near{upper >= 0 ? upper : -1, d}, Near{upper + 1 < ScanLines ? upper + 1 : -1, 1.0 - d}};
        for (const Near& n : near[size_t(y)])
            if (n.scanLine >= 0)
                for (int v = 0; v < 256; ++v) sums[size_t(n.scanLine)][size_t(v)] += bell(n.distance, v);
    }
    const double share = double(height_) / ScanLines * (1.0 - s.glow) * LinearOne;
    rows_.resize(size_t(height_));
    for (int y = 0; y < height_; ++y) {
        Row& row = rows_[size_t(y)];
        const auto lights = [&](const Near& n, int& line, std::vector<uint16_t>& out) {
            out.assign(256, 0);
            line = n.scanLine >= 0 ? n.scanLine / 2 : 0;
            if (n.scanLine < 0) return;
            for (int v = 1; v < 256; ++v) {
                const double sum = sums[size_t(n.scanLine)][size_t(v)];
                const double l = light[size_t(v)] * bell(n.distance, v) / sum * share;
                out[size_t(v)] = uint16_t(std::min(std::lround(l), 65535L));
            }
        };
        lights(near[size_t(y)][0], row.lineA, row.lightA);
        lights(near[size_t(y)][1], row.lineB, row.lightB);
        row.glowLine = std::clamp(int((y + 0.5) * PictureLines / height_), 0, PictureLines - 1);
    }
}

// An aperture grille: red, green and blue stripes in turn, one screen column each, each letting
// less of the other two colours through and more of its own, so the picture keeps its light. The
// factors are for the screen's values, whose light goes as their 2.2th power.
void CrtLook::layOutGrille() {
    grille_.clear();
    if (settings_.grille <= 0) return;
    const double gain = grilleGain(settings_.grille);
    const auto factor = [](double light) { return uint16_t(std::lround(128 * std::pow(light, 1 / 2.2))); };
    const uint16_t own = factor(gain), other = factor(gain * (1.0 - std::min(settings_.grille, 1.0)));
    grille_.assign(size_t(width_) * 4, 0);
    for (int x = 0; x < width_; ++x)
        for (int c = 0; c < 3; ++c)  // byte c of a pixel is blue, green, red; the stripes run red, green, blue
            grille_[size_t(4 * x + c)] = 2 - c == x % 3 ? own : other;
}

// The glow: the picture in linear light blurred by 1 4 6 4 1 across and 1 2 1 down.
void CrtLook::blurForGlow(const uint32_t* picture) {
    static thread_local std::vector<uint32_t> across;
    across.resize(size_t(PictureWidth) * PictureLines * 3);
    std::array<uint32_t, 256> linear{};
    for (int v = 0; v < 256; ++v) linear[size_t(v)] = uint32_t(std::lround(decoded(v) * LinearOne));
    constexpr int Taps[5] = {1, 4, 6, 4, 1};
    for (int y = 0; y < PictureLines; ++y) {
        const uint32_t* in = picture + y * PictureWidth;
        for (int x = 0; x < PictureWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                uint32_t sum = 0;
                for (int k = 0; k < 5; ++k)
                    sum +=
                        linear[(in[std::clamp(x + k - 2, 0, PictureWidth - 1)] >> Shifts[c]) & 255] * uint32_t(Taps[k]);
                across[size_t((y * PictureWidth + x) * 3 + c)] = sum;
            }
    }
    const double weight = settings_.glow / 64;
    const auto scaled = uint32_t(std::lround(weight * 65536));
    for (int y = 0; y < PictureLines; ++y) {
        const size_t up = size_t(std::max(y - 1, 0) * PictureWidth * 3);
        const size_t here = size_t(y * PictureWidth * 3);
        const size_t down = size_t(std::min(y + 1, PictureLines - 1) * PictureWidth * 3);
        for (size_t i = 0; i < size_t(PictureWidth) * 3; ++i) {
            const uint64_t sum = uint64_t(across[up + i]) + 2 * across[here + i] + across[down + i];
            glow_[here + i] = uint16_t(std::min<uint64_t>((sum * scaled) >> 16, 65535));
        }
    }
}

// A screen row at the picture's width: the light of both scan lines and the glow, added in
// linear light, then encoded.
void CrtLook::lightRow(const uint32_t* picture, const Row& row, uint32_t* line) const {
    const auto& encode = encoding();
    const uint32_t* a = picture + row.lineA * PictureWidth;
    const uint32_t* b = picture + row.lineB * PictureWidth;
    const uint16_t* glow = glow_.empty() ? nullptr : glow_.data() + size_t(row.glowLine) * PictureWidth * 3;
    for (int x = 0; x < PictureWidth; ++x) {
        uint32_t pixel = 0;
        for (int c = 0; c < 3; ++c) {
            uint32_t sum = uint32_t(row.lightA[(a[x] >> Shifts[c]) & 255]) + row.lightB[(b[x] >> Shifts[c]) & 255];
            if (glow) sum += glow[3 * x + c];
            pixel |= uint32_t(encode[std::min<uint32_t>(sum, LinearOne)]) << Shifts[c];
        }
        line[x] = pixel;
    }
    std::fill(line + PictureWidth, line + PictureWidth + LineScaler::Padding, line[PictureWidth - 1]);
}

namespace {

// Each byte of a row times its factor of the grille.
ZARNO_VECTOR_CLONES void applyGrille(uint8_t* __restrict bytes, const uint16_t* __restrict factors, size_t count) {
    // 255 times a factor below two still fits in 16 bits.
    for (size_t i = 0; i < count; ++i) {
        const auto v = uint16_t(uint16_t(uint16_t(bytes[i]) * factors[i] + 64) >> 7);
        bytes[i] = uint8_t(std::min<uint16_t>(v, 255));
    }
}

}  // namespace

void CrtLook::draw(const uint32_t* picture, uint32_t* out, int width, int height, int pitchPixels,
                   const CrtSettings& settings) {
    if (width <= 0 || height <= 0) return;
    if (width != width_ || height != height_ || !(settings == settings_)) layOut(width, height, settings);
    if (!glow_.empty()) blurForGlow(picture);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = out + size_t(y) * size_t(pitchPixels);
        lightRow(picture, rows_[size_t(y)], line_.data());
        widen_.scale(line_.data(), row);
        if (!grille_.empty()) applyGrille(reinterpret_cast<uint8_t*>(row), grille_.data(), grille_.size());
    }
}

}  // namespace zarno::view
