// The page's one screen as the console uses it: the text screen, shown while no picture is.
#pragma once
#include <string_view>

namespace zarno::platform::web {

// Writes code page 437 text on the text screen (shown at once in text mode).
void writeText(std::string_view cp437);
// The answer key of a click at a cell on the current question's choices, or -1.
int clickedChoice(int column, int row);

}  // namespace zarno::platform::web
