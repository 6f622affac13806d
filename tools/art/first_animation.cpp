// The first animation: a large eye in the dark. It stares, closes, stays shut while a tear wells
// up, opens again glancing aside as the tear rolls down the cheek, and looks back with its pupil
// slowly widening.
#include <algorithm>
#include <cmath>

#include "art/draw.h"

namespace zarno::art {
namespace {

constexpr double Cx = 80, Cy = 50, HalfW = 58;

struct Pose {
    double open;  // 1 wide open, 0 shut
    double lookX, lookY;
    double pupil;  // radius
    double tear;   // < 0: no tear; 0 welling at the inner corner; then rolling down (0..1)
};

const Pose Poses[17] = {
    {1.00, 0, 0, 6.5, -1},     {0.76, 0, 1.5, 6.5, -1},   {0.50, 0, 3, 6.5, -1},   {0.22, 0, 3, 6.5, -1},
    {0.00, 0, 3, 6.5, -1},     {0.00, 0, 3, 6.5, 0.0},    {0.32, -9, 4, 6, 0.08},  {0.66, -12, 3, 6, 0.16},
    {0.90, -14, 2, 5.5, 0.25}, {1.00, -13, 1, 5.5, 0.35}, {1.00, -10, 0, 6, 0.45}, {1.00, -7, 0, 6.5, 0.54},
    {1.00, -4, 0, 7, 0.63},    {1.00, -2, 0, 7.5, 0.72},  {1.00, -1, 0, 8, 0.80},  {1.00, 0, 0, 8.5, 0.88},
    {1.00, 0, 0, 9, 0.95},
};

double lowerLid(double x) {
    double t = (x - Cx) / HalfW;
    if (std::fabs(t) >= 1) return Cy + 2 * t;
    return Cy + 2 * t + 15 * std::pow(1 - t * t, 0.9);
}
double openLid(double x) {
    double t = (x - Cx) / HalfW;
    if (std::fabs(t) >= 1) return Cy + 2 * t;
    return Cy + 2 * t - 30 * std::pow(1 - t * t, 0.75) * (1 + 0.15 * t);
}
double upperLid(double x, double open) {
    double lo = lowerLid(x) - 0.6;
    return lo + (openLid(x) - lo) * open;
}

// The tear's path: from the inner corner down the cheek.
void tearAt(double s, double& x, double& y) {
    x = Cx - HalfW + 6 + 5 * s + 3 * std::sin(s * 5);
    y = lowerLid(Cx - HalfW + 6) + 2 + s * 44;
}

Picture draw(const Pose& p, double texture, int flicker, uint32_t frame) {
    Canvas c(160, 100);
    double ix = Cx + p.lookX, iy = Cy - 5 + p.lookY;
    c.each([&](int x, int y, int) {
        double fx = x + 0.5, fy = y + 0.5;
        double up = upperLid(fx, p.open), lo = lowerLid(fx);
        double d;
        if (fy > up && fy < lo) {
            // the eyeball
            double r = std::hypot(fx - ix, fy - iy);
            if (r < 17) {
                double a = std::atan2(fy - iy, fx - ix);
                double fibre = fbm(a * 7.0 + 40, r / 3.0, 2, 201);
                d = 62 + 55 * fibre + (r < 11 ? 18 : 0) - (r > 14.5 ? 40 : 0);
                if (r < p.pupil) d = 0;
                // light falls from the upper left
                d += (ix - fx) * 0.6;
            } else {
                double t = (fx - Cx) / HalfW;
                d = 150 - 50 * t * t * t * t - 8 * (fx - ix > 0 ? 1 : 0);
                double vein = fbm(fx / 5.0, fy / 1.5, 3, 211);
                if (vein > 0.72 && std::fabs(t) > 0.5) d -= 35;
            }
            // the lid's shadow on the eyeball
            if (fy - up < 5) d -= (5 - (fy - up)) * 14;
            if (lo - fy < 2) d -= 20;
        } else {
            // skin, lit from the upper left; the socket darker under the brow
            double t = (fx - Cx) / HalfW;
            d = 92 - 22 * t - std::fabs(fy - Cy) * 0.35;
            double lidTop = openLid(fx) - 9;
            if (fy < up && fy > lidTop - 2 && std::fabs(t) < 1) {
                // the eyelid: its skin moves with the lid edge
                d = 108 - 18 * t + 12 * (fbm(fx / 5.0, fy / 3.0, 2, 221) - 0.5);
            } else if (fy < lidTop && fy > lidTop - 14 && std::fabs(t) < 1.05) {
                d -= 30 * (1 - (lidTop - fy) / 14.0);  // the fold above the lid
            }
            d += 18 * (fbm(fx / 6.0, fy / 6.0, 3, 231) - 0.5);
            d += (hashUnit(uint32_t(x), uint32_t(y), 232) - 0.5) * 40 * texture;
            if (fy > lo && fy < lo + 2.5 && std::fabs(t) < 1) d -= 25;  // the lower lid rim
        }
        // the brow
        double browY = 12 + 0.0016 * (fx - 84) * (fx - 84) + 0.06 * (fx - 80);
        if (fy < browY + 4 && fy > browY - 6 && fx > 12 && fx < 150) {
            double hair = fbm(fx / 1.3 - fy * 0.5, fy / 6.0, 2, 241);
            if (hair > 0.5) d = std::min(d, 14.0 + (1 - hair) * 30);
        }
        if (d <= 0) return 0;
        return int(tone(d)) / 7 * 7;
    });
    // the catchlight
    if (p.open > 0.4) {
        fillEllipse(c, ix - 6, iy - 6, 2.6, 2.2, flat(250));
        c.set(int(ix + 4), int(iy + 5), int(tone(150)));
    }
    // the edge of the upper lid, and its lashes
    for (int x = int(Cx - HalfW); x <= int(Cx + HalfW); ++x) {
        double up = upperLid(x + 0.5, p.open);
        c.set(x, int(up), 0);
        c.set(x, int(up) - 1, int(tone(40)));
    }
    for (int k = 0; k < 28; ++k) {
        double t = -0.9 + 1.8 * k / 27.0;
        double x0 = Cx + t * HalfW, y0 = upperLid(x0, p.open);
        double len = (5 + 5 * std::pow(1 - t * t, 0.5)) * (0.85 + 0.3 * hashUnit(uint32_t(k), 0, 251));
        double out = 0.35 + 0.5 * t;
        // open lashes sweep up and out; shut ones hang down
        double dirY = p.open > 0.5 ? -0.9 : (p.open > 0.15 ? -0.2 : 0.9);
        double mx = x0 + out * len * 0.5, my = y0 + dirY * len * 0.45;
        double ex = x0 + out * len * 1.1, ey = my + (dirY - 0.4) * len * 0.45;
        stroke(c, x0, y0, mx, my, 0.9, 0.6, flat(0));
        stroke(c, mx, my, ex, ey, 0.55, 0.5, flat(0));
    }
    for (int k = 0; k < 22; ++k) {
        double t = -0.8 + 1.6 * k / 21.0;
        double x0 = Cx + t * HalfW, y0 = lowerLid(x0) + 1.5;
        stroke(c, x0, y0, x0 + 2.5 * t, y0 + 2.5, 0.5, 0.5, flat(int(tone(20))));
    }
    // the tear and the wet track it leaves
    if (p.tear >= 0) {
        double tx, ty;
        for (double s = 0; s < p.tear; s += 0.01) {
            tearAt(s, tx, ty);
            c.set(int(tx), int(ty), int(tone(125)));
        }
        tearAt(p.tear, tx, ty);
        double r = p.tear == 0 ? 2.0 : 2.6;
        fillEllipse(c, tx, ty, r, r * 1.25, flat(int(tone(40))));
        fillEllipse(c, tx - 0.4, ty - 0.4, r - 0.8, r * 1.25 - 0.8, flat(int(tone(150))));
        c.set(int(tx - 1), int(ty - 1), 250);
    }
    // film grain that shimmers from frame to frame over the skin
    double q = flicker / 1000.0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x) {
            int& v = c.at(x, y);
            if (v > 60 && v < 190 && hashUnit(uint32_t(x), uint32_t(y), 300 + frame) < q * 0.6)
                v += int(hash3(uint32_t(x), uint32_t(y), 400 + frame) % 24) - 12;
        }
    return finish(c);
}

}  // namespace

std::vector<Picture> firstAnimation() {
    const std::span<const FrameLayout> records = animationFrames(FirstAnimation);
    const size_t pixels = PackLayout[FirstAnimation].decoded;
    std::vector<Picture> frames;
    int tex = largestWithin(0, 1000, size_t(records[0].length) * 85 / 100, [&](int t) {
        Picture p = draw(Poses[0], t / 1000.0, 0, 0);
        return tokenSize(p.pixels.data(), pixels);
    });
    frames.push_back(draw(Poses[0], tex / 1000.0, 0, 0));
    for (int i = 1; i < int(records.size()); ++i) {
        const Picture& prev = frames.back();
        auto cost = [&](int f) {
            Picture p = draw(Poses[i], tex / 1000.0, f, uint32_t(i));
            return deltaTokenSize(prev.pixels.data(), p.pixels.data(), pixels);
        };
        int f = largestWithin(0, 1000, size_t(records[size_t(i)].length) * 85 / 100, cost);
        frames.push_back(draw(Poses[i], tex / 1000.0, f, uint32_t(i)));
    }
    return frames;
}

}  // namespace zarno::art
