/*
 * Brings the engine up and down on the virtual platform for tests; static initialisation here also
 * makes that platform the default. startVirtualEngine prepares just the clock and the show state,
 * while startVirtualShow goes on to load the built pack and enter graphics. Both clear the quit
 * flag and reset state before installing the clock, so an earlier test's leftovers do not carry
 * over.
 */
#include "support/engine.h"

#include "core/buffers.h"
#include "display/palette.h"
#include "display/present.h"
#include "display/text.h"
#include "driver/lifecycle.h"
#include "driver/show_state.h"
#include "platform/platform.h"
#include "platform/posix/posix_platform.h"
#include "platform/virtual/virtual_platform.h"
#include "store/extended_block.h"
#include "store/pack.h"
#include "timing/tick_clock.h"

namespace zarno::test {

namespace {
// Every test program runs on the virtual platform, and starts programs as the desktop does,
// unless a test picks another implementation.
const bool VirtualPlatformFirst =
    (platform::useVirtualPlatform(), platform::useProcesses(platform::PosixProcesses), true);
}  // namespace

void startVirtualEngine() {
    platform::useVirtualPlatform();
    platform::clearQuit();
    resetTickClock();
    resetShow();
    installTickClock();
}

void stopVirtualEngine() { resetTickClock(); }

bool startVirtualShow() {
    platform::useVirtualPlatform();
    platform::clearQuit();
    resetEngine();
    ExtendedHandle = allocExtended(320);
    installTickClock();
    expandFont();
    PackBase = PackStart = lockExtended(ExtendedHandle);
    if (openForReading(ZARNO_BUILD_DIR "/zarno2.pak", PackFileHandle) != 0 ||
        loadFileTail(PackFileHandle, HeightMap, PackSize, PackBase) != 0)
        return false;
    // The maps come after the load, which uses HeightMap as its transfer buffer and overwrites
    // what it held.
    buildPrecomputedMaps();
    std::string reason;
    return enterGraphics(reason);
}

void stopVirtualShow() {
    removeTickClock();
    freeExtended(ExtendedHandle);
}

}  // namespace zarno::test
