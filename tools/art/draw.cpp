/*
 * Paints pictures as plain ints and measures how small they pack. One integer hash feeds the
 * lattice noise, which is summed into octaves; the shapes clip themselves to the canvas and pass
 * every covered pixel through a paint callback. Finishing comes last and turns the ints into
 * bytes, the form the size measures read. Nothing is kept between calls, so equal arguments give
 * equal noise, and the size search can redraw a picture at many levels.
 */
#include "art/draw.h"

#include <algorithm>
#include <cmath>

namespace zarno::art {

uint32_t hash3(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9e3779b1u ^ (b + 0x7f4a7c15u) * 0x85ebca77u ^ (c + 0x165667b1u) * 0xc2b2ae3du;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Dropping 8 bits leaves 24, so the largest result is 16777215 / 16777216, still below 1.
double hashUnit(uint32_t a, uint32_t b, uint32_t c) { return double(hash3(a, b, c) >> 8) / double(1u << 24); }

double valueNoise(double x, double y, uint32_t seed) {
    // Floor, not a plain cast, keeps the fraction in [0, 1) for negative coordinates too: -0.25
    // gives cell -1 and fraction 0.75.
    double fx = std::floor(x), fy = std::floor(y);
    int ix = int(fx), iy = int(fy);
    double tx = x - fx, ty = y - fy;
    // Smoothstep flattens the slope at the lattice lines, so cell borders don't show as creases.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto corner = [&](int dx, int dy) { return hashUnit(uint32_t(ix + dx), uint32_t(iy + dy), seed); };
    double a = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * tx;
    double b = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * tx;
    return a + (b - a) * ty;
}

// Needs at least one octave, since the sum is divided by the total amplitude. The odd scale and
// the shifts keep the octaves' lattices from lining up.
double fbm(double x, double y, int octaves, uint32_t seed) {
    double sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * valueNoise(x, y, seed + uint32_t(i) * 101u);
        norm += amp;
        amp *= 0.5;
        x = x * 2.03 + 17.1;
        y = y * 2.03 + 5.3;
    }
    return sum / norm;
}

// Works in place, row by row: an f that reads neighbours sees new values above and to the left,
// old ones elsewhere.
void Canvas::each(const std::function<int(int, int, int)>& f) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) at(x, y) = f(x, y, at(x, y));
}

Paint flat(int value) {
    return [value](int, int, int) { return value; };
}

void fillPolygon(Canvas& c, const std::vector<double>& xy, const Paint& paint) {
    size_t n = xy.size() / 2;
    if (n < 3) return;
    for (int y = 0; y < c.h; ++y) {
        double sy = y + 0.5;
        std::vector<double> xs;
        for (size_t i = 0; i < n; ++i) {
            double x0 = xy[2 * i], y0 = xy[2 * i + 1];
            double x1 = xy[2 * ((i + 1) % n)], y1 = xy[2 * ((i + 1) % n) + 1];
            // The half-open test counts a vertex shared by two edges once and skips level edges,
            // so y1 - y0 is never 0 here.
            if ((y0 <= sy && y1 > sy) || (y1 <= sy && y0 > sy)) xs.push_back(x0 + (sy - y0) / (y1 - y0) * (x1 - x0));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Fills pixels whose centres lie between the crossings: 2.2 to 5.5 gives x = 2 to 5.
            int a = std::max(0, int(std::ceil(xs[i] - 0.5)));
            int b = std::min(c.w - 1, int(std::floor(xs[i + 1] - 0.5)));
            for (int x = a; x <= b; ++x) c.at(x, y) = paint(x, y, c.at(x, y));
        }
    }
}

void fillEllipse(Canvas& c, double cx, double cy, double rx, double ry, const Paint& paint) {
    if (rx <= 0 || ry <= 0) return;
    int y0 = std::max(0, int(std::floor(cy - ry))), y1 = std::min(c.h - 1, int(std::ceil(cy + ry)));
    int x0 = std::max(0, int(std::floor(cx - rx))), x1 = std::min(c.w - 1, int(std::ceil(cx + rx)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) c.at(x, y) = paint(x, y, c.at(x, y));
        }
}

void stroke(Canvas& c, double x0, double y0, double x1, double y1, double r0, double r1, const Paint& paint) {
    double rmax = std::max(r0, r1);
    int bx0 = std::max(0, int(std::floor(std::min(x0, x1) - rmax - 1)));
    int bx1 = std::min(c.w - 1, int(std::ceil(std::max(x0, x1) + rmax + 1)));
    int by0 = std::max(0, int(std::floor(std::min(y0, y1) - rmax - 1)));
    int by1 = std::min(c.h - 1, int(std::ceil(std::max(y0, y1) + rmax + 1)));
    double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x) {
            double px = x + 0.5 - x0, py = y + 0.5 - y0;
            // Nearest point on the segment, as a fraction; a zero-length stroke takes 0 and
            // becomes a dot of radius r0.
            double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
            double ex = px - t * dx, ey = py - t * dy;
            double r = r0 + (r1 - r0) * t;
            r = std::max(r, 0.5);  // the thinnest stroke still covers its centre pixel
            if (ex * ex + ey * ey <= r * r) c.at(x, y) = paint(x, y, c.at(x, y));
        }
}

double tone(double d) { return d <= 0 ? 0.0 : std::min(255.0, 40.0 + 1.08 * d); }

Picture finish(const Canvas& c) {
    Picture p{c.w, c.h, std::vector<uint8_t>(c.v.size())};
    for (size_t i = 0; i < c.v.size(); ++i) {
        int v = std::clamp(c.v[i], 0, 255);
        // A 1 left in a picture would read as the skip value in deltaTokenSize.
        p.pixels[i] = uint8_t(v < 39 ? 0 : v);
    }
    return p;
}

size_t tokenSize(const uint8_t* px, size_t n) {
    size_t bytes = 0;
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && j - i < 63 && px[j] == px[i]) ++j;
        // 70 equal pixels make runs of 63 and 7, 4 bytes.
        bytes += (j - i == 1 && px[i] <= 192) ? 1 : 2;
        i = j;
    }
    return bytes;
}

size_t deltaTokenSize(const uint8_t* prev, const uint8_t* cur, size_t n) {
    std::vector<uint8_t> d(n);
    for (size_t i = 0; i < n; ++i) d[i] = cur[i] == prev[i] ? 1 : cur[i];
    return tokenSize(d.data(), n);
}

int largestWithin(int lo, int hi, size_t limit, const std::function<size_t(int)>& cost) {
    if (cost(lo) > limit) return lo;
    while (lo < hi) {
        // Rounds up so that lo = mid always advances; with lo 4 and hi 5, rounding down would loop
        // forever.
        int mid = lo + (hi - lo + 1) / 2;
        if (cost(mid) <= limit)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// The picture must hold at least layout.decoded pixels, and draw must repeat itself exactly, as
// the chosen level is drawn again for the result.
Picture fitToPack(Resource resource, int percent, int lo, int hi, const std::function<Picture(int)>& draw) {
    const ResourceLayout& layout = PackLayout[resource];
    const int level = largestWithin(lo, hi, size_t(layout.packed) * size_t(percent) / 100, [&](int n) {
        const Picture p = draw(n);
        return tokenSize(p.pixels.data(), layout.decoded);
    });
    return draw(level);
}

}  // namespace zarno::art
