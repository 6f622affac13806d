// The audio output that follows the timer: at every interrupt it mixes exactly that tick's
// share (65,536 / 1,193,182 s at the mixing rate) and hands it to a sink, so that sound and
// picture stay together on any clock. The virtual platform uses it, and so may any platform
// whose sound is not pulled by a device of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/audio_output.h"

namespace zarno::platform {

// Where the mixed ticks go. open is called when the output opens, write with every tick's
// samples (channels interleaved), close when it closes; a false open or close says why.
struct TickAudioSink {
    bool (*open)(uint32_t rate, int channels, std::string& why);
    void (*write)(const int16_t* samples, size_t count);
    bool (*close)(std::string& why);
};

// nullptr: the ticks are mixed and dropped. Set before the output opens.
void setTickAudioSink(const TickAudioSink* sink);

// The output's three calls, for an AudioService.
int openTickOutput(uint32_t rate, int channels, Mixer mix, std::string& why);
int closeTickOutput(std::string& why);
void renderTick();

// One FNV-1a hash of every sample mixed since the output last opened, as 16-bit little-endian
// bytes: the same show gives the same hash wherever it is mixed tick by tick.
uint64_t mixedAudioHash();

// For the viewer's pause and replays (driver/viewer.cpp), the output can be held. Held, the
// ticks mix nothing and go to no sink. resumeTickOutputAt releases it as though exactly `ticks`
// ticks had passed since it opened, so that the next tick mixes the share an uninterrupted run
// mixes there.
void holdTickOutput();
void resumeTickOutputAt(uint64_t ticks);

// The frames mixed since the output opened, as an uninterrupted run counts them (a resume sets
// the count where that run has it): the place in the show's sound of the frame mixed next.
uint64_t framesMixed();

// Audio frames due after ticks ticks at rate Hz.
uint64_t framesAfterTicks(uint64_t ticks, uint32_t rate);

}  // namespace zarno::platform
