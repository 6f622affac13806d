#include "platform/sdl/sdl_platform.h"

namespace zarno::platform {

void useSdlPlatform(bool fullscreen) {
    setSdlFullscreenAtStart(fullscreen);
    useClock(ThreadClock);
    useVideo(SdlVideo);
    useAudio(SdlAudio);
}

}  // namespace zarno::platform
