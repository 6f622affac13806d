// The first animation, the wide picture and its pan, two zooms and the second animation.
#include <cstring>

#include "core/buffers.h"
#include "core/study.h"
#include "display/film_look.h"
#include "display/text.h"
#include "driver/acts.h"
#include "driver/animation_player.h"
#include "driver/scene_loop.h"
#include "effects/zoom.h"
#include "platform/extended.h"
#include "store/codec.h"
#include "store/pack.h"

namespace zarno {

// Left column of the window at each pan step, read together with PanRows by panWindow; both tables
// need an entry for each of pan's 50 steps.
const uint8_t PanColumns[50] = {198, 197, 195, 196, 195, 194, 192, 190, 187, 184, 181, 178, 174, 170, 166, 162, 157,
                                152, 146, 140, 133, 126, 119, 112, 105, 98,  91,  85,  79,  73,  68,  62,  56,  50,
                                45,  40,  35,  30,  26,  22,  19,  16,  13,  11,  9,   7,   5,   3,   1,   0};
// The row goes up from 73 to 0 at steps 31 and 32, then down to 44 at step 49, where the pan
// rests.
const uint8_t PanRows[50] = {73, 72, 71, 70, 69, 68, 67, 64, 61, 58, 54, 50, 46, 42, 38, 34, 30,
                             26, 22, 18, 15, 13, 11, 9,  7,  6,  5,  4,  3,  2,  1,  0,  0,  1,
                             2,  3,  4,  5,  6,  8,  10, 12, 16, 20, 24, 28, 32, 36, 40, 44};

namespace {

constexpr int WideWidth = PackLayout[WidePicture].width;

// A step becomes one offset into rows WideWidth apart: step 31 has row 0 and column 62, so 62;
// step 49 has row 44 and column 0, so 44 * WideWidth.
uint16_t panWindow(int step) { return static_cast<uint16_t>(PanRows[step] * WideWidth + PanColumns[step]); }

// PackBase moves on by skipped bytes to the animation's count byte, which the player then plays.
void playAnimationAfter(uint32_t skipped) {
    // Each call goes on from where PackBase was left: firstAnimation from 9257 to 33992,
    // secondAnimation by 90191 more to 124183, counted from the pack's start.
    PackBase += skipped;
    PackCursor = PackBase;
    DeltaFrameCount = platform::readByte(PackCursor);
    playAnimation();
}

// The factor falls by 2 after each frame: 64, 62, ... , 2, and the loop leaves it at 0.
void zoomHeldPicture() {
    ZoomFactor = 64;
    // This shows 32 frames: the test follows the subtraction, so factor 2 is still drawn, and 0
    // ends the loop before the unsigned factor could wrap.
    do {
        FrameStartTick = TickCount;
        if (Study) [[unlikely]]
            Study->loop(LoopKind::Zoom, 2, ZoomFactor);
        zoomHeldFrame();
        drawFilmFrame();
        presentFrame();
        ZoomFactor = static_cast<uint16_t>(ZoomFactor - 2);
    } while (ZoomFactor >= 2);
}

void firstAnimation() {
    beginScene("first animation");
    static_assert(PackLayout[ScrollPicture].offset + 24735 == PackLayout[FirstAnimation].offset);
    playAnimationAfter(24735);
    // Decoded before the next scene begins, since the pan's three scenes draw windows of it and
    // firstZoom copies from it.
    decodeWidePicture();
}

void widePicture() {
    beginScene("wide picture");
    WindowOffset = panWindow(0);
    timedScene(400, [] {
        drawPanFrame();
        drawText(10, 175, 255, "invierno mdcdcxvi");
    });
}

void pan() {
    beginScene("pan");
    for (int step = 0; step < 50; ++step) {
        WindowOffset = panWindow(step);
        timedScene(6, [] {
            drawPanFrame();
            drawText(10, 175, 255, "no quiero ir de paseo");
        });
    }
}

void panAtRest() {
    beginScene("pan at rest");
    // Sets no WindowOffset: the window is the one pan left at step 49, the same that firstZoom
    // copies.
    timedScene(200, [] {
        drawPanFrame();
        drawText(10, 175, 255, "no lo haga por favor");
    });
}

void firstZoom() {
    beginScene("first zoom");
    for (int y = 0; y < 100; ++y) std::memcpy(HeldFrame + y * 160, PictureBuffer + panWindow(49) + y * WideWidth, 160);
    zoomHeldPicture();
}

void secondAnimation() {
    beginScene("second animation");
    static_assert(PackLayout[FirstAnimation].offset + 90191 == PackLayout[SecondAnimation].offset);
    playAnimationAfter(90191);
    // secondZoom fills no HeldFrame of its own; it zooms what is held here.
    holdFrame();
}

void secondZoom() {
    beginScene("second zoom");
    zoomHeldPicture();
}

}  // namespace

const std::array<ScenePlayer, 7> MiddleScenes = {firstAnimation, widePicture,     pan,       panAtRest,
                                                 firstZoom,      secondAnimation, secondZoom};

void runMiddleAct() {
    for (ScenePlayer play : MiddleScenes) play();
}

}  // namespace zarno
