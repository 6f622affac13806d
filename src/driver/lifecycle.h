// Start-up, shutdown and the error exits.
#pragma once
#include <cstdint>
#include <string>

namespace zarno {

struct ShowOptions {
    bool headless = false;
    bool fullscreen = false;
    bool inspect = false;  // the window's inspector from the first frame
    std::string pack;      // another pack file; checked before the show
    std::string frameLog, framesDir, record, contactSheet, audio;
    std::string quality = "standard";  // the video's: "standard" (H.264) or "archive" (lossless)
    std::string sound = "ask";         // "ask", "none" or "gus"
    std::string blur = "fastest";      // or a blur variant's name
    bool audioHash = false;            // the hash of the whole mixed audio after the farewell
    uint32_t inspectFrame = 0;         // the frame whose stages and state go into inspectTo; 0 for none
    std::string inspectTo;
    // The viewer's: how the window paces and shows the picture, the span to play, where
    // screenshots go and how loud the music is heard.
    std::string pacing = "host", scale = "fit", aspect = "4:3";
    std::string crt = "sharp";  // the look's name
    std::string size;           // the video's and the sized shots' frame, "" for the standard
    std::string start, end;
    std::string shots;
    int volume = 100;
};

// Frees the extended block and the four blocks and removes the tick clock, in that order.
void releaseResources();

// The whole program after the options: start-up, the three acts, shutdown, or the way out that a
// failed step or a missing span takes; every way out undoes what start-up did, in the
// shutdown's order. Returns the exit code; the caller ends the process.
int runProgram(const ShowOptions& options);

// The landscape tables, the terrain maps and the row starts, built once after the sound start-up
// and before the fade, in the order that decides the shared generator's sequence.
void buildPrecomputedMaps();

// The tick clock removed, the show's state back to its first values (resetShow) and the extended
// block given back (for tests).
void resetEngine();

}  // namespace zarno
