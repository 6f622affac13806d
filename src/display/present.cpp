#include "display/present.h"

#include "core/buffers.h"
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

void decayBlur() {
    uint8_t* b = FrameBuffer;
    // In place and in increasing order: the left and upper neighbours already hold this
    // pass's values. Row 0 has no row above, so the pixel itself stands in for it.
    for (uint32_t i = 0; i < 320; ++i) {
        const unsigned s = b[(i - 1) & 0xFFFF] + b[i + 1] + b[i + 320] + b[i];
        const unsigned v = s >> 2;
        b[i] = static_cast<uint8_t>(v > 5 ? v - 5 : 0);
    }
    // The pass runs 319 bytes into the tail, whose bytes serve as a further row.
    for (uint32_t i = 320; i <= 64318; ++i) {
        const unsigned s = b[i - 1] + b[i + 1] + b[i - 320] + b[i + 320];
        const unsigned v = s >> 2;
        b[i] = static_cast<uint8_t>(v > 5 ? v - 5 : 0);
    }
}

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
