#include "display/text.h"

#include "core/buffers.h"
#include "core/study.h"
#include "platform/font.h"

namespace zarno {

namespace {

constexpr int FirstGlyphCode = 96;
constexpr int GlyphCount = 32;

// The glyph of a character code, or nullptr for a code without one (the blank included).
const uint8_t* glyphOf(uint8_t code) {
    if (code < FirstGlyphCode || code >= FirstGlyphCode + GlyphCount) return nullptr;
    return GlyphTable + (code - FirstGlyphCode) * 64;
}

// Walks the text: a blank moves x on by blankAdvance, every other character by letterAdvance;
// plot(x, gx, gy) is called for each set pixel of the glyphs that exist.
template <typename Plot>
void renderText(int x, std::string_view text, int letterAdvance, int blankAdvance, Plot plot) {
    for (char ch : text) {
        const uint8_t code = static_cast<uint8_t>(ch);
        if (code == ' ') {
            x += blankAdvance;
            continue;
        }
        if (const uint8_t* glyph = glyphOf(code)) {
            for (int gy = 0; gy < 8; ++gy)
                for (int gx = 0; gx < 8; ++gx)
                    if (glyph[gy * 8 + gx] != 0) plot(x, gx, gy);
        }
        x += letterAdvance;
    }
}

void putFrame(int offset, uint8_t colour) { FrameBuffer[offset & 0xFFFF] = colour; }

}  // namespace

void expandFont() {
    const uint8_t* font = platform::characterSet8x8();
    for (int f = 768; f < 1024; ++f)
        for (int b = 7; b >= 0; --b) GlyphTable[(f - 768) * 8 + (7 - b)] = (font[f] >> b) & 1 ? 0xFF : 0x00;
}

void drawText(int16_t x, int16_t y, uint8_t colour, std::string_view text) {
    renderText(x, text, 16, 8, [&](int left, int gx, int gy) {
        const int p = (y + 3 * gy) * ScreenWidth + left + gx;
        for (int k = 0; k < 3; ++k) putFrame(p + k * ScreenWidth, colour);
    });
    passStage(Stage::TextDrawn);
}

void drawBigText(int16_t x, int16_t y, uint8_t colour, std::string_view text) {
    renderText(x, text, 8, 8, [&](int left, int gx, int gy) {
        const int p = (y + 4 * gy) * ScreenWidth + 2 * (left + gx);
        for (int k = 0; k < 4; ++k) {
            putFrame(p + k * ScreenWidth, colour);
            putFrame(p + k * ScreenWidth + 1, colour);
        }
    });
    passStage(Stage::TextDrawn);
}

void drawHalfText(int16_t x, int16_t y, uint8_t colour, std::string_view text) {
    renderText(x, text, 8, 8, [&](int left, int gx, int gy) {
        const int p = (y + 4 * gy) * HalfWidth + 2 * (left + gx);
        for (int k = 0; k < 4; ++k) {
            // Deviation: HalfFrame has no tail to wrap into, so a glyph pixel that would fall
            // outside it is dropped instead of being written past the picture.
            for (int q = p + k * HalfWidth; q <= p + k * HalfWidth + 1; ++q)
                if (q >= 0 && q < HalfSize) HalfFrame[q] = colour;
        }
    });
    passStage(Stage::HalfTextDrawn);
}

}  // namespace zarno
