// What every platform implementation shares: the quit request and the way out of the process.
// Which implementation serves the clock, the screen and the audio output is chosen per service
// (timer.h, video.h, audio_output.h) by the program's entry point.
#pragma once

namespace zarno::platform {

// Set from a window close, Esc, SIGINT or SIGTERM; the engine polls it after each present.
bool quitRequested();
void requestQuit();
void clearQuit();  // for tests

// Deviation: the desktop needs a way out of the show; the signal handlers only set the quit flag.
void installQuitSignals();

// Leaves the terminal as it was found, flushes the standard streams and ends the process.
[[noreturn]] void endProcess(int code);

}  // namespace zarno::platform
