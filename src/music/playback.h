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
