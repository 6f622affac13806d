// The soundtrack of a video export: on the virtual platform the sound kit renders each tick's
// share of audio (65,536 / 1,193,182 s at the mixing rate) into this file, in step with the clock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zarno::platform {

// Set by the recorder before the show; empty means no capture.
void setAudioCapturePath(const std::string& path);
const std::string& audioCapturePath();

// Set by the sound kit once it has written audio there (the audio device was chosen).
void setAudioCaptured(bool captured);
bool audioCaptured();

// One FNV-1a hash of every sample the kit has mixed tick by tick since the output opened, as
// 16-bit little-endian bytes: the same show gives the same hash on every platform that mixes so.
void resetMixedAudioHash();
void hashMixedAudio(const int16_t* samples, size_t count);
uint64_t mixedAudioHash();

}  // namespace zarno::platform
