// The thin layer over the module player kit.
#pragma once
#include <cstdint>

namespace zarno {

struct SoundSettingsRecord {
    int16_t deviceNumber;
    int16_t port;
    uint8_t irq;
    uint8_t dma;
    uint16_t mixingRate;
    uint16_t outputMode;  // bit 0 mono, bit 1 stereo
};

extern SoundSettingsRecord SoundSettings;

void resetSoundSettings();
void startSound();
void* startMusic(uint16_t firstChannel);  // the module record; ends the program on failure
void stopMusic(void* moduleHandle);
void stopSound();
[[noreturn]] void soundFailure();

}  // namespace zarno

namespace zarno::platform {
struct SoundKit;
}

namespace zarno {

// The kit the layer calls: nullptr is the platform's own; tests stand a recording kit in.
void useSoundKit(const platform::SoundKit* kit);

// The way out after a sound failure has undone the layer's steps: the driver's releases what the
// start-up took and ends the program; a test's throws. It must not return normally. Without
// one, the process ends at once.
void setSoundFailureExit(void (*exit)());

// The layer's six flags, in the order in which stopSound looks at them.
struct SoundSteps {
    bool updateRunning, modulePlaying, playerInitialised, channelsOpen, deviceInitialised, timerServiceStarted;
};
SoundSteps soundSteps();

inline constexpr const char* ModuleFileName = "zarno2.s3m";

}  // namespace zarno
