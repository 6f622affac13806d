#include "platform/platform.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/keyboard.h"

namespace zarno::platform {

namespace {
std::atomic<bool> QuitFlag{false};

void onQuitSignal(int) { QuitFlag.store(true); }
}  // namespace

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

void endProcess(int code) {
    restoreTerminal();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

}  // namespace zarno::platform
