// Where the 320x200 picture lies in the window.
#pragma once

namespace zarno::view {

// Deviation: the PC's monitor showed the picture one way; a desktop window offers a choice of
// size and shape.
enum class Scale {
    Fit,      // as large as the window allows
    Integer,  // the largest whole number of screen lines per picture line
};
enum class Aspect {
    Crt,     // 4:3, each pixel 1.2 times taller than wide, as on the PC's monitor
    Square,  // square pixels: 320x200 proportions
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The picture's rectangle in a window of width x height pixels, centred. Integer scaling that
// cannot give even one screen line per picture line falls back to fitting.
Rect pictureRect(int width, int height, Scale scale, Aspect aspect);

}  // namespace zarno::view
