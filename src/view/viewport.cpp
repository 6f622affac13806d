/*
 * Places the picture in the window. Integer scaling tries multiples of 200 lines from the tallest
 * that fits the height downwards until the width fits too; otherwise the picture is fitted.
 */
#include "view/viewport.h"

#include <algorithm>

namespace zarno::view {

namespace {

// The picture's width for a height and its height for a width, rounded to the nearest pixel.
int widthFor(int height, Aspect aspect) { return aspect == Aspect::Crt ? (height * 4 + 1) / 3 : (height * 8 + 2) / 5; }
int heightFor(int width, Aspect aspect) { return aspect == Aspect::Crt ? (width * 3 + 2) / 4 : (width * 5 + 4) / 8; }

Rect centred(int width, int height, int w, int h) { return Rect{(width - w) / 2, (height - h) / 2, w, h}; }

Rect fitted(int width, int height, Aspect aspect) {
    int w = width;
    int h = heightFor(width, aspect);
    // Full width is tried first. A 4:3 picture in 1920x1080 would need 1440 lines, so the height
    // rules instead: 1440x1080 at x = 240.
    if (h > height) {
        h = height;
        w = widthFor(height, aspect);
    }
    return centred(width, height, std::min(w, width), h);
}

}  // namespace

Rect pictureRect(int width, int height, Scale scale, Aspect aspect) {
    if (width <= 0 || height <= 0) return Rect{};
    if (scale == Scale::Integer) {
        int lines = height / 200;
        while (lines > 0 && widthFor(lines * 200, aspect) > width) --lines;
        if (lines > 0) return centred(width, height, widthFor(lines * 200, aspect), lines * 200);
    }
    return fitted(width, height, aspect);
}

}  // namespace zarno::view
