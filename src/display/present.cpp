#include "display/present.h"

#include "core/buffers.h"
#include "display/blur.h"
#include "platform/dac.h"
#include "platform/platform.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "timing/tick_clock.h"

namespace zarno {

uint32_t PresentCount = 0;

namespace {
PresentObserver Observer = nullptr;
}

void setPresentObserver(PresentObserver observer) { Observer = observer; }

void decayBlur() { runBlur(BlurPass::Decay, FrameBuffer); }

void presentFrame() {
    decayBlur();
    platform::waitRetrace();
    platform::copyToScreen(FrameBuffer);
    // Only a change counts: a frame that took longer than a tick does not wait at all.
    while (TickCount.load() == FrameStartTick && !platform::quitRequested())
        platform::waitForTick([] { return TickCount.load() == FrameStartTick; });
    ++PresentCount;
    if (Observer) Observer({FrameBuffer, platform::dac(), static_cast<uint16_t>(TickCount.load())});
    // Deviation: the viewer may end the show; the driver then runs the normal shutdown.
    if (platform::quitRequested()) throw ShowStopped{};
}

}  // namespace zarno
