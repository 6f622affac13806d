// Glyphs and the three text renderers. Texts are length-prefixed code page 437 strings;
// here a std::string_view holds the characters and its size is the length byte.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/state.h"

namespace zarno {

struct GlyphState {
    static constexpr std::string_view Name = "glyphs";
    uint8_t GlyphTable[32 * 64]{};
    bool operator==(const GlyphState&) const = default;
};

inline constexpr auto& GlyphTable = Live<GlyphState>.GlyphTable;

void expandFont();
void drawText(int16_t x, int16_t y, uint8_t colour, std::string_view text);
void drawBigText(int16_t x, int16_t y, uint8_t colour, std::string_view text);
void drawHalfText(int16_t x, int16_t y, uint8_t colour, std::string_view text);

}  // namespace zarno
