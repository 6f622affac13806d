// The page's text screen: lines, scrolling, the glyphs in the DAC's colours, clicks on choices.
#include <gtest/gtest.h>

#include <vector>

#include "platform/font.h"
#include "platform/web/text_screen.h"

namespace zarno::platform::web {
namespace {

std::string trimmed(std::string_view row) { return std::string(row.substr(0, row.find_last_not_of(' ') + 1)); }

TEST(TextScreen, LinesGoDownAndTheScreenScrollsAtTheBottom) {
    TextScreen screen;
    screen.write("Sound...\n1) gus");
    EXPECT_EQ(trimmed(screen.row(0)), "Sound...");
    EXPECT_EQ(trimmed(screen.row(1)), "1) gus");
    EXPECT_EQ(screen.cursorRow(), 1);
    for (int i = 0; i < 30; ++i) screen.write("\nline " + std::to_string(i));
    EXPECT_EQ(screen.cursorRow(), TextRows - 1);
    EXPECT_EQ(trimmed(screen.row(TextRows - 1)), "line 29");
    EXPECT_EQ(trimmed(screen.row(0)), "line 5");
    screen.write(std::string(TextColumns + 3, 'x'));  // a full row wraps onto the next
    EXPECT_EQ(trimmed(screen.row(TextRows - 1)), std::string(10, 'x'));
    EXPECT_EQ(trimmed(screen.row(TextRows - 2)), "line 29" + std::string(TextColumns - 7, 'x'));
}

struct Render {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(TextPixelWidth) * TextPixelHeight);
    uint32_t at(int x, int y) const { return pixels[size_t(y) * TextPixelWidth + size_t(x)]; }
};

TEST(TextScreen, GlyphsAreTheFontsRowsTwiceInTheDacsTextColours) {
    uint8_t dac[768] = {};
    dac[7 * 3] = 42, dac[7 * 3 + 1] = 42, dac[7 * 3 + 2] = 42;
    dac[0] = 1;  // a paper that is not quite black, to tell it from an unset pixel
    TextScreen screen;
    screen.write("\nA\xFE");
    Render r;
    screen.render(characterSet8x8(), dac, r.pixels.data());
    const uint32_t ink = 0xFFAAAAAAu, paper = 0xFF000004u;
    const uint8_t* a = characterSet8x8() + 'A' * 8;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            ASSERT_EQ(r.at(x, 16 + y), (a[y / 2] >> (7 - x)) & 1 ? ink : paper) << x << "," << y;
            ASSERT_EQ(r.at(x, y), paper);
        }
    // Code FEh, a small square in the middle of its cell.
    EXPECT_EQ(r.at(8 + 3, 16 + 6), ink);
    EXPECT_EQ(r.at(8 + 0, 16 + 6), paper);
    EXPECT_EQ(r.at(8 + 3, 16 + 1), paper);

    // A fade lowers the DAC, and the same text is drawn darker.
    dac[7 * 3] = dac[7 * 3 + 1] = dac[7 * 3 + 2] = 21;
    screen.render(characterSet8x8(), dac, r.pixels.data());
    EXPECT_EQ(r.at(8 + 3, 16 + 6), 0xFF555555u);
}

struct ClickCase {
    const char* line;
    int column;
    int key;
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << '"' << c.line << "\" at " << c.column; }

class ChoiceClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ChoiceClick, AnswersWithTheChoiceUnderIt) {
    const ClickCase& c = GetParam();
    EXPECT_EQ(choiceAt(c.line, c.column), c.key);
}

constexpr const char* Device = "1) gus      2) sb/nosound";
constexpr const char* Irq = "1) irq 1    2) irq 3    3) irq 5    4) irq 7     5) irq 11";

INSTANTIATE_TEST_SUITE_P(Cases, ChoiceClick,
                         ::testing::Values(ClickCase{Device, 0, '1'}, ClickCase{Device, 10, '1'},
                                           ClickCase{Device, 12, '2'}, ClickCase{Device, 24, '2'},
                                           ClickCase{Device, 25, -1}, ClickCase{Device, -1, -1},
                                           ClickCase{Irq, 24, '3'}, ClickCase{Irq, 57, '5'},
                                           // "irq 1" and "irq 11" are not choice numbers
                                           ClickCase{Irq, 51, '5'}, ClickCase{"Sound...", 2, -1},
                                           ClickCase{"Demo: 1) is not a choice line", 7, -1}));

}  // namespace
}  // namespace zarno::platform::web
