#include "driver/animation_player.h"

#include "core/study.h"
#include "display/film_look.h"
#include "display/present.h"
#include "store/codec.h"
#include "store/pack.h"
#include "timing/tick_clock.h"

namespace zarno {

namespace {

// TickCount is reset after the frame was decoded, so decoding does not shorten the hold;
// the test follows each present, so every frame is shown at least once.
void holdDecodedFrame() {
    TickCount = 0;
    do {
        FrameStartTick = TickCount;
        if (Study) [[unlikely]]
            Study->loop(LoopKind::Hold, FrameHold, static_cast<uint16_t>(FrameStartTick));
        drawFilmFrame();
        presentFrame();
    } while (!(TickCount > FrameHold));
}

}  // namespace

void playAnimation() {
    PackCursor = PackBase + 1;
    decodeFirstFrame();
    holdDecodedFrame();
    const uint8_t n = DeltaFrameCount;
    if (n == 0) return;
    // The test against n comes before the increase, so n = 255 plays 255 delta frames.
    for (FrameIndex = 1;; ++FrameIndex) {
        decodeDeltaFrame();
        holdDecodedFrame();
        if (FrameIndex == n) break;
    }
}

}  // namespace zarno
