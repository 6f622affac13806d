// The text screen of the page: 80 columns by 25 rows in light grey on black, cells of 8 by 16
// pixels (each row of the 8x8 character set drawn twice), scrolled up at the bottom.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarno::platform::web {

inline constexpr int TextColumns = 80;
inline constexpr int TextRows = 25;
inline constexpr int TextPixelWidth = TextColumns * 8;
inline constexpr int TextPixelHeight = TextRows * 16;

class TextScreen {
public:
    TextScreen() { clear(); }
    void clear();
    // Code page 437 text; a line feed starts the next line at its first column.
    void write(std::string_view cp437);
    std::string_view row(int r) const { return rows_[size_t(r)]; }
    int cursorRow() const { return cursorRow_; }
    // The cells as pixels in the current DAC colours (light grey is DAC entry 7, black entry 0).
    void render(const uint8_t* font1024, const uint8_t* dac768, uint32_t* rgba) const;

private:
    void newLine();
    std::array<std::string, TextRows> rows_;
    int cursorRow_ = 0;
    int cursorColumn_ = 0;
};

// The answer key that a click at column on a line of numbered choices ("1) gus      2) ...")
// stands for: a choice reaches from its number to the next one. -1 off the choices.
int choiceAt(std::string_view line, int column);

}  // namespace zarno::platform::web
