#include "display/text.h"

#include <cstring>
#include <ostream>
#include <string>

#include "core/buffers.h"
#include "platform/font.h"
#include "support/engine.h"

namespace zarno {
namespace {

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    bool operator==(const Box&) const = default;
};

void PrintTo(const Box& b, std::ostream* os) {
    *os << "x " << b.left << "-" << b.right << ", y " << b.top << "-" << b.bottom << ", " << b.count << " pixels";
}

class TextTest : public test::VirtualEngine {
protected:
    void SetUp() override {
        VirtualEngine::SetUp();
        expandFont();
    }
    // Solid glyphs make each letter's cell visible, whatever the font's letters look like.
    static void solidGlyphs() { std::memset(GlyphTable, 0xFF, sizeof GlyphTable); }
    static Box frameBox(uint8_t colour) {
        Box b;
        for (int i = 0; i < ScreenSize; ++i)
            if (FrameBuffer[i] == colour) add(b, i % ScreenWidth, i / ScreenWidth);
        return b;
    }
    static Box halfBox(uint8_t colour) {
        Box b;
        for (int i = 0; i < HalfSize; ++i)
            if (HalfFrame[i] == colour) add(b, i % HalfWidth, i / HalfWidth);
        return b;
    }
    static void add(Box& b, int x, int y) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
        ++b.count;
    }
};

TEST_F(TextTest, GlyphTableExpandsCodes96To127BitByBit) {
    const uint8_t* font = platform::characterSet8x8();
    for (int g = 0; g < 32; ++g)
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column) {
                const bool set = (font[(96 + g) * 8 + row] << column) & 0x80;
                ASSERT_EQ(GlyphTable[g * 64 + row * 8 + column], set ? 0xFF : 0x00) << g << " " << row << " " << column;
            }
    // "a" is glyph 1.
    int inked = 0;
    for (int i = 64; i < 128; ++i) inked += GlyphTable[i] != 0;
    EXPECT_GT(inked, 0);
}

// Each renderer's cells: small text 8x24 on a 16-pixel pitch, big text 16x32 edge to edge, half
// text 16x32 into the working picture.
TEST_F(TextTest, EachRendererPlacesItsCells) {
    struct Case {
        const char* what;
        void (*draw)(int16_t, int16_t, uint8_t, std::string_view);
        int16_t x, y;
        uint8_t colour;
        const char* text;
        bool half;
        Box box;
    };
    const Case cases[] = {
        {"small", drawText, 5, 170, 230, "demo  film  produccion", false, {5, 170, 316, 193, 18 * 8 * 24}},
        {"big", drawBigText, 50, 120, 7, "justice", false, {100, 120, 211, 151, 7 * 16 * 32}},
        {"half", drawHalfText, 12, 35, 9, "abcdefg", true, {24, 35, 135, 66, 7 * 16 * 32}},
    };
    solidGlyphs();
    for (const Case& c : cases) {
        std::memset(FrameBuffer, 0, ScreenSize);
        std::memset(HalfFrame, 0, HalfSize);
        c.draw(c.x, c.y, c.colour, c.text);
        EXPECT_EQ(c.half ? halfBox(c.colour) : frameBox(c.colour), c.box) << c.what;
        EXPECT_EQ((c.half ? frameBox(c.colour) : halfBox(c.colour)).count, 0) << c.what << " draws into one picture";
    }
}

TEST_F(TextTest, SmallTextSpacesLettersAndHalvesBlanks) {
    solidGlyphs();
    drawText(5, 170, 230, "demo  film  produccion");
    // Letters at 5, 21, 37, 53, then 85 after two blanks; the gaps are left alone.
    for (int start : {5, 21, 37, 53, 85, 309}) {
        EXPECT_EQ(FrameBuffer[170 * ScreenWidth + start], 230) << start;
        EXPECT_EQ(FrameBuffer[170 * ScreenWidth + start - 1], 0) << start;
    }
    EXPECT_EQ(FrameBuffer[170 * ScreenWidth + 69], 0) << "the blanks draw nothing";
}

TEST_F(TextTest, BlanksAndGlyphlessCharactersAdvance) {
    solidGlyphs();
    // Blank: 8 for drawText, a whole cell for the big renderers. A character without a glyph
    // (code 0, 'A') draws nothing and moves on as a letter does.
    drawText(0, 0, 5, std::string("a\0a", 3));
    EXPECT_EQ(FrameBuffer[32], 5);
    EXPECT_EQ(FrameBuffer[16], 0);
    drawText(0, 30, 6, "a a");
    EXPECT_EQ(FrameBuffer[30 * ScreenWidth + 24], 6);
    drawBigText(0, 60, 8, "a a");
    EXPECT_EQ(FrameBuffer[60 * ScreenWidth + 32], 8);
    EXPECT_EQ(FrameBuffer[60 * ScreenWidth + 16], 0);
    drawHalfText(0, 0, 4, "Aa");
    EXPECT_EQ(HalfFrame[16], 4);
    EXPECT_EQ(HalfFrame[0], 0);
    EXPECT_EQ(halfBox(4).count, 16 * 32);
}

TEST_F(TextTest, EmptyTextDrawsNothing) {
    drawText(10, 10, 1, "");
    drawBigText(10, 10, 1, "");
    drawHalfText(10, 10, 1, "");
    EXPECT_EQ(frameBox(1).count, 0);
    EXPECT_EQ(halfBox(1).count, 0);
}

TEST_F(TextTest, LettersDrawOnlyTheirInkAndColourZeroCutsOut) {
    std::memset(FrameBuffer, 255, ScreenSize);
    drawText(40, 40, 0, "m");
    const Box b = frameBox(0);
    EXPECT_GT(b.count, 0);
    EXPECT_LT(b.count, 8 * 24) << "no background is drawn";
    EXPECT_GE(b.left, 40);
    EXPECT_LE(b.right, 47);
    // Each glyph row is three pixels tall and the rows touch.
    EXPECT_EQ((b.bottom - b.top + 1) % 3, 0);
}

TEST_F(TextTest, SmallTextWrapsAtTheBlockEnd) {
    solidGlyphs();
    drawText(0, 199, 3, "a");
    // Row 199 + 23 = 222 lies past the block: offset 222 * 320 - 65,536 = 5,504.
    EXPECT_EQ(FrameBuffer[199 * ScreenWidth], 3);
    EXPECT_EQ(FrameBuffer[222 * ScreenWidth - BlockSize], 3);
}

}  // namespace
}  // namespace zarno
