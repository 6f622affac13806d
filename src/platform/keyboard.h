// One key without echo.
#pragma once

namespace zarno::platform {

// The next character code 0-255, read without echo and without waiting for Enter;
// -1 when the input has ended (or a quit was requested) and no key can come.
int readKey();

// Puts the terminal back as it was found; safe to call more than once and from a signal handler.
void restoreTerminal();

// The two as the terminal of the process does them (the console in use calls them, see console.h).
int readTerminalKey();
void restoreTerminalSettings();

}  // namespace zarno::platform
