// Start-up, shutdown and the error exits.
#pragma once
#include <string>

namespace zarno {

struct ShowOptions {
    bool headless = false;
    bool fullscreen = false;
    std::string pack;  // another pack file; checked before the show
    std::string frameLog, framesDir, record, contactSheet;
    std::string sound;  // "", "none" or "gus"
};

void releaseResources();
// Leaves the terminal as it was found and ends the process.
[[noreturn]] void endProgram(int code);

// The whole program after the options: start-up, the three acts, shutdown. Returns the exit code.
int runProgram(const ShowOptions& options);

// Every piece of engine state back to the program's first values (for tests).
void resetEngine();

}  // namespace zarno
