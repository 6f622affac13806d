// The desktop implementation: a timer thread with absolute deadlines, a window and the default
// audio output through SDL, and a thread that paces the player when nothing is heard.
#pragma once
#include <string>

#include "platform/audio_output.h"
#include "platform/timer.h"
#include "platform/video.h"

namespace zarno::platform {

extern const ClockService ThreadClock;
extern const VideoService SdlVideo;
extern const AudioService SdlAudio;

// All three services; the window opens in full screen when asked.
void useSdlPlatform(bool fullscreen);

// Whether the next window opens in full screen (Alt+Enter switches it later).
void setSdlFullscreenAtStart(bool fullscreen);

// False with the reason when no window can be opened here (no display).
bool sdlDisplayAvailable(std::string& reason);

}  // namespace zarno::platform
