// Deviation: the virtual clock does not run beside the drawing; it advances one tick per wait,
// so a headless run, its frame log and its video are the same on every machine.
#include "platform/virtual/virtual_platform.h"

#include "platform/tick_audio.h"

namespace zarno::platform {

namespace {

uint64_t CallsAtStart = 0;
bool Held = false;
uint64_t CallsAtHold = 0;

void startClock() {
    CallsAtStart = timerCalls();
    Held = false;
}
void stopClock() {}

// Every wait takes exactly one tick.
void waitOneTick(bool (*)()) { callTimerHandler(); }

int64_t elapsedTicksMicros() { return ticksToMicros((Held ? CallsAtHold : timerCalls()) - CallsAtStart); }

// The virtual clock gives no interrupts of its own, so held or not every wait takes one tick;
// the ticks taken while held do not count as time, as on the desktop's clock.
void hold(bool held) {
    if (held == Held) return;
    if (held)
        CallsAtHold = timerCalls();
    else
        CallsAtStart += timerCalls() - CallsAtHold;
    Held = held;
}

bool openNothing(std::string&) { return true; }
void nothing() {}
void showNothing(const uint8_t*, const uint8_t*) {}
bool noWindow() { return false; }

// On the virtual clock nothing of the silent device is heard or kept, so nothing needs mixing.
void startNoSilentClock(uint32_t, int, Mixer) {}

}  // namespace

const ClockService VirtualClock = {startClock, stopClock, waitOneTick, elapsedTicksMicros, hold, elapsedTicksMicros};
const VideoService NoScreen = {openNothing, nothing, nothing, showNothing, nothing,
                               noWindow,    nullptr, nullptr, nullptr,     nullptr};
const AudioService VirtualAudio = {openTickOutput, closeTickOutput, renderTick, startNoSilentClock, nothing};

void useVirtualPlatform() {
    useClock(VirtualClock);
    useVideo(NoScreen);
    useAudio(VirtualAudio);
}

}  // namespace zarno::platform
