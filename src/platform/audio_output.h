// Where the sound kit's mix goes: the audio output of the machine (device 0) and the clock that
// paces the player when nothing is heard (device 1).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zarno::platform {

// Fills frames frames of 16-bit samples (channels interleaved) from the player.
using Mixer = void (*)(int16_t* samples, size_t frames);

// An audio implementation. The open calls answer 0, or with why the kit's failure code.
struct AudioService {
    // Device 0: what mix gives is heard (or kept).
    int (*openOutput)(uint32_t rate, int channels, Mixer mix, std::string& why);
    int (*closeOutput)(std::string& why);
    // Called at every timer interrupt while the output is open; nullptr when the output asks
    // for its samples by itself.
    void (*tick)();
    // Device 1: the player runs on a clock of the implementation's own; the mix is dropped.
    void (*startSilent)(uint32_t rate, int channels, Mixer mix);
    void (*stopSilent)();
};

// The audio from now on; a device that is open keeps the implementation it was opened with.
void useAudio(const AudioService& audio);
const AudioService& audio();

}  // namespace zarno::platform
