/*
 * Finishes a frame: blurs the frame buffer in place, shows it at a retrace and holds it until the
 * tick count leaves FrameStartTick. The caller must set FrameStartTick before drawing, so that
 * drawing time counts towards the hold. The study, the observer and the control run after that
 * wait.
 */
#include "display/present.h"

#include "core/buffers.h"
#include "core/study.h"
#include "display/blur.h"
#include "platform/dac.h"
#include "platform/platform.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "timing/tick_clock.h"

namespace zarno {

namespace {
PresentObserver Observer = nullptr;
PresentControl Control = nullptr;
bool Shown = true;
}  // namespace

void setPresentObserver(PresentObserver observer) { Observer = observer; }
void setPresentControl(PresentControl control) { Control = control; }
void setPresentsShown(bool shown) { Shown = shown; }
bool presentsShown() { return Shown; }

void decayBlur() { runBlur(BlurPass::Decay, FrameBuffer); }

void presentFrame() {
    decayBlur();
    passStage(Stage::DecayBlur);
    int64_t shownMicros = 0;
    if (Shown) {
        platform::waitRetrace();
        platform::copyToScreen(FrameBuffer);
        shownMicros = platform::handedOverMicros();
    }
    // Only a change counts: a frame that took longer than a tick does not wait at all.
    while (TickCount.load() == FrameStartTick && !platform::quitRequested())
        platform::waitForTick([] { return TickCount.load() == FrameStartTick; });
    // Until here the frame in the making is number PresentCount + 1; the calls below expect it
    // already counted.
    ++PresentCount;
    if (Study) [[unlikely]]
        Study->presented();
    if (Shown && Observer)
        Observer({FrameBuffer, platform::dac(), static_cast<uint16_t>(TickCount.load()), PresentCount, shownMicros});
    if (Control) Control();
}

}  // namespace zarno
