/*
 * Checks the old-film look: HalfFrame is copied onto every other pixel of every other row of
 * FrameBuffer, displaced by a random shake, with bright vertical scratches, and a soft variant
 * blurs HalfFrame in place. Offsets past either end of the 65,536-byte block wrap round, so many
 * tests clear or fill the whole block and not just the 64,000 visible bytes. A shaking frame takes
 * twelve random numbers, ten for the scratches and then two for the shake. Tests that predict a
 * shake must therefore peek at the generator before they draw.
 */
#include "display/film_look.h"

#include <cstring>
#include <vector>

#include "core/buffers.h"
#include "core/random.h"
#include "effects/landscape.h"
#include "effects/terrain.h"
#include "support/engine.h"

namespace zarno {
namespace {

struct Shake {
    int dx, dy;
};

void PrintTo(const Shake& s, std::ostream* os) { *os << "dx " << s.dx << " dy " << s.dy; }

class FilmLookTest : public test::VirtualEngine {
protected:
    // The shake the next shaking call will draw: its 11th and 12th numbers.
    static Shake nextShake() {
        // Both the seed and the draw counter are put back below, so peeking does not change what
        // the following draw call sees.
        const uint32_t seed = RandSeed;
        const uint64_t draws = RandomDraws;
        for (int k = 0; k < 10; ++k) random(0);
        // The braces fix the order of the two calls: dx takes the 11th number and dy the 12th.
        Shake s{random(13) - 6, random(13) - 6};
        RandSeed = seed;
        RandomDraws = draws;
        return s;
    }
    static void fillHalfFrameDistinct() {
        for (int r = 0; r < HalfHeight; ++r)
            for (int c = 0; c < HalfWidth; ++c)
                HalfFrame[r * HalfWidth + c] = static_cast<uint8_t>(1 + (c + 3 * r) % 199);
    }
    static uint8_t half(int c, int r) { return HalfFrame[r * HalfWidth + c]; }
    // The mask also handles negative offsets: -1 becomes 65,535, the last byte of the block.
    static uint8_t frame(int offset) { return FrameBuffer[offset & 0xFFFF]; }
};

struct Scratch {
    int column, colour;
};

TEST_F(FilmLookTest, FirstTwoFilmFramesAfterTheTerrain) {
    buildLandscapeTables();
    buildHeightMap();
    buildShadeMap();
    // The scratches and shakes expected below hold only from this exact point in the random
    // sequence, so a different count stops the test here.
    ASSERT_EQ(RandomDraws, 87376u);
    HalfFrame[10 * HalfWidth + 10] = 250;  // a marker that shows where the copy went

    const auto check = [&](const std::vector<Scratch>& scratches, Shake shake) {
        std::memset(FrameBuffer, 0, BlockSize);
        const uint64_t before = RandomDraws;
        drawFilmFrame();
        EXPECT_EQ(RandomDraws - before, 12u);
        // Row 0 is not written by a copy shaken by an odd dy: only the scratches are there.
        std::vector<Scratch> found;
        for (int x = 0; x < ScreenWidth; ++x)
            if (FrameBuffer[x] != 0) found.push_back({x, FrameBuffer[x]});
        // Overlapping scratches would merge into one column, so this also needs the five columns
        // to differ.
        ASSERT_EQ(found.size(), scratches.size());
        for (const Scratch& s : scratches) {
            EXPECT_EQ(FrameBuffer[s.column], s.colour) << "column " << s.column;
            EXPECT_EQ(FrameBuffer[s.column + 199 * ScreenWidth], s.colour) << "bottom of column " << s.column;
        }
        int marker = -1;
        for (int i = 0; i < ScreenSize; ++i)
            if (FrameBuffer[i] == 250) marker = i;
        // Half pixel (10, 10) lands on (20, 20) before the shake. With a shake of -2, -3 that is
        // row 17, column 18, offset 5,458.
        EXPECT_EQ(marker, (20 + shake.dy) * ScreenWidth + 20 + shake.dx);
    };
    // The order matters: the second frame goes on from the random state the first one leaves.
    check({{205, 211}, {49, 214}, {265, 213}, {22, 211}, {277, 210}}, {-2, -3});
    check({{46, 201}, {132, 219}, {23, 219}, {138, 211}, {108, 211}}, {1, 1});
}

TEST_F(FilmLookTest, SteadyCopyPlacesEveryOtherPixelOfEveryOtherRow) {
    fillHalfFrameDistinct();
    std::memset(FrameBuffer, 0, BlockSize);
    copyHalfFrame();
    // The last half row and the last half column are not copied, so the furthest target is column
    // 316 of row 196.
    for (int r = 0; r < 99; ++r)
        for (int c = 0; c < 159; ++c) ASSERT_EQ(frame(2 * r * ScreenWidth + 2 * c), half(c, r)) << c << "," << r;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (x % 2 || y % 2 || x > 316 || y > 196) {
                ASSERT_EQ(frame(y * ScreenWidth + x), 0) << x << "," << y;
            }
}

class ShakenCopyTest : public FilmLookTest, public ::testing::WithParamInterface<Shake> {};

TEST_P(ShakenCopyTest, WritesExactly15741BytesWrappingAtTheBlockEnd) {
    const Shake s = GetParam();
    // Zeros copied onto a 0xEE background turn the number of zero bytes into the number of bytes
    // written. The copy spans 196 * 320 + 316 = 63,036 bytes, less than the block, so no two
    // pixels can meet after wrapping.
    std::memset(HalfFrame, 0, HalfSize);
    std::memset(FrameBuffer, 0xEE, BlockSize);
    copyHalfFrameAt(static_cast<int16_t>(s.dx), static_cast<int16_t>(s.dy));
    int written = 0;
    for (int i = 0; i < BlockSize; ++i) written += FrameBuffer[i] == 0;
    EXPECT_EQ(written, 99 * 159);
}

INSTANTIATE_TEST_SUITE_P(Shakes, ShakenCopyTest,
                         ::testing::Values(Shake{0, 0}, Shake{-6, -6}, Shake{6, 6}, Shake{0, -6}, Shake{4, -3},
                                           Shake{-6, 0}, Shake{6, -1},
                                           // Row 0 ends on the block's last byte, or runs one past it.
                                           Shake{2, -1}, Shake{3, -1}));

// Six rows up is an offset of -1,920, which wraps to 63,616.
TEST_F(FilmLookTest, ShakenUpwardTheFirstRowWrapsToThePictureEnd) {
    fillHalfFrameDistinct();
    std::memset(FrameBuffer, 0, BlockSize);
    copyHalfFrameAt(0, -6);
    for (int c = 0; c < 159; ++c) {
        ASSERT_EQ(FrameBuffer[63616 + 2 * c], half(c, 0)) << c;
        ASSERT_EQ(FrameBuffer[63617 + 2 * c], 0) << c;
    }
    // Row 198 from column 256, row 199 from column 0 to 252.
    EXPECT_EQ(FrameBuffer[198 * ScreenWidth + 256], half(0, 0));
    EXPECT_EQ(FrameBuffer[199 * ScreenWidth + 252], half(158, 0));
    // Rows 1 and 2 in the tail, rows 3 to 98 on picture rows 0 to 190.
    EXPECT_EQ(FrameBuffer[64256], half(0, 1));
    EXPECT_EQ(FrameBuffer[64896], half(0, 2));
    EXPECT_EQ(FrameBuffer[0], half(0, 3));
    EXPECT_EQ(FrameBuffer[190 * ScreenWidth + 316], half(158, 98));
}

TEST_F(FilmLookTest, ShakenRowsSpillOverRowAndBlockEdges) {
    fillHalfFrameDistinct();
    copyHalfFrameAt(4, -3);
    // Row 1 starts at (2 - 3) * 320 + 4 = -316, and its last pixel lies 316 further on, at offset
    // 0.
    EXPECT_EQ(FrameBuffer[0], half(158, 1));

    std::memset(FrameBuffer, 0, BlockSize);
    copyHalfFrameAt(6, 0);
    for (int r = 0; r < 99; ++r) {
        // Column 157 goes to 6 + 314 = 320, the first pixel of the next picture row, and column
        // 158 two pixels further.
        ASSERT_EQ(FrameBuffer[(2 * r + 1) * ScreenWidth + 0], half(157, r)) << r;
        ASSERT_EQ(FrameBuffer[(2 * r + 1) * ScreenWidth + 2], half(158, r)) << r;
    }

    std::memset(FrameBuffer, 0, BlockSize);
    copyHalfFrameAt(0, 6);
    EXPECT_EQ(FrameBuffer[(2 * 97 + 6) * ScreenWidth], half(0, 97));
    EXPECT_EQ(FrameBuffer[(2 * 98 + 6) * ScreenWidth + 316], half(158, 98));
    // Half row 97 starts at offset 64,000, just below the visible picture but still inside the
    // block, so nothing wraps here.
    EXPECT_GE((2 * 97 + 6) * ScreenWidth, ScreenSize);
}

TEST_F(FilmLookTest, ScrollAndPanShowWindowsOfThePictureBuffer) {
    // 251 has no factor in common with either picture width, so reading with a wrong row step
    // shows up as wrong values.
    for (int i = 0; i < BlockSize; ++i) PictureBuffer[i] = static_cast<uint8_t>(1 + i % 251);
    struct Case {
        void (*draw)();
        int width;
        uint16_t window;
    };
    // The scroll at 48,000 shows rows 300 to 398 of the 160-wide picture; the pan's window
    // wraps at the block end.
    for (const Case& c : {Case{drawScrollFrame, 160, 48000}, Case{drawPanFrame, 358, 65000}}) {
        std::memset(FrameBuffer, 0, BlockSize);
        WindowOffset = c.window;
        // The peek has to come before the draw, which uses up these same numbers.
        const Shake s = nextShake();
        const uint64_t before = RandomDraws;
        c.draw();
        EXPECT_EQ(RandomDraws - before, 12u);
        for (int r : {0, 50, 98})
            for (int col : {0, 77, 158}) {
                const int target = (2 * r + s.dy) * ScreenWidth + s.dx + 2 * col;
                // For the pan at row 50, column 77, 65,000 + 17,900 + 77 = 82,977 wraps to 17,441.
                const int source = (c.window + r * c.width + col) & 0xFFFF;
                EXPECT_EQ(frame(target), PictureBuffer[source]) << "width " << c.width << " at " << col << "," << r;
            }
    }
}

TEST_F(FilmLookTest, SoftFrameDrawsTheScratchesOnly) {
    drawSoftFilmFrame();
    // There is no shake here, so the two numbers for it are not drawn.
    EXPECT_EQ(RandomDraws, 10u);
}

// Away from the edges the values fit a quarter of the sum of the left, right, upper and lower
// neighbours, worked in place in reading order. Pixel (79, 50) gets 255 / 4 = 63 from its right,
// and (80, 50) then gets (63 + 63) / 4 = 31 from its new left and upper neighbours.
TEST_F(FilmLookTest, SoftBlurOfASinglePixel) {
    HalfFrame[50 * HalfWidth + 80] = 255;
    drawSoftFilmFrame();
    const struct {
        int x, y, value;
    } pixels[] = {{80, 50, 31}, {79, 50, 63}, {80, 49, 63}, {81, 50, 11}, {80, 51, 11}, {81, 51, 5}, {79, 49, 0}};
    for (const auto& p : pixels) EXPECT_EQ(half(p.x, p.y), p.value) << p.x << ", " << p.y;
}

TEST_F(FilmLookTest, SoftBlurLeavesPixelZeroAndTheLastRow) {
    HalfFrame[0] = 255;
    std::memset(HalfFrame + 99 * HalfWidth, 180, HalfWidth);
    drawSoftFilmFrame();
    EXPECT_EQ(HalfFrame[0], 255);
    EXPECT_EQ(HalfFrame[1], 63);
    // Pixel 160 lies directly below pixel 0 yet takes nothing from it, while pixel 1 takes 255 / 4
    // = 63.
    EXPECT_EQ(HalfFrame[160], 0);
    for (int c = 0; c < HalfWidth; ++c) EXPECT_EQ(half(c, 99), 180) << c;
}

// Averaging equal values must give the same value at the edges too; counting a missing neighbour
// as 0 would darken them.
TEST_F(FilmLookTest, SoftBlurKeepsAUniformPicture) {
    std::memset(HalfFrame, 77, HalfSize);
    drawSoftFilmFrame();
    for (uint8_t p : HalfFrame) ASSERT_EQ(p, 77);
}

TEST_F(FilmLookTest, ScratchesRunTheWholeHeight) {
    std::memset(FrameBuffer, 0, BlockSize);
    drawScratches();
    int columns = 0;
    for (int x = 0; x < ScreenWidth; ++x) {
        if (FrameBuffer[x] == 0) continue;
        ++columns;
        EXPECT_GE(FrameBuffer[x], 200);
        EXPECT_LE(FrameBuffer[x], 219);
        for (int y = 1; y < ScreenHeight; ++y) ASSERT_EQ(FrameBuffer[y * ScreenWidth + x], FrameBuffer[x]);
    }
    EXPECT_GE(columns, 1);
    // Two of the five scratches may fall on the same column, so fewer than five can be visible.
    EXPECT_LE(columns, 5);
    for (int i = ScreenSize; i < BlockSize; ++i) ASSERT_EQ(FrameBuffer[i], 0) << "tail " << i;
}

}  // namespace
}  // namespace zarno
