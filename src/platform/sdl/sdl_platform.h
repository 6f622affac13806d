// The desktop implementation: a timer thread with absolute deadlines, a window and the default
// audio output through SDL, and a thread that paces the player when nothing is heard.
#pragma once
#include <string>

#include "platform/audio_output.h"
#include "platform/pacing.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "platform/viewport.h"

namespace zarno::platform {

extern const ClockService ThreadClock;
extern const VideoService SdlVideo;
extern const AudioService SdlAudio;

// How the next window shows the show. Alt+Enter switches full screen later, C the CRT look.
struct WindowSettings {
    bool fullscreen = false;
    Pacing pacing = Pacing::Host;
    Scale scale = Scale::Fit;
    Aspect aspect = Aspect::Crt;
    bool crt = false;
};

// All three services, the window shown as settings say.
void useSdlPlatform(const WindowSettings& settings);

void setWindowSettings(const WindowSettings& settings);

// False with the reason when no window can be opened here (no display).
bool sdlDisplayAvailable(std::string& reason);

}  // namespace zarno::platform
