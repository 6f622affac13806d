// Start-up, shutdown and the error exits.
#pragma once
#include <string>

namespace zarno {

struct ShowOptions {
    bool headless = false;
    bool fullscreen = false;
    std::string pack;  // another pack file; checked before the show
    std::string frameLog, framesDir, record, contactSheet;
    std::string sound = "ask";  // "ask", "none" or "gus"
};

void releaseResources();
// Leaves the terminal as it was found and ends the process.
[[noreturn]] void endProgram(int code);

// The whole program after the options: start-up, the three acts, shutdown. Returns the exit code.
int runProgram(const ShowOptions& options);

// Start-up steps 13 and 14: the landscape tables, the terrain maps and the row starts, in the
// order that decides the shared generator's sequence (with the disc tables, which draw nothing).
void buildPrecomputedMaps();

// Every piece of engine state back to the program's first values (for tests).
void resetEngine();

}  // namespace zarno
