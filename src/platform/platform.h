// What every platform implementation shares: the quit request and the way out of the process.
// Which implementation serves the clock, the screen and the audio output is chosen per service
// (timer.h, video.h, audio_output.h) by the program's entry point.
#pragma once
#include <string>

namespace zarno::platform {

// Set from a window close, Esc, SIGINT, SIGTERM, SIGHUP or SIGQUIT; the engine polls it after
// each present.
bool quitRequested();
void requestQuit();
void clearQuit();  // for tests

// How many quit requests have come so far: a wait that began after n of them gives up once
// there are more.
unsigned quitRequests();

// SIGHUP or SIGQUIT when one of them asked to quit, else 0: the program then keeps none of its
// outputs and, once cleaned up, ends by that signal.
int abandoningSignal();

// Deviation: the desktop needs a way out of the show; the signal handlers only set the quit
// flag, and the program leaves through its own shutdown.
void installQuitSignals();

// A reader of standard output that goes away makes the writes to it fail instead of ending the
// program: a run's outputs are still finished, and its exit code tells what became of them.
void ignoreClosedPipes();
// For a run whose standard output is what was asked for: the text written to it (a write that
// fails is remembered with its reason), then finishPrinting flushes it and returns code or, when
// anything written to it was lost (a full disk, a reader gone), says so on standard error in
// program's name and returns 1 in place of 0.
void printOut(const std::string& text);
int finishPrinting(const char* program, int code);

// The run's report after its farewell (the audio hash): a line on standard output, or where the
// entry point sends it. False, said on standard error, when it could not be written.
bool reportLine(const std::string& line);
void setReportSink(void (*sink)(const std::string& line));

// Leaves the terminal as it was found, removes every output file not finished, flushes the
// standard streams and ends the process: with code, or by the abandoning signal if one came.
// Ending with a code, it first tells the exit notice, if one is set.
[[noreturn]] void endProcess(int code);
void setExitNotice(void (*notice)(int code));

}  // namespace zarno::platform
