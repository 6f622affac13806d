// The second animation: out of total darkness a hooded figure with a lantern walks toward the
// viewer through falling snow, stops, raises the lantern to its face, then holds it out until its
// flame fills the middle of the picture at (64, 64), where the zoom that follows closes in.
#include <algorithm>
#include <cmath>

#include "art/draw.h"

namespace zarno::art {
namespace {

constexpr int Frames = int(SecondAnimationFrames.size());
constexpr double Pi = 3.14159265358979;

struct Shot {
    double size;  // height of the figure in pixels
    double feetX, feetY;
    double lanternX, lanternY;
    double lanternSize;  // height of the lantern's glass
    double light;        // strength of the light, 0..1
    double phase;        // walking phase
};

double ease(double t) { return t * t * (3 - 2 * t); }

Shot shotOf(int i) {
    Shot s{};
    if (i <= 25) {
        double t = i / 25.0;
        s.size = 5 + 33 * (0.5 * t + 0.5 * (1 - std::pow(1 - t, 1.6)));
        s.feetX = 66 + 8 * (1 - t) * (1 - t);
        s.feetY = 50 + s.size * 0.92;
        s.phase = i * 0.9 - (i > 18 ? (i - 18) * (i - 18) * 0.06 : 0);
        s.lanternX = s.feetX - s.size * 0.24;
        s.lanternY = s.feetY - s.size * 0.42;
        s.lanternSize = std::max(1.0, s.size * 0.09);
        s.light = 0.35 + 0.65 * t;
    } else if (i <= 29) {
        // stopped, the lantern raised beside the face
        s.size = 40;
        s.feetX = 66;
        s.feetY = 50 + s.size * 0.92;
        s.phase = 0;
        s.lanternX = s.feetX - s.size * 0.28;
        s.lanternY = s.feetY - s.size * 0.86;
        s.lanternSize = s.size * 0.09;
        s.light = 1.0;
    } else {
        // the lantern is held out toward the viewer until its flame sits at (64, 64)
        double t = ease((i - 29) / 7.0);
        s.size = 40 + 50 * t;
        s.feetX = 66 + 20 * t;
        s.feetY = 50 + s.size * 0.92;
        s.phase = 0;
        s.lanternX = (66 - 14) + (64 - 52) * t;
        s.lanternY = (50 + 46 - 43) + (64 - 53) * t;
        s.lanternSize = 4.5 + 24 * t * t;
        s.light = 1.0 + 0.3 * t;
    }
    return s;
}

struct Flake {
    double x, y, speed, drift;
    int big;
};

std::vector<Flake> makeFlakes() {
    Rng r(7001);
    std::vector<Flake> f(4000);
    for (Flake& k : f) {
        k.x = r.range(-20, 180);
        k.y = r.range(-100, 100);
        k.speed = r.range(1.2, 3.2);
        k.drift = r.range(-0.6, 0.3);
        k.big = r.below(6) == 0;
    }
    return f;
}

// Brightness of the lantern's light at a point.
double glowAt(const Shot& s, double x, double y) {
    double r = std::hypot(x - s.lanternX, (y - s.lanternY) * 1.1);
    double reach = 4 + s.size * 0.8 + s.lanternSize * 2.5;
    return 150 * s.light * std::exp(-r / reach);
}

Picture draw(int i, int flakes) {
    const Shot s = shotOf(i);
    Canvas c(160, 100);
    // light on the air and on the snow underfoot
    c.each([&](int x, int y, int) {
        double d = glowAt(s, x + 0.5, y + 0.5) * 1.05 - 10;
        d = std::floor(d / 30) * 30;
        double dy = (y + 0.5 - s.feetY) / (s.size * 0.16 + 1), dx = (x + 0.5 - s.lanternX) / (s.size * 1.2 + 2);
        double pool = 1 - (dx * dx + dy * dy);
        if (pool > 0 && y + 0.5 > s.feetY - s.size * 0.1)
            d = std::max(d,
                         30 + pool * 130 * std::min(1.0, s.light) * (0.8 + 0.4 * fbm(x / 4.0, y / 1.5, 2, 7011)) - 6);
        if (d < 18) return 0;
        return int(tone(d)) / 14 * 14;
    });
    // the figure: hood, cloak swaying with the walk, the arm that holds the lantern
    double sz = s.size, fx = s.feetX, fy = s.feetY;
    double sway = std::sin(s.phase) * sz * 0.05;
    auto body = [&](int x, int y, int) {
        // lit only on the side and in the folds that face the lantern
        double g = glowAt(s, x + 0.5, y + 0.5);
        double fold = 0.6 + 0.4 * std::sin((x - fx) * 12.0 / sz + 1.0);
        double d = (g - 20) * 1.1 * fold * (x + 0.5 < fx ? 1.0 : 0.4);
        return d < 18 ? 0 : int(tone(d)) / 9 * 9;
    };
    if (sz > 3) {
        fillPolygon(c,
                    {fx - sz * 0.12, fy - sz * 0.8, fx + sz * 0.12, fy - sz * 0.8, fx + sz * 0.26 + sway,
                     fy - sz * 0.06, fx - sz * 0.26 + sway, fy - sz * 0.06},
                    body);
        fillEllipse(c, fx, fy - sz * 0.86, sz * 0.11, sz * 0.13, body);
        // legs, stepping
        double step = std::sin(s.phase) * sz * 0.07;
        stroke(c, fx - sz * 0.06, fy - sz * 0.1, fx - sz * 0.06 + step, fy, sz * 0.04, sz * 0.035, flat(0));
        stroke(c, fx + sz * 0.06, fy - sz * 0.1, fx + sz * 0.06 - step, fy, sz * 0.04, sz * 0.035, flat(0));
        // the hood's opening: darkness, and once close, two faint glints of eyes
        fillEllipse(c, fx - sz * 0.015, fy - sz * 0.845, sz * 0.065, sz * 0.08, flat(0));
        if (i >= 26 && i <= 29) {
            c.set(int(fx - sz * 0.04), int(fy - sz * 0.85), int(tone(90)));
            c.set(int(fx + sz * 0.012), int(fy - sz * 0.85), int(tone(70)));
        }
        // the arm
        stroke(c, fx - sz * 0.1, fy - sz * 0.72, s.lanternX + 0.5, s.lanternY - s.lanternSize * 0.9, sz * 0.035,
               sz * 0.025, body);
    }
    // falling snow, seen only where the light reaches it
    static const std::vector<Flake> all = makeFlakes();
    for (int k = 0; k < flakes && k < int(all.size()); ++k) {
        const Flake& f = all[size_t(k)];
        double y = f.y + f.speed * i * 2.2;
        y = std::fmod(y + 100, 200.0) - 100;
        double x = f.x + f.drift * i * 2 + std::sin(i * 0.7 + k) * 1.2;
        if (x < 0 || x >= 160 || y < 0 || y >= 100) continue;
        double d = glowAt(s, x, y) * 1.5 + 20;
        if (d < 45) continue;
        int v = int(tone(d));
        c.set(int(x), int(y), std::max(c.get(int(x), int(y)), v));
        if (f.big) c.set(int(x) + 1, int(y), std::max(c.get(int(x) + 1, int(y)), int(tone(d * 0.8))));
    }
    // the lantern: a cap, a ring, glass panes between dark bars, and the flame
    double lx = s.lanternX, ly = s.lanternY, ls = s.lanternSize;
    if (ls <= 1.5) {
        c.set(int(lx), int(ly), 250);
        c.set(int(lx), int(ly) - 1, int(tone(100)));
        c.set(int(lx) + 1, int(ly), int(tone(120)));
    } else {
        double hw = ls * 0.42;
        fillPolygon(c,
                    {lx - hw, ly - ls * 0.5, lx + hw, ly - ls * 0.5, lx + hw * 0.9, ly + ls * 0.5, lx - hw * 0.9,
                     ly + ls * 0.5},
                    [&](int x, int y, int) {
                        double r = std::hypot((x + 0.5 - lx) / hw, (y + 0.5 - ly) / (ls * 0.5));
                        return int(tone(150 - 60 * r));
                    });
        fillPolygon(c, {lx - hw * 1.15, ly - ls * 0.5, lx, ly - ls * 0.8, lx + hw * 1.15, ly - ls * 0.5}, flat(0));
        stroke(c, lx, ly - ls * 0.8, lx, ly - ls * 0.95, ls * 0.05, ls * 0.05, flat(0));
        for (int k = -1; k <= 1; k += 2)
            stroke(c, lx + k * hw * 0.5, ly - ls * 0.5, lx + k * hw * 0.47, ly + ls * 0.5, std::max(0.5, ls * 0.035),
                   std::max(0.5, ls * 0.035), flat(int(tone(20))));
        stroke(c, lx - hw * 0.9, ly + ls * 0.52, lx + hw * 0.9, ly + ls * 0.52, std::max(0.5, ls * 0.06),
               std::max(0.5, ls * 0.06), flat(0));
        // flame: a teardrop, white at the heart
        double fh = ls * 0.5, fw = ls * 0.17;
        fillEllipse(c, lx, ly + fh * 0.2, fw, fh * 0.55, flat(250));
        fillPolygon(c,
                    {lx - fw * 0.8, ly + fh * 0.1, lx + (i % 2 ? 0.5 : -0.5) * fw * 0.3, ly - fh * 0.75, lx + fw * 0.8,
                     ly + fh * 0.1},
                    flat(250));
        if (ls > 8) stroke(c, lx, ly + fh * 0.55, lx, ly + fh * 0.85, 0.6, 0.6, flat(int(tone(40))));
    }
    return finish(c);
}

}  // namespace

std::vector<Picture> secondAnimation() {
    // Each frame is drawn to its record's packed length, but the walk (delta frames 2 to 25) to
    // one budget, the tightest of its records, so that its snow stays alike from step to step.
    const std::span<const FrameLayout> records = animationFrames(SecondAnimation);
    std::vector<size_t> budget(records.size());
    for (size_t i = 0; i < records.size(); ++i) budget[i] = records[i].length;
    const size_t walk = std::min_element(records.begin() + 2, records.begin() + 26, [](auto a, auto b) {
                            return a.length < b.length;
                        })->length;
    std::fill(budget.begin() + 2, budget.begin() + 26, walk);

    const size_t pixels = PackLayout[SecondAnimation].decoded;
    std::vector<Picture> frames;
    frames.push_back(draw(0, 0));
    for (int i = 1; i < Frames; ++i) {
        const Picture& prev = frames.back();
        int n = largestWithin(0, 4000, budget[size_t(i)] * 78 / 100, [&](int k) {
            Picture p = draw(i, k);
            return deltaTokenSize(prev.pixels.data(), p.pixels.data(), pixels);
        });
        frames.push_back(draw(i, n));
    }
    return frames;
}

}  // namespace zarno::art
