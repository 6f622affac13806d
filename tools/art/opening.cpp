// The first picture of the film: a full moon behind bare winter trees over a field of snow.
#include <algorithm>
#include <cmath>

#include "art/draw.h"
#include "art/trees.h"

namespace zarno::art {
namespace {

constexpr double MoonX = 110, MoonY = 25, MoonR = 10.5;

double horizon(int x) { return 73 + 2.5 * std::sin(x * 0.035 + 1.0) + 1.2 * std::sin(x * 0.13); }

// grain: 0 gives clean bands, 1000 a full dither between them.
Picture draw(int grain) {
    Canvas c(160, 100);
    double g = grain / 1000.0;
    c.each([&](int x, int y, int) {
        double hz = horizon(x);
        double v;
        if (y < hz) {
            double t = y / hz;
            v = 42 + 58 * std::pow(t, 1.4);
            double d = std::hypot(x + 0.5 - MoonX, (y + 0.5 - MoonY) * 1.05);
            v += 48 * std::exp(-std::max(0.0, d - MoonR) / 11.0);
            // thin drifting clouds, lit where the moon is near
            double cl = fbm(x / 34.0, y / 5.5, 4, 11);
            if (cl > 0.52) v += (cl - 0.52) * (90 + 260 * std::exp(-d / 25.0));
            // a few stars high up
            if (y < 45 && d > 30 && hash3(uint32_t(x), uint32_t(y), 5) % 1000 < 5)
                v = 120 + hash3(uint32_t(x), uint32_t(y), 6) % 70;
        } else {
            // moonlit snow, brighter toward the viewer, with soft drifts
            double depth = (y - hz) / (100 - hz);
            double drift = fbm(x / 22.0, y / 3.0, 3, 21);
            v = 104 + 26 * depth + 30 * (drift - 0.5);
            double d = std::hypot(x - MoonX, (y - hz) * 3.0);
            v += 14 * std::exp(-d / 40.0);
        }
        double step = 6;
        double dither = g * (hashUnit(uint32_t(x), uint32_t(y), 1) - 0.5) * step * 1.6;
        return int(std::floor((tone(v) + dither) / step) * step);
    });
    // the moon, with its grey seas
    fillEllipse(c, MoonX, MoonY, MoonR, MoonR, [&](int x, int y, int) {
        double sea = fbm(x / 5.0, y / 5.0, 3, 31);
        double dx = (x + 0.5 - MoonX) / MoonR, dy = (y + 0.5 - MoonY) / MoonR;
        double limb = std::sqrt(std::max(0.0, 1 - dx * dx - dy * dy));
        double v = 180 + 30 * limb - (sea > 0.55 ? (sea - 0.55) * 160 : 0);
        return int(tone(v)) / 6 * 6;
    });
    // a dark line of distant woods along the horizon
    for (int x = 0; x < 160; ++x) {
        double top = horizon(x) - 1.5 - 3.5 * fbm(x / 6.0, 0.5, 3, 41);
        if (hash3(uint32_t(x), 0, 42) % 7 == 0) top -= 2 + hash3(uint32_t(x), 1, 42) % 4;
        for (int y = int(top); y <= int(horizon(x)) + 1; ++y) c.set(x, y, 0);
    }
    // long moon shadows of the trees, reaching toward the viewer
    auto shadow = [](int, int, int old) { return std::max(44, old - 48); };
    stroke(c, 33, 99, 4, 100, 3, 5, shadow);
    stroke(c, 128, 83, 96, 100, 1.5, 3.5, shadow);
    stroke(c, 150, 79, 135, 88, 0.8, 1.5, shadow);
    // the trees
    TreeShape big;
    big.depth = 7;
    big.angleSpread = 0.42;
    big.lengthScale = 0.74;
    Rng rng(2024);
    growTree(c, rng, 34, 101, -0.05, 30, 3.6, big, flat(0));
    TreeShape mid = big;
    mid.depth = 6;
    mid.angleSpread = 0.5;
    growTree(c, rng, 128, 84, 0.08, 19, 1.9, mid, flat(0));
    TreeShape small = big;
    small.depth = 4;
    growTree(c, rng, 150, 79, -0.1, 8, 1.0, small, flat(0));
    // grain in the snow
    c.each([&](int x, int y, int v) {
        if (v > 140 && y > horizon(x) + 2 && hashUnit(uint32_t(x), uint32_t(y), 7) < g * 0.25)
            return v + int(hash3(uint32_t(x), uint32_t(y), 8) % 44) - 12;
        return v;
    });
    return finish(c);
}

}  // namespace

Picture openingPicture() { return fitToPack(OpeningPicture, 86, 0, 1000, draw); }

}  // namespace zarno::art
