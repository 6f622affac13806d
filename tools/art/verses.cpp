// The four verse pictures. The first two are plain, in a few flat tones: a candle flame in rings
// of light, and a low sun whose rays fan over a dark field with a lone figure. The last two are
// dense and grainy: a dark figure in a white blizzard, and a staring eye burnt almost white.
#include <algorithm>
#include <cmath>

#include "art/draw.h"

namespace zarno::art {
namespace {

constexpr double Pi = 3.14159265358979;

// "guide us not e light": one candle on black, its light in flat rings.
Picture candle(int rings) {
    Canvas c(160, 100);
    const double fx = 80, fy = 40;
    c.each([&](int x, int y, int) {
        double r = std::hypot(x + 0.5 - fx, (y + 0.5 - fy) * 1.15);
        int band = int(r / 7.0);
        if (band >= rings) return 0;
        return int(tone(150 - 150.0 * band / rings)) / 10 * 10;
    });
    // the candle itself: a pale stick with a shaded right side, dripping wax at the top
    for (int y = 50; y < 100; ++y)
        for (int x = 73; x < 87; ++x) c.at(x, y) = int(tone(x < 83 ? 150 : 90));
    fillEllipse(c, 80, 50, 7, 2, flat(int(tone(170))));
    for (int y = 50; y < 58; ++y) c.at(75, y) = int(tone(175));
    // the wick and the flame
    for (int y = 46; y < 50; ++y) c.at(80, y) = 0;
    fillEllipse(c, 80, 41, 3.2, 5.5, flat(250));
    fillPolygon(c, {77, 40, 80, 30, 83, 40}, flat(250));
    fillEllipse(c, 80, 44, 1.2, 1.6, flat(int(tone(110))));
    // the table edge it stands on
    for (int y = 92; y < 100; ++y)
        for (int x = 0; x < 160; ++x)
            if (x < 73 || x >= 87) c.at(x, y) = y == 92 ? int(tone(80)) : int(tone(30));
    return finish(c);
}

// "blind us like e sun": a white sun low over a black field, rays in two flat tones, one figure.
Picture sun(int rays) {
    Canvas c(160, 100);
    const double sx = 80, sy = 62;
    c.each([&](int x, int y, int) {
        double a = std::atan2(y + 0.5 - sy, x + 0.5 - sx);
        int wedge = int(std::floor((a + Pi) / (2 * Pi) * rays * 2));
        double r = std::hypot(x + 0.5 - sx, y + 0.5 - sy);
        if (r < 22) return 250;
        if (r < 26) return int(tone(190));
        return int(tone(wedge % 2 ? 150 : 95));
    });
    // the dark field, its edge a low ridge
    for (int x = 0; x < 160; ++x) {
        int top = int(66 + 3 * std::sin(x * 0.05) + 2 * std::sin(x * 0.13 + 1));
        for (int y = top; y < 100; ++y) c.at(x, y) = 0;
    }
    // a lone figure on the ridge, shielding its eyes
    fillPolygon(c, {50, 67, 52, 52, 56, 52, 58, 67}, flat(0));
    fillEllipse(c, 54, 49.5, 2.2, 2.6, flat(0));
    stroke(c, 56, 54, 59, 50, 0.8, 0.7, flat(0));
    stroke(c, 59, 50, 56, 48.5, 0.7, 0.7, flat(0));
    return finish(c);
}

// "only in darkness": a dark hooded figure in a white, grainy blizzard.
Picture blizzard(int grain) {
    Canvas c(160, 100);
    double g = grain / 1000.0;
    c.each([&](int x, int y, int) {
        double base = 165 + 25 * (fbm(x / 18.0, y / 10.0, 3, 901) - 0.5) - 20 * (y / 100.0);
        double n = hashUnit(uint32_t(x), uint32_t(y), 902);
        if (n < g) base += (hashUnit(uint32_t(x), uint32_t(y), 903) - 0.5) * 120;
        return int(tone(base)) / 4 * 4;
    });
    // the figure: a tall dark cloak and hood, a little off centre, snow clinging to its shoulders
    const double fx = 96, fy = 98;
    fillPolygon(c, {fx - 9, fy - 56, fx + 9, fy - 56, fx + 20, fy, fx - 20, fy}, flat(0));
    fillEllipse(c, fx, fy - 62, 8, 10, flat(0));
    for (int x = int(fx - 10); x <= int(fx + 10); ++x)
        if (hashUnit(uint32_t(x), 0, 904) < 0.5)
            c.set(x, int(fy - 56 - (hashUnit(uint32_t(x), 1, 904) < 0.5)), int(tone(150)));
    // snow driving across everything, darker streaks over the figure
    Rng r(905);
    for (int k = 0; k < int(700 * g); ++k) {
        double x = r.range(0, 160), y = r.range(0, 100);
        int v = c.get(int(x), int(y)) == 0 ? int(tone(120)) : int(tone(80));
        stroke(c, x, y, x + 2.5, y + 1, 0.5, 0.5, flat(v));
    }
    return finish(c);
}

// "will we see e truth": an eye wide open, burnt almost white, grainy.
Picture truth(int grain) {
    Canvas c(160, 100);
    double g = grain / 1000.0;
    const double cx = 80, cy = 57, hw = 62;
    c.each([&](int x, int y, int) {
        double fx = x + 0.5, fy = y + 0.5, t = (fx - cx) / hw;
        double open = std::fabs(t) < 1 ? 28 * std::pow(1 - t * t, 0.7) : 0;
        double upper = cy - open * 1.05, lower = cy + open * 0.6;
        double d;
        double r = std::hypot(fx - cx, fy - cy + 2);
        if (fy > upper && fy < lower) {
            if (r < 8)
                d = 0;
            else if (r < 19)
                d = 70 + 60 * fbm(std::atan2(fy - cy, fx - cx) * 6 + 30, r / 3, 2, 911);
            else
                d = 190;
            if (fy - upper < 3 || lower - fy < 2) d = 20;
        } else {
            d = 175 + 20 * (fbm(fx / 9.0, fy / 9.0, 3, 912) - 0.5);
            if (fy < upper && fy > upper - 10 && std::fabs(t) < 1) d -= 30 * (1 - (upper - fy) / 10);
            double brow = cy - 45 + 0.003 * (fx - cx) * (fx - cx) + 0.05 * (fx - cx);
            if (std::fabs(fy - brow) < 4.5 && std::fabs(t) < 0.95) {
                double hair = fbm(fx / 1.2 - fy * 0.6, fy / 5.0, 2, 915);
                if (hair > 0.45) d = 40 + (1 - hair) * 60;
            }
        }
        double n = hashUnit(uint32_t(x), uint32_t(y), 913);
        if (n < g && d > 0) d += (hashUnit(uint32_t(x), uint32_t(y), 914) - 0.5) * 90;
        if (d <= 0) return 0;
        return int(tone(d)) / 4 * 4;
    });
    fillEllipse(c, cx - 7, cy - 8, 3, 2.5, flat(250));
    // lashes along the upper lid, sweeping up and out
    for (int k = 0; k < 30; ++k) {
        double t = -0.9 + 1.8 * k / 29.0, x0 = cx + t * hw;
        double y0 = cy - 28 * std::pow(1 - t * t, 0.7) * 1.05;
        double len = 3 + 3 * std::sqrt(1 - t * t);
        stroke(c, x0, y0, x0 + t * len * 0.8, y0 - len * 0.7, 0.8, 0.5, flat(0));
    }
    return finish(c);
}

}  // namespace

std::array<Picture, 4> versePictures() {
    return {fitToPack(VersePicture1, 88, 2, 40, candle), fitToPack(VersePicture2, 88, 3, 80, sun),
            fitToPack(VersePicture3, 90, 0, 1000, blizzard), fitToPack(VersePicture4, 90, 0, 1000, truth)};
}

}  // namespace zarno::art
