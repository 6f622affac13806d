// The page's one screen as the console uses it: the text screen, shown while no picture is.
#pragma once
#include <string_view>

namespace zarno::platform::web {

// Writes code page 437 text on the text screen (shown at once in text mode).
void writeText(std::string_view cp437);
// The answer key of a click at a cell on the current question's choices, or -1.
int clickedChoice(int column, int row);
// Puts what the screen shows now on the canvas, where it is not there yet: the picture last
// shown, or the text screen in the DAC's present colours.
void updateCanvas();

}  // namespace zarno::platform::web
