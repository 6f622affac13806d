#include "display/film_look.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/buffers.h"
#include "core/random.h"
#include "core/study.h"
#include "display/blur.h"

namespace zarno {

namespace {

constexpr int CopiedRows = 99;
constexpr int CopiedColumns = 159;
constexpr int PanWidth = 358;

// One row of the doubled copy where neither side wraps: the even bytes of `to` take `from`,
// the odd ones keep theirs.
void copyRowDoubled(uint8_t* to, const uint8_t* from) {
#ifdef __SSE2__
    // Sixteen pixels at a time, widened to words whose high bytes are the kept odd ones. The last
    // sixteen overlap the block before and write its last pixel again.
    const __m128i odd = _mm_set1_epi16(static_cast<short>(0xFF00));
    const __m128i zero = _mm_setzero_si128();
    const auto block = [&](int c) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + c));
        for (int half = 0; half < 2; ++half) {
            uint8_t* target = to + 2 * c + 16 * half;
            const __m128i kept = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(target)), odd);
            const __m128i words = half ? _mm_unpackhi_epi8(pixels, zero) : _mm_unpacklo_epi8(pixels, zero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_or_si128(kept, words));
        }
    };
    for (int c = 0; c + 16 <= CopiedColumns; c += 16) block(c);
    block(CopiedColumns - 16);
#else
    for (int c = 0; c < CopiedColumns; ++c) to[2 * c] = from[c];
#endif
}

// The doubled copy: source pixel (c, r), at offset start(r) + c of `from`, goes to FrameBuffer
// (2c + dx, 2r + dy). Offsets are taken modulo 65,536, so rows shaken off the picture wrap into
// the tail or the far edge, and a window's rows wrap at the end of its block.
template <typename Start>
void copyDoubled(int16_t dx, int16_t dy, const uint8_t* from, Start start) {
    for (int r = 0; r < CopiedRows; ++r) {
        const uint16_t target = static_cast<uint16_t>((2 * r + dy) * ScreenWidth + dx);
        const uint16_t first = start(r);
        // The row's last word ends on the odd byte after its last pixel.
        if (target + 2 * CopiedColumns <= BlockSize && first + CopiedColumns <= BlockSize) {
            copyRowDoubled(FrameBuffer + target, from + first);
            continue;
        }
        for (int c = 0; c < CopiedColumns; ++c)
            FrameBuffer[static_cast<uint16_t>(target + 2 * c)] = from[static_cast<uint16_t>(first + c)];
    }
}

// Two draws in this order: dx first, then dy.
void drawShake(int16_t& dx, int16_t& dy) {
    dx = static_cast<int16_t>(random(13) - 6);
    dy = static_cast<int16_t>(random(13) - 6);
    if (Study) [[unlikely]]
        Study->shake(dx, dy);
}

void copyWindow(int width) {
    int16_t dx = 0;
    int16_t dy = 0;
    drawShake(dx, dy);
    const uint16_t window = WindowOffset;
    copyDoubled(dx, dy, PictureBuffer, [window, width](int r) { return static_cast<uint16_t>(window + r * width); });
    passStage(Stage::WindowCopied);
}

void blurHalfFrame() {
    runBlur(BlurPass::Soft, HalfFrame);
    passStage(Stage::HalfFrameBlurred);
}

void copyHalfFrameDoubled(int16_t dx, int16_t dy) {
    copyDoubled(dx, dy, HalfFrame, [](int r) { return static_cast<uint16_t>(r * HalfWidth); });
}

}  // namespace

void drawScratches() {
    for (int k = 0; k < 5; ++k) {
        const uint16_t x = random(320);
        const uint8_t colour = static_cast<uint8_t>(200 + random(20));
        for (int row = 0; row < ScreenHeight; ++row) FrameBuffer[x + row * ScreenWidth] = colour;
        if (Study) [[unlikely]]
            Study->scratch(x, colour);
    }
    passStage(Stage::Scratches);
}

void copyHalfFrameAt(int16_t dx, int16_t dy) {
    copyHalfFrameDoubled(dx, dy);
    passStage(Stage::ShakenCopy);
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

void copyHalfFrame() {
    copyHalfFrameDoubled(0, 0);
    passStage(Stage::HalfFrameCopied);
}

}  // namespace zarno
