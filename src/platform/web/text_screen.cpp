/*
 * Keeps a grid of characters with a cursor, turns it into pixels, and finds which numbered choice
 * a column belongs to. Writing fills cells and moves on at a line feed or a full row, scrolling at
 * the bottom, while rendering only reads the grid. The choice lookup needs just one row's text,
 * not the screen.
 */
#include "platform/web/text_screen.h"

namespace zarno::platform::web {

namespace {

// Rows 2 to 5 of columns 2 to 5: the small square of code FEh, which the 128-character set
// does not draw. Every other code from 128 up is blank.
uint8_t highGlyphRow(uint8_t code, int row) { return code == 0xFE && row >= 2 && row <= 5 ? 0x3C : 0; }

uint32_t rgbaOf(const uint8_t* dacEntry) {
    // Widens 6 bits to 8 by repeating the top bits: 42 becomes 168 + 2 = 170, and 63 reaches the
    // full 255.
    const auto scale = [](uint8_t v) { return uint32_t((v << 2) | (v >> 4)); };
    return 0xFF000000u | scale(dacEntry[2]) << 16 | scale(dacEntry[1]) << 8 | scale(dacEntry[0]);
}

bool isChoiceNumber(std::string_view line, size_t at) {
    // The space required in front keeps the 2 of "12)" from counting as a choice.
    return at + 1 < line.size() && line[at] >= '1' && line[at] <= '9' && line[at + 1] == ')' &&
           (at == 0 || line[at - 1] == ' ');
}

}  // namespace

void TextScreen::clear() {
    for (auto& r : rows_) r.assign(TextColumns, ' ');
    cursorRow_ = 0;
    cursorColumn_ = 0;
}

void TextScreen::newLine() {
    cursorColumn_ = 0;
    if (++cursorRow_ < TextRows) return;
    for (int r = 1; r < TextRows; ++r) rows_[size_t(r - 1)] = rows_[size_t(r)];
    rows_[TextRows - 1].assign(TextColumns, ' ');
    cursorRow_ = TextRows - 1;
}

void TextScreen::write(std::string_view cp437) {
    for (char c : cp437) {
        if (c == '\n') {
            newLine();
            continue;
        }
        if (c == '\r') {
            cursorColumn_ = 0;
            continue;
        }
        rows_[size_t(cursorRow_)][size_t(cursorColumn_)] = c;
        // Wraps at once, so the cursor column stays below 80; a line feed right after 80
        // characters therefore leaves an empty row.
        if (++cursorColumn_ == TextColumns) newLine();
    }
}

void TextScreen::render(const uint8_t* font, const uint8_t* dac, uint32_t* rgba) const {
    const uint32_t ink = rgbaOf(dac + 7 * 3), paper = rgbaOf(dac);
    for (int r = 0; r < TextRows; ++r) {
        for (int c = 0; c < TextColumns; ++c) {
            const auto code = static_cast<uint8_t>(rows_[size_t(r)][size_t(c)]);
            for (int y = 0; y < 16; ++y) {
                const uint8_t bits = code < 128 ? font[code * 8 + y / 2] : highGlyphRow(code, y / 2);
                uint32_t* out = rgba + (r * 16 + y) * TextPixelWidth + c * 8;
                for (int x = 0; x < 8; ++x) out[x] = (bits >> (7 - x)) & 1 ? ink : paper;
            }
        }
    }
}

int choiceAt(std::string_view line, int column) {
    if (column < 0 || size_t(column) >= line.size() || !isChoiceNumber(line, 0)) return -1;
    int key = -1;
    // The last number at or before the column wins: in "1) gus      2) nosound" column 5 gives
    // '1', column 12 gives '2'.
    for (size_t at = 0; at <= size_t(column); ++at)
        if (isChoiceNumber(line, at)) key = line[at];
    return key;
}

}  // namespace zarno::platform::web
