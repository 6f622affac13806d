/*
 * Stores the window settings for openWindow to read, then selects the desktop's three services.
 */
#include "platform/sdl/sdl_platform.h"

namespace zarno::platform {

void useSdlPlatform(const WindowSettings& settings) {
    setWindowSettings(settings);
    useClock(ThreadClock);
    useVideo(SdlVideo);
    useAudio(SdlAudio);
}

}  // namespace zarno::platform
