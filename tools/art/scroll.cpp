// The tall picture of the title scroll: a bell tower in falling snow, from the snowy roofs at its
// foot up to the cross on its spire, seen bottom first.
#include <algorithm>
#include <cmath>

#include "art/draw.h"
#include "art/trees.h"

namespace zarno::art {
namespace {

constexpr int W = 160, H = 200;
constexpr double ShaftL = 61, ShaftR = 99, Edge = 84;  // the edge between the lit and the shaded face

// Stone of the tower: lit face on the left, shaded face on the right, courses and joints.
int stone(int x, int y, double g) {
    bool lit = x < Edge;
    double d = lit ? 112 - (Edge - x) * 0.5 : 58;
    int course = y / 5;
    int joint = (x + (course % 2) * 4) % 9;
    if (y % 5 == 0 || joint == 0) d -= lit ? 26 : 16;
    d += 14 * (fbm(x / 3.0, y / 2.0, 2, 51) - 0.5);
    d += (hashUnit(uint32_t(x), uint32_t(y), 52) - 0.5) * 24 * g;
    return int(tone(d)) / 5 * 5;
}

Picture draw(int grain) {
    double g = grain / 1000.0;
    Canvas c(W, H);
    // night sky, a little lighter low down and toward the moon on the left
    c.each([&](int x, int y, int) {
        double d = 8 + 26 * (y / double(H)) + 34 * std::exp(-std::hypot(x - 10.0, y - 30.0) / 45.0);
        double cl = fbm(x / 40.0, y / 9.0, 4, 61);
        if (cl > 0.5 && y < 120) d += (cl - 0.5) * 110;
        d += (hashUnit(uint32_t(x), uint32_t(y), 62) - 0.5) * 10 * g;
        return int(tone(d)) / 7 * 7;
    });
    // the shaft, from the ground up to the belfry
    for (int y = 72; y < H; ++y)
        for (int x = int(ShaftL); x <= int(ShaftR); ++x) c.at(x, y) = stone(x, y, g);
    // belfry: a wider stage with two arched openings
    for (int y = 40; y < 72; ++y)
        for (int x = 58; x <= 102; ++x) c.at(x, y) = stone(x, y, g);
    auto arch = [&](double l, double r, double top, double bottom) {
        double cx = (l + r) / 2, rx = (r - l) / 2;
        for (int y = int(top); y <= int(bottom); ++y)
            for (int x = int(l); x <= int(r); ++x) {
                double dy = std::max(0.0, (top + rx) - (y + 0.5));
                double dx = x + 0.5 - cx;
                if (dx * dx + dy * dy <= rx * rx) c.at(x, y) = 0;
            }
    };
    arch(64, 76, 45, 67);
    arch(86, 96, 45, 67);
    // a bell in each opening, lit on its left rim
    auto bell = [&](double cx, double top, double w, double hgt, double light) {
        std::vector<double> p = {cx - w * 0.25, top,       cx + w * 0.25, top,       cx + w * 0.32, top + hgt * 0.55,
                                 cx + w * 0.5,  top + hgt, cx - w * 0.5,  top + hgt, cx - w * 0.32, top + hgt * 0.55};
        fillPolygon(c, p, [&](int x, int, int) {
            double t = (x + 0.5 - (cx - w * 0.5)) / w;
            return int(tone(light * (1.0 - t) + 20)) / 8 * 8;
        });
        c.set(int(cx), int(top) - 1, int(tone(30)));
    };
    bell(70, 54, 10, 10, 120);
    bell(91, 55, 8, 9, 60);
    // ledges with snow on top
    auto ledge = [&](int y, int l, int r) {
        for (int x = l; x <= r; ++x) {
            c.at(x, y) = int(tone(x < Edge ? 90 : 40));
            c.at(x, y + 1) = int(tone(x < Edge ? 30 : 10));
            int depth = 1 + int(hash3(uint32_t(x), uint32_t(y), 71) % 3 == 0);
            for (int k = 1; k <= depth; ++k) c.at(x, y - k) = int(tone(x < Edge ? 165 : 120)) / 4 * 4;
        }
    };
    ledge(72, 56, 104);
    ledge(40, 55, 105);
    ledge(120, 59, 101);
    // spire: two faces, the left one lit, with snow caught in streaks
    fillPolygon(c, {55, 39, 80, 5, Edge, 39}, [&](int x, int y, int) {
        double d = 96 + (y - 5) * 0.5;
        if (y % 4 == 0) d -= 30;
        if (fbm(x / 5.0, y / 1.5, 2, 81) > 0.6) d = 170;
        d += (hashUnit(uint32_t(x), uint32_t(y), 82) - 0.5) * 20 * g;
        return int(tone(d)) / 6 * 6;
    });
    fillPolygon(c, {Edge, 39, 80, 5, 105, 39}, [&](int x, int y, int) {
        double d = 45;
        if (y % 4 == 0) d -= 20;
        if (fbm(x / 5.0, y / 1.5, 2, 83) > 0.64) d = 110;
        return int(tone(d)) / 6 * 6;
    });
    // cross and orb on the apex
    stroke(c, 80, 6, 80, -4, 0.6, 0.6, flat(0));
    stroke(c, 77, -1, 83, -1, 0.6, 0.6, flat(0));
    c.set(80, 5, int(tone(120)));
    // clock face with its two hands
    fillEllipse(c, 80, 96, 10, 10, flat(int(tone(40))));
    fillEllipse(c, 80, 96, 8.5, 8.5, [&](int x, int y, int) {
        double d = 135 - (x - 72) * 2.0 + (hashUnit(uint32_t(x), uint32_t(y), 91) - 0.5) * 16 * g;
        return int(tone(d)) / 6 * 6;
    });
    for (int k = 0; k < 12; ++k) {
        double a = k * 3.14159265 / 6;
        c.set(int(80 + 7 * std::sin(a)), int(96 - 7 * std::cos(a)), int(tone(30)));
    }
    stroke(c, 80, 96, 80, 90, 0.6, 0.5, flat(0));
    stroke(c, 80, 96, 84.5, 98.5, 0.6, 0.5, flat(0));
    // narrow windows down the shaft, one of them lit
    auto slit = [&](int x, int y, int d) {
        for (int yy = y; yy < y + 9; ++yy)
            for (int xx = x; xx < x + 3; ++xx) c.at(xx, yy) = d ? int(tone(d - (yy == y ? 40 : 0))) : 0;
        for (int xx = x - 1; xx <= x + 3; ++xx) c.at(xx, y + 9) = int(tone(150));
    };
    slit(71, 134, 0);
    slit(88, 134, 0);
    slit(71, 156, 175);
    slit(79, 176, 0);
    // the roofs of the village at its foot
    auto house = [&](double l, double r, double peak, double eave, double wallTop, bool litLeft) {
        double cx = (l + r) / 2;
        for (int y = int(wallTop); y < H; ++y)
            for (int x = std::max(0, int(l) + 2); x <= std::min(W - 1, int(r) - 2); ++x)
                c.at(x, y) = int(tone(14 + 8 * fbm(x / 3.0, y / 3.0, 2, 101)));
        fillPolygon(c, {l, eave, cx, peak, r, eave}, [&](int x, int y, int) {
            bool lit = (x < cx) == litLeft;
            double d = lit ? 160 + 20 * (y - peak) / (eave - peak) : 105;
            d += (hashUnit(uint32_t(x), uint32_t(y), 103) - 0.5) * 36 * g;
            return int(tone(d)) / 6 * 6;
        });
        for (int x = int(l); x <= int(r); ++x) c.set(x, int(eave), int(tone(40)));
    };
    house(-12, 52, 150, 178, 178, true);
    house(108, 172, 158, 182, 182, true);
    house(30, 70, 172, 188, 188, true);
    // chimneys, and windows lit in the walls
    for (int y = 146; y < 160; ++y)
        for (int x = 14; x < 18; ++x) c.at(x, y) = int(tone(x < 16 ? 40 : 20));
    auto window = [&](int x, int y) {
        for (int yy = y; yy < y + 6; ++yy)
            for (int xx = x; xx < x + 5; ++xx)
                c.at(xx, yy) = (xx == x + 2 || yy == y + 2) ? int(tone(60)) : int(tone(170));
    };
    window(8, 186);
    window(24, 186);
    window(124, 189);
    window(146, 189);
    // the snow on the ground in front
    for (int y = 195; y < H; ++y)
        for (int x = 0; x < W; ++x) c.at(x, y) = int(tone(140 + 15 * fbm(x / 8.0, y / 2.0, 2, 111))) / 6 * 6;
    // a bare tree at the right edge, and crows circling the spire
    TreeShape t;
    t.depth = 6;
    Rng rng(77);
    growTree(c, rng, 140, 200, 0.1, 26, 2.6, t, flat(0));
    for (int k = 0; k < 6; ++k) {
        double bx = 30 + rng.range(0, 100), by = 8 + rng.range(0, 40);
        if (std::fabs(bx - 80) < 26 && by > 5) bx += bx < 80 ? -26 : 26;
        stroke(c, bx - 2, by - 1, bx, by, 0.5, 0.6, flat(0));
        stroke(c, bx, by, bx + 2, by - 1, 0.6, 0.5, flat(0));
    }
    // falling snow over everything
    Rng snow(4242);
    int flakes = int(g * 1600);
    for (int k = 0; k < flakes; ++k) {
        int x = snow.below(W), y = snow.below(H);
        int d = 130 + snow.below(70);
        c.set(x, y, std::max(c.get(x, y), int(tone(d))));
        if (snow.below(5) == 0) c.set(x + 1, y, std::max(c.get(x + 1, y), int(tone(d - 30))));
    }
    return finish(c);
}

}  // namespace

Picture scrollPicture() { return fitToPack(ScrollPicture, 86, 0, 1000, draw); }

}  // namespace zarno::art
