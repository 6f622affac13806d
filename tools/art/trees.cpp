/*
 * Draws a bare tree by recursion: growTree starts branch with the shape's depth, and branch
 * strokes itself, then calls itself for two or three children at its tip. The caller's generator
 * supplies all the randomness, so an added or dropped draw changes the rest of the tree and
 * whatever is drawn from that generator next.
 */
#include "art/trees.h"

#include <cmath>

namespace zarno::art {
namespace {

void branch(Canvas& c, Rng& rng, double x, double y, double angle, double length, double radius, int depth,
            const TreeShape& s, const Paint& paint) {
    // Each branch is three slightly bent segments.
    double a = angle;
    double seg = length / 3;
    double r = radius;
    for (int i = 0; i < 3; ++i) {
        a += rng.range(-s.bend, s.bend) - s.lift * a * 0.15;
        double nx = x + seg * std::sin(a), ny = y - seg * std::cos(a);
        // Three such steps taper the branch: at radiusScale 0.66 each keeps 0.887, leaving about
        // 0.70 at the tip for the children.
        double nr = r * (1.0 - (1.0 - s.radiusScale) / 3.0);
        stroke(c, x, y, nx, ny, r, nr, paint);
        x = nx;
        y = ny;
        r = nr;
    }
    if (depth <= 0 || length < 2.0) return;
    int n = rng.below(100) < s.threeWay ? 3 : 2;
    for (int k = 0; k < n; ++k) {
        double side = n == 2 ? (k == 0 ? -1.0 : 1.0) : double(k - 1);
        double da = side * s.angleSpread * rng.range(0.6, 1.3) + rng.range(-0.1, 0.1);
        double len = length * s.lengthScale * rng.range(0.8, 1.15);
        branch(c, rng, x, y, a + da, len, r * (n == 3 && k == 1 ? 0.9 : 1.0), depth - 1, s, paint);
    }
}

}  // namespace

void growTree(Canvas& c, Rng& rng, double x, double y, double angle, double length, double radius,
              const TreeShape& shape, const Paint& paint) {
    branch(c, rng, x, y, angle, length, radius, shape.depth, shape, paint);
}

}  // namespace zarno::art
