// The virtual platform: a clock that advances exactly one tick whenever the engine waits for
// one, no screen, and audio mixed tick by tick into the tick audio sink. Every run on it gives
// the same frames and the same sound, as fast as the machine can draw them.
#pragma once

#include "platform/audio_output.h"
#include "platform/timer.h"
#include "platform/video.h"

namespace zarno::platform {

extern const ClockService VirtualClock;
extern const VideoService NoScreen;
extern const AudioService VirtualAudio;

// All three services.
void useVirtualPlatform();

}  // namespace zarno::platform
