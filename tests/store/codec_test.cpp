/*
 * Checks the decoders that turn packed byte streams into pixels. A test puts bytes at an offset of
 * the pack, sets PackCursor and, for decodePicture, PictureLength, runs a decoder, and compares
 * the destination, the cursor and the hold time. A byte up to 192 is a literal pixel; a higher one
 * is a run of that byte less 192, with its value in the next byte. All of this state is global, so
 * tests that set no cursor rely on the fixture starting it at PackStart.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/buffers.h"
#include "platform/extended.h"
#include "store/codec.h"
#include "store/pack.h"
#include "store/store_fixture.h"

namespace zarno::test {
namespace {

// The decoders' lengths and places, from the layout table.
constexpr uint32_t Wide = PackLayout[WidePicture].packed;
constexpr uint32_t Scroll = PackLayout[ScrollPicture].packed;
constexpr uint32_t ScrollStart = PackLayout[ScrollPicture].start;

// Fills a destination before decoding, so that a pixel skipped or written too far can be seen. No
// expected pixel of the token cases has this value.
constexpr uint8_t Untouched = 0xEE;

using Bytes = std::vector<uint8_t>;

struct TokenCase {
    const char* name;
    Bytes stream;
    Bytes pixels;  // what the start of the destination holds afterwards
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter, since the fixture already brings the test base
// class; TestWithParam would bring a second one.
class TokenTest : public StoreTest, public ::testing::WithParamInterface<TokenCase> {};

Bytes repeated(size_t n, uint8_t v) { return Bytes(n, v); }

TEST_P(TokenTest, PictureStreamDecodesItsTokensAndNoMore) {
    const TokenCase& c = GetParam();
    std::memset(HalfFrame, Untouched, HalfSize);
    // An offset other than 0 shows that decoding starts at the cursor and not at the start of the
    // pack.
    put(100, c.stream);
    PackCursor = PackStart + 100;
    PictureLength = uint16_t(c.stream.size());
    decodePicture();
    EXPECT_EQ(Bytes(HalfFrame, HalfFrame + c.pixels.size()), c.pixels);
    EXPECT_EQ(HalfFrame[c.pixels.size()], Untouched) << "one pixel too many";
    EXPECT_EQ(PackCursor, PackStart + 100) << "decodePicture leaves the cursor to its caller";
}

// The cases sit on the borders of the token rule: 0xC0 is the pixel 192, 0xC1 a run of 1, 0xFF a
// run of 63. After a run header the next byte is a plain value, so 0xFA there does not start
// another run.
INSTANTIATE_TEST_SUITE_P(
    Tokens, TokenTest,
    ::testing::Values(TokenCase{"Byte192IsALiteral", {0xC0}, {192}}, TokenCase{"Byte193IsARunOfOne", {0xC1, 0x07}, {7}},
                      TokenCase{"Byte255IsARunOf63", {0xFF, 0x09}, repeated(63, 9)},
                      TokenCase{"RunValueAbove192", {0xC2, 0xFA}, {0xFA, 0xFA}},
                      TokenCase{"ValueOneIsWrittenInPictures", {0x01, 0xC3, 0x01, 0x05}, {1, 1, 1, 1, 5}},
                      TokenCase{"LiteralsAndRunsInOrder", {0x10, 0xC2, 0x20, 0x30}, {0x10, 0x20, 0x20, 0x30}}),
    [](const auto& info) { return std::string(info.param.name); });

// The length is tested after a token, not before it: 0xC3 gives three nines even at length 0, and
// 0x44 is left alone.
TEST_F(StoreTest, ZeroLengthStreamStillDecodesOneToken) {
    std::memset(HalfFrame, Untouched, HalfSize);
    put(0, {0xC3, 0x09, 0x44});
    PictureLength = 0;
    decodePicture();
    EXPECT_EQ(Bytes(HalfFrame, HalfFrame + 4), (Bytes{9, 9, 9, Untouched}));
}

// Length 2 covers 0x05 and the header 0xC4. The run still takes 0x09 from just past the length,
// and decoding stops before 0x44.
TEST_F(StoreTest, RunHeaderAsLastByteTakesItsValueFromTheEnd) {
    std::memset(HalfFrame, Untouched, HalfSize);
    put(0, {0x05, 0xC4, 0x09, 0x44});
    PictureLength = 2;
    decodePicture();
    EXPECT_EQ(Bytes(HalfFrame, HalfFrame + 6), (Bytes{5, 9, 9, 9, 9, Untouched}));
}

TEST_F(StoreTest, TokenMayStraddleA64KBoundary) {
    // The header is the last byte of the first 64K and its value the first byte of the next, so an
    // offset that wrapped at 16 bits would fetch the wrong value.
    put(65535, {0xC2, 0x33});
    PackCursor = PackStart + 65535;
    PictureLength = 2;
    decodePicture();
    EXPECT_EQ(HalfFrame[0], 0x33);
    EXPECT_EQ(HalfFrame[1], 0x33);
}

// A frame record: length word, tokens, hold word.
Bytes record(const Bytes& tokens, uint16_t hold) {
    // Two bytes of length before the tokens and two of hold after them, both low byte first: a
    // hold of 400 is stored as 0x90, 0x01. The length counts the tokens alone.
    Bytes r(tokens.size() + 4);
    r[0] = uint8_t(tokens.size() & 0xFF);
    r[1] = uint8_t(tokens.size() >> 8);
    std::copy(tokens.begin(), tokens.end(), r.begin() + 2);
    r[tokens.size() + 2] = uint8_t(hold & 0xFF);
    r[tokens.size() + 3] = uint8_t(hold >> 8);
    return r;
}

TEST_F(StoreTest, DeltaFrameSkipsValueOneAndKeyFrameWritesIt) {
    // Seven bytes for eight pixels: 5, 1, 6, three ones, two sevens. In a delta frame value 1
    // means "leave this pixel", alone or in a run, but it still moves the destination on, so the
    // sevens land at 6 and 7 either way.
    const Bytes tokens{0x05, 0x01, 0x06, 0xC3, 0x01, 0xC2, 0x07};
    put(10, record(tokens, 150));
    put(100, record(tokens, 400));

    std::memset(HalfFrame, Untouched, HalfSize);
    PackCursor = PackStart + 10;
    decodeDeltaFrame();
    EXPECT_EQ(Bytes(HalfFrame, HalfFrame + 8), (Bytes{5, Untouched, 6, Untouched, Untouched, Untouched, 7, 7}));
    EXPECT_EQ(FrameHold, 150);
    EXPECT_EQ(packOffset(PackCursor), 10 + tokens.size() + 4);

    std::memset(HalfFrame, Untouched, HalfSize);
    PackCursor = PackStart + 100;
    decodeFirstFrame();
    EXPECT_EQ(Bytes(HalfFrame, HalfFrame + 8), (Bytes{5, 1, 6, 1, 1, 1, 7, 7}));
    EXPECT_EQ(FrameHold, 400);
    EXPECT_EQ(packOffset(PackCursor), 100 + tokens.size() + 4);
}

TEST_F(StoreTest, DeltaFrameOfOnlySkipsChangesNothingButSetsTheHold) {
    for (int i = 0; i < HalfSize; ++i) HalfFrame[i] = uint8_t(i * 7);
    const Bytes before(HalfFrame, HalfFrame + HalfSize);
    // Skips 63 + 63 + 1 = 127 pixels in five bytes. The two bytes of the hold differ, so reading
    // them in the wrong order would show.
    put(0, record({0xFF, 0x01, 0xFF, 0x01, 0x01}, 0x1234));
    decodeDeltaFrame();
    EXPECT_EQ(Bytes(HalfFrame, HalfFrame + HalfSize), before);
    EXPECT_EQ(FrameHold, 0x1234);
    EXPECT_EQ(packOffset(PackCursor), 2u + 5 + 2);
}

TEST_F(StoreTest, FrameOfLengthZeroReadsOneTokenAndTheHoldAfterIt) {
    // The one token is the literal 7; the hold word follows it.
    put(0, {0x00, 0x00, 0x07, 0x0F, 0x00, 0x99});
    decodeFirstFrame();
    EXPECT_EQ(HalfFrame[0], 7);
    EXPECT_EQ(FrameHold, 15);
    EXPECT_EQ(packOffset(PackCursor), 5u);
}

TEST_F(StoreTest, WidePictureLeavesTheCursorAtItsEnd) {
    // Each pair is two bytes and writes two pixels, so stream and picture are equally long and
    // pixel i, for even i, is i % 190. The modulus keeps the values below the run headers.
    Bytes stream;
    while (stream.size() < Wide) stream.insert(stream.end(), {0xC2, uint8_t(stream.size() % 190)});
    put(500, stream);
    PackCursor = PackStart + 500;
    decodeWidePicture();
    EXPECT_EQ(packOffset(PackCursor), 500u + Wide);
    EXPECT_EQ(PictureBuffer[0], 0);
    EXPECT_EQ(PictureBuffer[2], 2);
    EXPECT_EQ(PictureBuffer[Wide - 1], (Wide - 2) % 190);
}

TEST_F(StoreTest, ScrollPictureFillsTheLowerHalfThenTheNextKeyFrameOnTop) {
    // Literals alone, so each byte is one pixel; the different last one marks where the picture
    // must end.
    Bytes stream(Scroll, 0x20);
    stream.back() = 0x21;
    put(0, stream);
    put(Scroll, {16});  // the count byte that is passed over
    // A key frame, so its final 1 is written as a pixel and not skipped. Afterwards the cursor is
    // back at PackStart.
    put(Scroll + 1, record({0xC3, 0x44, 0x01}, 400));
    decodeScrollPicture();
    EXPECT_EQ(PictureBuffer[ScrollStart], 0x20);
    EXPECT_EQ(PictureBuffer[ScrollStart + Scroll - 1], 0x21);
    EXPECT_EQ(PictureBuffer[ScrollStart + Scroll], 0);
    EXPECT_EQ(Bytes(PictureBuffer, PictureBuffer + 5), (Bytes{0x44, 0x44, 0x44, 1, 0}));
    EXPECT_EQ(PackCursor, PackStart);
}

TEST_F(StoreTest, DecodingTwiceWithoutMovingTheCursorGivesTheSamePicture) {
    put(0, {0xC5, 0x30, 0x31});
    PictureLength = 3;
    decodePicture();
    const Bytes first(HalfFrame, HalfFrame + 8);
    // Cleared, so that the second decode cannot pass on the pixels of the first.
    std::memset(HalfFrame, 0, HalfSize);
    decodePicture();
    EXPECT_EQ(Bytes(HalfFrame, HalfFrame + 8), first);
}

// Streams that would run past their destination stop writing at its end; the cursor still
// moves as the tokens say.
TEST_F(StoreTest, OverlongStreamsStopAtTheEndOfTheirDestination) {
    Bytes runs;
    // 14,221 pairs are 28,442 bytes, as long as the wide picture's stream, and every run is the
    // longest possible.
    for (int i = 0; i < 14221; ++i) runs.insert(runs.end(), {0xFF, 0x09});
    put(0, runs);

    // Serves as the guard for writes that run past HalfFrame.
    HeldFrame[0] = Untouched;
    PictureLength = 600;  // 300 runs: 18,900 pixels
    decodePicture();
    EXPECT_EQ(HalfFrame[HalfSize - 1], 9);
    EXPECT_EQ(HeldFrame[0], Untouched);

    decodeWidePicture();  // 895,923 pixels into 65,536 bytes
    EXPECT_EQ(PictureBuffer[BlockSize - 1], 9);
    EXPECT_EQ(packOffset(PackCursor), Wide);

    // decodeWidePicture has moved the cursor on; decodePicture before it had not, which is why no
    // reset was needed there.
    PackCursor = PackStart;
    std::memset(PictureBuffer, 0, BlockSize);
    decodeScrollPicture();  // 24,735 bytes of runs from byte 32,000, then a huge key frame
    EXPECT_EQ(PictureBuffer[BlockSize - 1], 9);
    EXPECT_EQ(PictureBuffer[0], 9);

    PackCursor = PackStart;
    // The first pair is read as the length word, 0x09FF = 2,559. The runs after it ask for over
    // 80,000 pixels.
    decodeFirstFrame();  // length 2,559 of runs
    EXPECT_EQ(HalfFrame[HalfSize - 1], 9);
    EXPECT_EQ(HeldFrame[0], Untouched);
}

TEST_F(StoreTest, DecodersReadZeroesPastTheBlockAndWriteNothingBeyondTheirDestination) {
    // 327,680 is five times 65,536, the size of the block, so this is its last byte. HalfFrame[0]
    // is marked first to show that the zero was really written.
    PackCursor = PackStart + 327680 - 1;
    put(327680 - 1, {0xC3});  // its value byte lies past the block and reads as 0
    PictureLength = 1;
    HalfFrame[0] = Untouched;
    decodePicture();
    EXPECT_EQ(Bytes(HalfFrame, HalfFrame + 3), (Bytes{0, 0, 0}));
}

}  // namespace
}  // namespace zarno::test
