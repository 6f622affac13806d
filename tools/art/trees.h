// Bare winter trees, drawn as recursive branching strokes.
#pragma once
#include "art/draw.h"

namespace zarno::art {

struct TreeShape {
    double angleSpread = 0.45;  // radians between a branch and its children, on average
    double lengthScale = 0.72;  // child length over parent length
    double radiusScale = 0.66;  // child radius over parent radius
    double bend = 0.18;         // random bend of each segment
    double lift = 0.0;          // pull of the branches toward the vertical (positive) or down (negative)
    int depth = 7;
    int threeWay = 30;  // percent of branches that split in three
};

// Grows one branch from (x, y) upward at angle (0 = straight up, positive to the right).
void growTree(Canvas& c, Rng& rng, double x, double y, double angle, double length, double radius,
              const TreeShape& shape, const Paint& paint);

}  // namespace zarno::art
