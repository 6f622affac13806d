// Drawing kit shared by the picture makers: a value canvas, hashing and noise, shapes, and the
// run-length size measures that the pictures are tuned against.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "art/art.h"
#include "store/pack_layout.h"

namespace zarno::art {

// Integer hash of three values; the base of all grain and noise (no library randomness).
uint32_t hash3(uint32_t a, uint32_t b, uint32_t c);
// Hash mapped to [0, 1).
double hashUnit(uint32_t a, uint32_t b, uint32_t c);

// Small fixed-seed generator for placing things (branches, flakes, stars).
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 0x9e3779b9u) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    int below(int n) { return n > 0 ? int(next() % uint32_t(n)) : 0; }
    double unit() { return double(next() >> 8) / double(1u << 24); }
    double range(double a, double b) { return a + (b - a) * unit(); }
};

// Smooth value noise in [0, 1) on a unit lattice, and a sum of octaves of it, also in [0, 1).
double valueNoise(double x, double y, uint32_t seed);
double fbm(double x, double y, int octaves, uint32_t seed);

// A picture under construction: one int per pixel, clamped and cleaned when finished.
struct Canvas {
    int w = 0;
    int h = 0;
    std::vector<int> v;
    Canvas(int width, int height, int fill = 0) : w(width), h(height), v(size_t(width) * height, fill) {}
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    int get(int x, int y) const {
        x = x < 0 ? 0 : (x >= w ? w - 1 : x);
        y = y < 0 ? 0 : (y >= h ? h - 1 : y);
        return v[size_t(y) * w + x];
    }
    void set(int x, int y, int value) {
        if (inside(x, y)) v[size_t(y) * w + x] = value;
    }
    int& at(int x, int y) { return v[size_t(y) * w + x]; }
    // Every pixel through f(x, y, old value).
    void each(const std::function<int(int, int, int)>& f);
};

// Shapes. A "paint" callback gives the value of each covered pixel from its position and old value.
using Paint = std::function<int(int x, int y, int old)>;
Paint flat(int value);
void fillPolygon(Canvas& c, const std::vector<double>& xy, const Paint& paint);
void fillEllipse(Canvas& c, double cx, double cy, double rx, double ry, const Paint& paint);
// A stroke from (x0, y0) to (x1, y1) whose radius goes from r0 to r1 (round ends).
void stroke(Canvas& c, double x0, double y0, double x1, double y1, double r0, double r1, const Paint& paint);

// Seen through the film copy a value v shows at about 0.92 (v - 40): tone(d) gives the value that
// shows as d (0 black, about 195 the brightest white that can show).
double tone(double d);

// Clamp to 0..255 and send every black index (below 39) to 0; the result never holds 1.
Picture finish(const Canvas& c);

// Greedy token size of a stream of pixels: runs of one value, 63 at most per token; a lone pixel
// up to 192 is one byte, every run and every lone pixel above 192 two.
size_t tokenSize(const uint8_t* px, size_t n);
// The same for a delta frame over its first n pixels: unchanged pixels become the skip value 1.
size_t deltaTokenSize(const uint8_t* prev, const uint8_t* cur, size_t n);

// The largest level in [lo, hi] whose cost stays at or below limit, for a cost that grows with the
// level; lo when even lo is over.
int largestWithin(int lo, int hi, size_t limit, const std::function<size_t(int)>& cost);

// The picture draw gives at the largest level in [lo, hi] whose token size stays within percent
// of the resource's packed length: as much detail as the pack has room for, with a margin.
Picture fitToPack(Resource resource, int percent, int lo, int hi, const std::function<Picture(int)>& draw);

}  // namespace zarno::art
