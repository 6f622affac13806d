// Deviation: the virtual clock does not run beside the drawing; it advances one tick per wait,
// so a headless run, its frame log and its video are the same on every machine.
#include "platform/virtual/virtual_platform.h"

#include "platform/tick_audio.h"

namespace zarno::platform {

namespace {

uint64_t CallsAtStart = 0;

void startClock() { CallsAtStart = timerCalls(); }
void stopClock() {}

// Every wait takes exactly one tick.
void waitOneTick(bool (*)()) { callTimerHandler(); }

int64_t elapsedTicksMicros() { return ticksToMicros(timerCalls() - CallsAtStart); }

bool openNothing(std::string&) { return true; }
void nothing() {}
void showNothing(const uint8_t*, const uint8_t*) {}
bool noWindow() { return false; }

// On the virtual clock nothing of the silent device is heard or kept, so nothing needs mixing.
void startNoSilentClock(uint32_t, int, Mixer) {}

}  // namespace

const ClockService VirtualClock = {startClock, stopClock, waitOneTick, elapsedTicksMicros};
const VideoService NoScreen = {openNothing, nothing, nothing, showNothing, nothing, noWindow};
const AudioService VirtualAudio = {openTickOutput, closeTickOutput, renderTick, startNoSilentClock, nothing};

void useVirtualPlatform() {
    useClock(VirtualClock);
    useVideo(NoScreen);
    useAudio(VirtualAudio);
}

}  // namespace zarno::platform
