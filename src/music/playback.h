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

// Every step's failure is a sound failure (soundFailure): the operation then answers false (or
// nullptr), and the caller takes the program's way out.
void resetSoundSettings();
bool startSound();
void* startMusic(uint16_t firstChannel);  // the module record
bool stopMusic(void* moduleHandle);
bool stopSound();
// Text mode, "GUS Error" and the reason, and every started step undone.
void soundFailure();

}  // namespace zarno

namespace zarno::platform {
struct SoundKit;
}

namespace zarno {

// The kit the layer calls: nullptr is the platform's own; tests stand a recording kit in.
void useSoundKit(const platform::SoundKit* kit);

// The layer's six flags, in the order in which stopSound looks at them.
struct SoundSteps {
    bool updateRunning, modulePlaying, playerInitialised, channelsOpen, deviceInitialised, timerServiceStarted;
};
SoundSteps soundSteps();

inline constexpr const char* ModuleFileName = "zarno2.s3m";

}  // namespace zarno
