// The winter panorama: a village along a frozen river below snowy hills at night, under a
// crescent moon. The house where the pan comes to rest has one lit window with a figure in it.
#include <algorithm>
#include <cmath>

#include "art/draw.h"
#include "art/trees.h"

namespace zarno::art {
namespace {

constexpr int W = 358, H = 173;
constexpr int Bank = 118;  // the far bank of the river, where the houses stand

// Rows grow downward, so a smaller result is a higher hill. The two sines alone keep it between 42
// and 74. It depends on x only, so the slope can be sampled at x - 1 and x + 1, even past the
// canvas edges.
double farRidge(double x) {
    return 58 + 9 * std::sin(x * 0.013 + 0.4) + 7 * std::sin(x * 0.031 + 2.0) + 8 * (fbm(x / 30.0, 0.5, 3, 501) - 0.5);
}
double nearRidge(double x) {
    return 86 + 6 * std::sin(x * 0.021 + 1.3) + 4 * std::sin(x * 0.057) + 5 * (fbm(x / 18.0, 2.5, 3, 502) - 0.5);
}

// Positions are in pixels, with roofTop above wallTop and so the smaller number. For the church,
// roofTop places the steeple, and the roof proper peaks 8 above wallTop instead.
struct House {
    double left, width, wallTop, roofTop;
    bool litWindow;
    bool church;
};

// Paints from back to front, each layer covering the one before, so the order of the blocks
// matters. A grain of 0 to 1000 becomes g from 0 to 1. Seeds are fixed and most layers have their
// own generator, so the grain can change the number of stars without moving firs, cracks or
// houses.
Picture draw(int grain) {
    double g = grain / 1000.0;
    Canvas c(W, H);
    // sky with faint clouds, and stars
    c.each([&](int x, int y, int) {
        double d = 6 + 34 * y / 80.0;
        double cl = fbm(x / 50.0, y / 8.0, 4, 511);
        if (cl > 0.55) d += (cl - 0.55) * 90;
        d += 30 * std::exp(-std::hypot(x - 190.0, y - 20.0) / 30.0);
        // The integer division rounds the tone down to a multiple of 8, so 47 becomes 40 and slow
        // gradients turn into flat steps.
        return int(tone(d)) / 8 * 8;
    });
    Rng stars(515);
    int nStars = 60 + int(g * 500);
    for (int k = 0; k < nStars; ++k) {
        int x = stars.below(W), y = stars.below(70);
        int d = 100 + stars.below(90);
        c.set(x, y, int(tone(d)));
    }
    // crescent moon
    fillEllipse(c, 190, 20, 8, 8, [&](int x, int y, int old) {
        // Pixels inside a second disc, shifted right and up, keep the sky already there, which
        // leaves the lit crescent at the lower left.
        double dx = x + 0.5 - 193.5, dy = y + 0.5 - 17.5;
        if (dx * dx + dy * dy < 7.0 * 7.0) return old;
        return 250;
    });
    // far hills: snow lit from the left, dark woods on their flanks
    for (int x = 0; x < W; ++x) {
        // The slope is the drop over two columns. Where the ground falls to the right it is
        // positive and darkens the snow, and where it rises to the right it brightens it, as light
        // from the left would.
        double top = farRidge(x), slope = farRidge(x + 1) - farRidge(x - 1);
        for (int y = int(top); y < H; ++y) {
            double d = 88 - slope * 14 - (y - top) * 0.4;
            double wood = fbm(x / 14.0, y / 5.0, 3, 521);
            // Woods start more than 3 rows under the crest, so a rim of snow still marks the ridge
            // against the sky.
            if (wood > 0.56 && y > top + 3) d = 18 + (hashUnit(uint32_t(x), uint32_t(y), 522) < 0.15 * g ? 30 : 0);
            d += (hashUnit(uint32_t(x), uint32_t(y), 523) - 0.5) * 16 * g;
            c.at(x, y) = int(tone(d)) / 8 * 8;
        }
    }
    // near hills, brighter, with rows of small firs along the crest
    for (int x = 0; x < W; ++x) {
        double top = nearRidge(x), slope = nearRidge(x + 1) - nearRidge(x - 1);
        for (int y = int(top); y < H; ++y) {
            double d = 122 - slope * 12 - (y - top) * 0.8;
            d += 14 * (fbm(x / 9.0, y / 3.0, 2, 531) - 0.5);
            d += (hashUnit(uint32_t(x), uint32_t(y), 532) - 0.5) * 20 * g;
            c.at(x, y) = int(tone(d)) / 8 * 8;
        }
    }
    Rng firs(541);
    for (int k = 0; k < 70; ++k) {
        // The base lies 1 to 8 rows below the crest, so each fir stands on the snow. Its two
        // triangles overlap between 0.4 and 0.6 of its height.
        double x = firs.range(0, W), base = nearRidge(x) + firs.range(1, 8), h = firs.range(4, 9);
        fillPolygon(c, {x - h * 0.3, base, x, base - h * 0.6, x + h * 0.3, base}, flat(0));
        fillPolygon(c, {x - h * 0.22, base - h * 0.4, x, base - h, x + h * 0.22, base - h * 0.4}, flat(0));
    }
    // the snowy far bank
    for (int y = Bank - 8; y < Bank + 4; ++y)
        for (int x = 0; x < W; ++x) {
            // Brightest at row 116, losing 4 per row either way: row 110 starts from 116 before
            // the noise.
            double d = 140 - std::fabs(y - (Bank - 2.0)) * 4 + 10 * (fbm(x / 12.0, y / 2.0, 2, 551) - 0.5);
            c.at(x, y) = int(tone(d)) / 8 * 8;
        }
    // the frozen river: streaked ice, cracks, drifts of snow
    for (int y = Bank + 4; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double t = (y - Bank) / double(H - Bank);
            // The noise is stretched far more along x than along y, which gives long level
            // streaks, and t brightens the ice toward the viewer.
            double d = 62 + 40 * t + 26 * (fbm(x / 70.0, y / 2.2, 4, 561) - 0.5);
            double drift = fbm(x / 25.0, y / 6.0, 3, 562);
            if (drift > 0.62) d = 130 + 30 * t;
            d += (hashUnit(uint32_t(x), uint32_t(y), 563) - 0.5) * 24 * g;
            c.at(x, y) = int(tone(d)) / 8 * 8;
        }
    Rng cracks(571);
    for (int k = 0; k < 14; ++k) {
        double x = cracks.range(0, W), y = cracks.range(Bank + 8, H);
        double a = cracks.range(-0.4, 0.4);
        for (int s = 0; s < 30; ++s) {
            // Steps are 2 across but at most 0.6 down or up, so the cracks look flattened like ice
            // seen at a low angle.
            double nx = x + 2 * std::cos(a), ny = y + 0.6 * std::sin(a);
            stroke(c, x, y, nx, ny, 0.5, 0.5, flat(int(tone(25))));
            x = nx;
            y = ny;
            a += cracks.range(-0.5, 0.5);
        }
    }
    // the houses
    std::vector<House> houses;
    // Layout, lit windows and chimneys all draw from this one generator, so an extra draw anywhere
    // changes every later choice.
    Rng hr(581);
    // Must stay at index 0, since the loop below leaves out the window there. That window is
    // painted later at fixed pixels, which fit only these numbers: its middle column 64 is 48 + 32
    // / 2.
    houses.push_back({48, 32, 100, 86, true, false});  // the one at the end of the pan
    houses.push_back({196, 30, 96, 60, true, true});   // the church
    for (double x = 4; x < W - 10;) {
        double w = hr.range(14, 26);
        bool clash = false;
        for (const House& h : houses)
            if (x + w > h.left - 2 && x < h.left + h.width + 2) clash = true;
        if (!clash) {
            double wall = Bank - 4 - hr.range(7, 12);
            houses.push_back({x, w, wall, wall - hr.range(7, 12), hr.below(3) > 0, false});
        }
        // Moves on after a clash too, so the scan gets past the two fixed houses instead of
        // stopping in front of them.
        x += w + hr.range(2, 14);
    }
    std::vector<std::pair<int, int>> lights;
    for (size_t i = 0; i < houses.size(); ++i) {
        const House& h = houses[i];
        double l = h.left, r = h.left + h.width, cx = (l + r) / 2;
        for (int y = int(h.wallTop); y < Bank; ++y)
            for (int x = int(l); x < int(r); ++x) c.set(x, y, int(tone(x < cx ? 30 : 18)));
        if (h.church) {
            // a steeple over the church's left end
            double sl = l + 3, sr = l + 13;
            for (int y = int(h.roofTop) + 10; y < int(h.wallTop); ++y)
                for (int x = int(sl); x < int(sr); ++x) c.set(x, y, int(tone(x < (sl + sr) / 2 ? 44 : 22)));
            fillPolygon(c, {sl - 1, h.roofTop + 10, (sl + sr) / 2, h.roofTop - 12, sr + 1, h.roofTop + 10},
                        [&](int x, int, int) { return int(tone(x < (sl + sr) / 2 ? 150 : 90)); });
            c.set(int((sl + sr) / 2), int(h.roofTop) - 13, int(tone(60)));
            for (int y = int(h.roofTop) + 14; y < int(h.roofTop) + 19; ++y)
                c.set(int((sl + sr) / 2), y, int(tone(170)));
            fillPolygon(c, {sr - 1, h.wallTop + 1, sr + 4, h.roofTop + 22, r + 2, h.wallTop + 1},
                        [&](int x, int, int) { return int(tone(x < sr + 4 ? 160 : 100)); });
        }
        double rt = h.church ? h.wallTop - 8 : h.roofTop;
        // The church roof starts at l + 12, just right of the steeple, so it does not cover it.
        // Other roofs overhang their walls by 2 on both sides.
        double rl = h.church ? l + 12 : l - 2;
        fillPolygon(c, {rl, h.wallTop + 1, (rl + r + 2) / 2, rt, r + 2, h.wallTop + 1}, [&](int x, int y, int) {
            double d = x < (rl + r + 2) / 2 ? 168 : 72;
            d += (hashUnit(uint32_t(x), uint32_t(y), 591) - 0.5) * 30 * g;
            return int(tone(d)) / 8 * 8;
        });
        if (i == 0) continue;  // its window is drawn below
        // windows: warm light, or dark
        int nw = h.width > 20 ? 2 : 1;
        for (int k = 0; k < nw; ++k) {
            int wx = int(l + h.width * (k + 1) / (nw + 1)) - 1, wy = int(h.wallTop) + 3;
            // A lit house always has its first window lit. Only the second one tosses a coin, and
            // the generator is not touched otherwise.
            bool lit = h.litWindow && (k == 0 || hr.below(2) == 0);
            for (int y = wy; y < wy + 3; ++y)
                for (int x = wx; x < wx + 3; ++x) c.set(x, y, lit ? 245 : int(tone(8)));
            if (lit) lights.push_back({wx + 1, wy});
        }
        // smoke from some chimneys
        if (hr.below(3) == 0) {
            int chx = int(l + h.width * 0.7);
            for (int y = int(h.roofTop) + 2; y < int(h.roofTop) + 6; ++y) c.set(chx, y, int(tone(20)));
            double sx = chx, sy = h.roofTop + 1;
            for (int s = 0; s < 26; ++s) {
                sx += 0.5 + s * 0.04;
                sy -= 0.9;
                double r = 0.8 + s * 0.08;
                // The hash depends on the pixel and not on the step, so overlapping puffs leave
                // the same gaps open. Taking the larger tone means smoke never darkens what is
                // behind it.
                stroke(c, sx, sy, sx + 0.5, sy - 0.9, r, r, [&](int x, int y, int old) {
                    return hashUnit(uint32_t(x), uint32_t(y), 595) < 0.7 ? std::max(old, int(tone(70 - s))) : old;
                });
            }
        }
    }
    // the house at the end of the pan: a tall lit window with a figure standing in it
    for (int y = 103; y <= 112; ++y)
        for (int x = 59; x <= 69; ++x) {
            bool frame = x == 59 || x == 69 || y == 103 || y == 112;
            // The glow falls from 245 at row 104 to 231 at row 111. The mullion and then the
            // figure are painted over it, so this comes first.
            c.set(x, y, frame ? int(tone(10)) : 245 - (y - 104) * 2);
        }
    for (int y = 104; y <= 111; ++y) c.set(64, y, int(tone(60)));               // the mullion
    fillEllipse(c, 65.5, 106.8, 1.5, 1.7, flat(0));                             // head
    fillPolygon(c, {62.5, 112, 63.5, 108.6, 67.5, 108.6, 68.5, 112}, flat(0));  // shoulders
    lights.push_back({64, 110});
    // reflections of the lit windows on the ice
    for (auto [lx, ly] : lights)
        for (int y = Bank + 2; y < std::min(H, Bank + 30); ++y)
            for (int dx = -1; dx <= 1; ++dx) {
                // Both the chance of a pixel and its brightness follow fade. At row 120 it is
                // 0.93, giving the middle column a chance of 0.84 and its neighbours 0.37; by row
                // 147 it is 0.03.
                double fade = 1.0 - (y - Bank) / 30.0;
                if (hashUnit(uint32_t(lx + dx), uint32_t(y), 601) < fade * (dx == 0 ? 0.9 : 0.4))
                    c.set(lx + dx, y, std::max(c.get(lx + dx, y), int(tone(120 + 60 * fade))));
            }
    (void)lights;
    // the near bank at the foot of the picture: snow, reeds, two bare trees
    for (int x = 0; x < W; ++x) {
        double top = 160 + 5 * std::sin(x * 0.03) + 4 * fbm(x / 10.0, 7.5, 2, 611);
        for (int y = int(top); y < H; ++y) {
            // The top row is 40 darker, which draws an edge between the bank and the ice behind
            // it.
            double d = 150 + 20 * fbm(x / 8.0, y / 3.0, 2, 612) - (y == int(top) ? 40 : 0);
            d += (hashUnit(uint32_t(x), uint32_t(y), 613) - 0.5) * 20 * g;
            c.at(x, y) = int(tone(d)) / 8 * 8;
        }
        // About one column in nine grows a reed. The differing second arguments keep its presence,
        // length (3 to 8) and lean (-1.6 to 1.6) independent of each other.
        if (hash3(uint32_t(x), 9, 614) % 9 == 0) {
            double len = 3 + hash3(uint32_t(x), 10, 614) % 6;
            double lean = (double(hash3(uint32_t(x), 11, 614) % 5) - 2.0) * 0.8;
            stroke(c, x, top + 1, x + lean, top - len, 0.5, 0.3, flat(int(tone(10))));
        }
    }
    TreeShape t;
    t.depth = 7;
    // The three trees share this generator, so changing the depth or shape of the first also
    // reshapes the two after it.
    Rng tr(621);
    growTree(c, tr, 330, 172, -0.12, 26, 3.0, t, flat(0));
    t.depth = 6;
    growTree(c, tr, 262, 172, 0.1, 16, 1.8, t, flat(0));
    growTree(c, tr, 18, 172, 0.15, 20, 2.2, t, flat(0));
    return finish(c);
}

}  // namespace

Picture widePicture() { return fitToPack(WidePicture, 86, 0, 1000, draw); }

}  // namespace zarno::art
