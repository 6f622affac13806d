#include "support/engine.h"

#include "display/buffers.h"
#include "display/present.h"
#include "platform/platform.h"
#include "timing/tick_clock.h"

namespace zarno::test {

void startVirtualEngine() {
    platform::selectBackend({platform::Backend::Virtual, false});
    platform::clearQuit();
    resetTickClock();
    resetBuffers();
    PresentCount = 0;
    installTickClock();
}

void stopVirtualEngine() { resetTickClock(); }

}  // namespace zarno::test
