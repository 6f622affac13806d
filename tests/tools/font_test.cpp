/*
 * Tests the font text parser and the 8x8 character set that the platform serves. The parser is
 * given one well-formed text and a table of broken ones, each of which must fail with a one-line
 * message that starts with the right line number. The served set is then checked for the shape of
 * its letters and compared with the binary font file in the build directory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "font/font_text.h"
#include "platform/font.h"

namespace zarno {
namespace {

// Each row becomes one byte with the leftmost cell as the highest bit: "..##...." is 00110000, or
// 0x30.
constexpr const char* Glyph =
    "..##....\n"
    ".####...\n"
    "##..##..\n"
    "##..##..\n"
    "######..\n"
    "##..##..\n"
    "##..##..\n"
    "........\n";

TEST(FontText, ParsesBlocksCommentsAndLabels) {
    // The second header ends in a carriage return and line feed and the first in a line feed
    // alone, so both endings are covered.
    const std::string text = std::string("; a comment\n\nchar 65 A\n") + Glyph + "\nchar 127 house\r\n" + Glyph;
    font::CharacterSet set;
    // Filled with a nonzero pattern so that the zeros checked below must come from the parser.
    set.fill(0x55);
    std::string error;
    ASSERT_TRUE(font::parseFontText(text, set, error)) << error;
    const uint8_t rows[8] = {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};
    EXPECT_EQ(std::memcmp(set.data() + 65 * 8, rows, 8), 0);
    EXPECT_EQ(std::memcmp(set.data() + 127 * 8, rows, 8), 0);
    for (int i = 0; i < 65 * 8; ++i) ASSERT_EQ(set[i], 0) << "characters without a block are blank";
}

struct Malformed {
    const char* name;
    std::string text;
    std::string lineTag;
};

// Keeps the test's listed name free of the parameter's bytes.
void PrintTo(const Malformed& m, std::ostream* os) { *os << m.name; }

class MalformedFontText : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedFontText, FailsNamingTheLine) {
    font::CharacterSet set;
    std::string error;
    EXPECT_FALSE(font::parseFontText(GetParam().text, set, error));
    EXPECT_EQ(error.rfind(GetParam().lineTag, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedFontText,
    ::testing::Values(Malformed{"NoHeader", std::string("..##....\n"), "line 1:"},
                      Malformed{"CodeTooLarge", std::string("char 128\n") + Glyph, "line 1:"},
                      Malformed{"NotANumber", std::string("char x\n") + Glyph, "line 1:"},
                      Malformed{"ShortRow", std::string("; c\nchar 65\n..##...\n"), "line 3:"},
                      Malformed{"StrayCell", std::string("char 65\n..##....\n..#x....\n"), "line 3:"},
                      Malformed{"BlankLineInsideAGlyph", std::string("char 65\n..##....\n\n"), "line 3:"},
                      Malformed{"Twice", std::string("char 65\n") + Glyph + "char 65\n" + Glyph, "line 10:"},
                      Malformed{"EndsEarly", std::string("\nchar 66\n........\n"), "line 2:"}),
    [](const auto& info) { return info.param.name; });

// Counts the rows with at least one pixel set, both ends included. A character takes 8 bytes, so
// row 0 of 'A' (65) is byte 520.
int rowsInked(int code, int firstRow, int lastRow) {
    const uint8_t* set = platform::characterSet8x8();
    int inked = 0;
    for (int row = firstRow; row <= lastRow; ++row) inked += set[code * 8 + row] != 0;
    return inked;
}

TEST(ProjectFont, HasEveryPrintableCharacterWithAGapAtTheRight) {
    const uint8_t* set = platform::characterSet8x8();
    EXPECT_EQ(rowsInked(' ', 0, 7), 0);
    for (int code = 33; code <= 127; ++code) {
        EXPECT_GT(rowsInked(code, 0, 7), 0) << "character " << code;
        // Bit 0 is the rightmost pixel; keeping it clear leaves a blank column between
        // neighbouring characters.
        for (int row = 0; row < 8; ++row) EXPECT_EQ(set[code * 8 + row] & 1, 0) << code << " row " << row;
    }
}

TEST(ProjectFont, CapitalsAreSevenRowsTallAndSomeLettersDescend) {
    for (int code = 'A'; code <= 'Z'; ++code) {
        // Ink in rows 0 and 6 with row 7 empty makes a capital span exactly seven rows.
        EXPECT_GT(rowsInked(code, 0, 0), 0) << char(code);
        EXPECT_GT(rowsInked(code, 6, 6), 0) << char(code);
        EXPECT_EQ(rowsInked(code, 7, 7), 0) << char(code);
    }
    for (char c : std::string("gjpqy")) EXPECT_GT(rowsInked(c, 7, 7), 0) << c;
    for (char c : std::string("acemnorsuvwxz")) EXPECT_EQ(rowsInked(c, 7, 7), 0) << c;
}

TEST(ProjectFont, FontFileHoldsTheSameBytes) {
    std::ifstream file(std::string(ZARNO_BUILD_DIR) + "/font8x8.bin", std::ios::binary);
    ASSERT_TRUE(file);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // 128 characters of 8 bytes make 1024. The size must be settled first, since the comparison
    // reads that many bytes.
    ASSERT_EQ(bytes.size(), 1024u);
    EXPECT_EQ(std::memcmp(bytes.data(), platform::characterSet8x8(), 1024), 0);
}

}  // namespace
}  // namespace zarno
