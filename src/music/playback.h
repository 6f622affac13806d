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

// Replaces the last two steps of soundFailure (release and end) for tests; it must not return
// normally (a test's exit throws).
void setSoundFailureExit(void (*exit)());

// The layer's six flags, in the order in which stopSound looks at them.
struct SoundSteps {
    bool updateRunning, modulePlaying, playerInitialised, channelsOpen, deviceInitialised, timerServiceStarted;
};
SoundSteps soundSteps();

inline constexpr const char* ModuleFileName = "zarno2.s3m";

}  // namespace zarno
