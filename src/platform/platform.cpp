#include "platform/platform.h"

#include <atomic>
#include <csignal>

namespace zarno::platform {

namespace {
Startup Current;
std::atomic<bool> QuitFlag{false};

void onQuitSignal(int) { QuitFlag.store(true); }
}  // namespace

void selectBackend(const Startup& startup) { Current = startup; }
Backend backend() { return Current.backend; }
bool fullscreenAtStart() { return Current.fullscreen; }

bool quitRequested() { return QuitFlag.load(); }
void requestQuit() { QuitFlag.store(true); }
void clearQuit() { QuitFlag.store(false); }

void installQuitSignals() {
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking key read returns and sees the flag
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace zarno::platform
