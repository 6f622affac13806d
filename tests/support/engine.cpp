#include "support/engine.h"

#include "core/buffers.h"
#include "display/present.h"
#include "platform/platform.h"
#include "platform/virtual/virtual_platform.h"
#include "timing/tick_clock.h"

namespace zarno::test {

namespace {
// Every test program runs on the virtual platform unless a test picks another implementation.
const bool VirtualPlatformFirst = (platform::useVirtualPlatform(), true);
}  // namespace

void startVirtualEngine() {
    platform::useVirtualPlatform();
    platform::clearQuit();
    resetTickClock();
    resetBuffers();
    PresentCount = 0;
    installTickClock();
}

void stopVirtualEngine() { resetTickClock(); }

}  // namespace zarno::test
