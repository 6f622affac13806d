// The character set's text form: a block per glyph, a header line "char <code> [label]"
// followed by 8 rows of 8 cells ('#' set, '.' clear, leftmost cell the top bit).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarno::font {

using CharacterSet = std::array<uint8_t, 128 * 8>;

// Fills set (characters without a block stay 0). False with "line N: reason" in error
// at the first malformed line.
bool parseFontText(std::string_view text, CharacterSet& set, std::string& error);

// A C++ source that defines zarno::platform::characterSet8x8() over these bytes.
std::string fontSource(const CharacterSet& set);

}  // namespace zarno::font
