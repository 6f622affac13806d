// Which implementation of the platform services runs this process.
#pragma once

namespace zarno::platform {

enum class Backend { Sdl, Virtual };

struct Startup {
    Backend backend = Backend::Sdl;
    bool fullscreen = false;
};

void selectBackend(const Startup& startup);
Backend backend();

// Set from a window close, Esc, SIGINT or SIGTERM; the engine polls it after each present.
bool quitRequested();
void requestQuit();

// Deviation: the desktop needs a way out of the show; the signal handlers only set the quit flag.
void installQuitSignals();

}  // namespace zarno::platform

namespace zarno::platform {
bool fullscreenAtStart();
void clearQuit();  // for tests
}  // namespace zarno::platform
