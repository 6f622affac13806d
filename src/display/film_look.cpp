#include "display/film_look.h"

#include "core/buffers.h"
#include "core/random.h"
#include "display/blur.h"
#include "store/pack_layout.h"

namespace zarno {

namespace {

constexpr int CopiedRows = 99;
constexpr int CopiedColumns = 159;
constexpr int PanWidth = PackLayout[WidePicture].width;  // the wide picture's rows in PictureBuffer

// The doubled copy: source pixel (c, r) goes to FrameBuffer (2c + dx, 2r + dy), offsets
// modulo 65,536, so rows shaken off the picture wrap into the tail or the far edge.
template <typename Source>
void copyDoubled(int16_t dx, int16_t dy, Source source) {
    for (int r = 0; r < CopiedRows; ++r) {
        uint16_t target = static_cast<uint16_t>((2 * r + dy) * ScreenWidth + dx);
        for (int c = 0; c < CopiedColumns; ++c, target = static_cast<uint16_t>(target + 2))
            FrameBuffer[target] = source(r, c);
    }
}

// Two draws in this order: dx first, then dy.
void drawShake(int16_t& dx, int16_t& dy) {
    dx = static_cast<int16_t>(random(13) - 6);
    dy = static_cast<int16_t>(random(13) - 6);
}

void copyWindow(int width) {
    int16_t dx = 0;
    int16_t dy = 0;
    drawShake(dx, dy);
    const uint16_t window = WindowOffset;
    copyDoubled(dx, dy,
                [window, width](int r, int c) { return PictureBuffer[static_cast<uint16_t>(window + r * width + c)]; });
}

void blurHalfFrame() { runBlur(BlurPass::Soft, HalfFrame); }

}  // namespace

void drawScratches() {
    for (int k = 0; k < 5; ++k) {
        const uint16_t x = random(320);
        const uint8_t colour = static_cast<uint8_t>(200 + random(20));
        for (int row = 0; row < ScreenHeight; ++row) FrameBuffer[x + row * ScreenWidth] = colour;
    }
}

void copyHalfFrameAt(int16_t dx, int16_t dy) {
    copyDoubled(dx, dy, [](int r, int c) { return HalfFrame[r * HalfWidth + c]; });
}

void drawFilmFrame() {
    drawScratches();
    int16_t dx = 0;
    int16_t dy = 0;
    drawShake(dx, dy);
    copyHalfFrameAt(dx, dy);
}

void drawSoftFilmFrame() {
    drawScratches();
    blurHalfFrame();
    copyHalfFrame();
}

void drawPanFrame() {
    drawScratches();
    copyWindow(PanWidth);
}

void drawScrollFrame() {
    drawScratches();
    copyWindow(HalfWidth);
}

void copyHalfFrame() { copyHalfFrameAt(0, 0); }

}  // namespace zarno
