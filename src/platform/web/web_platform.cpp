#include "platform/web/web_platform.h"

namespace zarno::platform::web {

void useWebPlatform() {
    useClock(PageClock);
    useVideo(Canvas);
    useAudio(PageAudio);
    useConsole(PageConsole);
}

}  // namespace zarno::platform::web
