// The soundtrack of a video export: on the virtual platform the sound kit renders each tick's
// share of audio (65,536 / 1,193,182 s at the mixing rate) into this file, in step with the clock.
#pragma once
#include <string>

namespace zarno::platform {

// Set by the recorder before the show; empty means no capture.
void setAudioCapturePath(const std::string& path);
const std::string& audioCapturePath();

// Set by the sound kit once it has written audio there (the audio device was chosen).
void setAudioCaptured(bool captured);
bool audioCaptured();

}  // namespace zarno::platform
