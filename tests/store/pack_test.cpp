/*
 * Runs the decoders and the pack checks against the built pack, loaded into a fresh block for each
 * test that needs it. The walk test decodes in the show's order, handing PackBase, PackCursor and
 * PictureLength from one call to the next, and compares the cursor with PackLayout at each stop.
 * Further tests hold walkPack and checkPack to that table and to leaving the shared buffers and
 * cursors alone. The damaged cases overwrite part of the pack and expect an exact reason.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/buffers.h"
#include "platform/extended.h"
#include "store/codec.h"
#include "store/extended_block.h"
#include "store/pack.h"
#include "store/pack_layout.h"
#include "store/pack_walk.h"
#include "store/store_fixture.h"

namespace zarno::test {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint8_t Untouched = 0xEE;

// The built pack, loaded the way the program loads it.
class BuiltPackTest : public StoreTest {
protected:
    // The base SetUp must come first: it allocates and locks the block and points PackBase at it,
    // which is where the load writes. HeightMap serves only as the transfer buffer here.
    void SetUp() override {
        StoreTest::SetUp();
        int file = -1;
        ASSERT_EQ(openForReading(ZARNO_BUILD_DIR "/zarno2.pak", file), 0);
        ASSERT_EQ(loadFileTail(file, HeightMap, PackSize, PackBase), 0);
        ::close(file);
    }

    // Expects PackBase at the start of an animation. The byte there is its delta frame count, so
    // decoding starts one past it, and each call leaves the cursor where the next one begins.
    void decodeFrames(int deltaFrames) {
        PackCursor = PackBase + 1;
        decodeFirstFrame();
        for (int k = 0; k < deltaFrames; ++k) decodeDeltaFrame();
    }
};

// The decoders walk the built pack as the show does and come out where the layout table says.
TEST_F(BuiltPackTest, TheShowsWalkMeetsEveryCheckpoint) {
    auto at = [](Resource r) { return PackLayout[r].offset; };
    std::memset(HalfFrame, Untouched, HalfSize);
    PictureLength = uint16_t(PackLayout[OpeningPicture].packed);
    decodePicture();
    // decodePicture takes its length from PictureLength and leaves the cursor where it was, unlike
    // the frame decoders, so a walk past a picture has to add the length itself.
    EXPECT_EQ(packOffset(PackCursor), 0u);
    for (uint32_t i = PackLayout[OpeningPicture].decoded; i < HalfSize; ++i)
        ASSERT_EQ(HalfFrame[i], Untouched) << "pixel " << i;

    PackBase = PackCursor = PackStart + at(ScrollPicture);
    decodeScrollPicture();
    EXPECT_EQ(packOffset(PackCursor), at(ScrollPicture));
    const uint32_t keyFrame = PackLayout[FirstAnimation].decoded;
    const Bytes scrollTop(PictureBuffer, PictureBuffer + keyFrame);

    PackBase = PackStart + at(FirstAnimation);
    PackCursor = PackBase;
    EXPECT_EQ(platform::readByte(PackCursor), PackLayout[FirstAnimation].deltaFrameCount);
    std::memset(HalfFrame, Untouched, HalfSize);
    PackCursor = PackBase + 1;
    decodeFirstFrame();
    EXPECT_EQ(FrameHold, FirstAnimationFrames[0].hold);
    EXPECT_EQ(Bytes(HalfFrame, HalfFrame + keyFrame), scrollTop) << "the scroll's top is the key frame";
    for (uint32_t i = keyFrame; i < HalfSize; ++i) ASSERT_EQ(HalfFrame[i], Untouched) << "pixel " << i;
    // Counts from 1 because the key frame is frame 0. The last delta frame ends where the wide
    // picture begins, so the next decoder runs without moving the cursor.
    for (int k = 1; k <= PackLayout[FirstAnimation].deltaFrameCount; ++k) decodeDeltaFrame();
    EXPECT_EQ(packOffset(PackCursor), at(WidePicture));
    decodeWidePicture();
    EXPECT_EQ(packOffset(PackCursor), at(SecondAnimation));

    PackBase = PackCursor;
    EXPECT_EQ(platform::readByte(PackCursor), PackLayout[SecondAnimation].deltaFrameCount);
    decodeFrames(PackLayout[SecondAnimation].deltaFrameCount);
    EXPECT_EQ(packOffset(PackCursor), at(VersePicture1));

    for (int k = 0; k < 4; ++k) {
        PictureLength = VerseLengths[k];
        decodePicture();
        PackCursor += PictureLength;
        // The cursor should now be at the following picture, VersePicture2 for k = 0. The fourth
        // has no successor and must end at PackSize.
        EXPECT_EQ(packOffset(PackCursor), k < 3 ? at(Resource(VersePicture2 + k)) : PackSize);
    }
}

TEST_F(BuiltPackTest, WalkReportsTheLayoutItHolds) {
    std::string reason;
    EXPECT_TRUE(checkPack(reason)) << reason;
    const PackReport report = walkPack(PackStart);
    ASSERT_EQ(report.resources.size(), PackLayout.size());
    for (size_t i = 0; i < PackLayout.size(); ++i) {
        const ResourceReport& r = report.resources[i];
        EXPECT_EQ(r.end, PackLayout[i].offset + PackLayout[i].packed) << r.name;
        EXPECT_EQ(r.reached, PackLayout[i].decoded) << r.name;
    }
    EXPECT_EQ(report.resources[FirstAnimation].frames.size(), FirstAnimationFrames.size());
    EXPECT_EQ(report.resources[SecondAnimation].frames.size(), SecondAnimationFrames.size());
    EXPECT_EQ(report.resources.back().end, PackSize);
}

TEST_F(BuiltPackTest, ValueOneAppearsOnceInTheSecondAnimationsKeyFrameOnly) {
    auto ones = [] { return std::count(HalfFrame, HalfFrame + HalfSize, uint8_t(1)); };
    for (Resource r : {OpeningPicture, VersePicture1, VersePicture2, VersePicture3, VersePicture4}) {
        // Cleared each time, since a picture may fill less than HalfFrame and ones left by the
        // previous decode would be counted.
        std::memset(HalfFrame, 0, HalfSize);
        PackCursor = PackStart + PackLayout[r].offset;
        PictureLength = uint16_t(PackLayout[r].packed);
        decodePicture();
        EXPECT_EQ(ones(), 0) << PackLayout[r].name;
    }
    std::memset(HalfFrame, 0, HalfSize);
    PackCursor = PackStart + recordOffset(FirstAnimation, 0);
    decodeFirstFrame();
    EXPECT_EQ(ones(), 0) << "first key frame";
    std::memset(HalfFrame, 0, HalfSize);
    PackCursor = PackStart + recordOffset(SecondAnimation, 0);
    decodeFirstFrame();
    EXPECT_EQ(ones(), 1) << "second key frame";

    PackCursor = PackStart + PackLayout[WidePicture].offset;
    decodeWidePicture();
    EXPECT_EQ(std::count(PictureBuffer, PictureBuffer + 61934, uint8_t(1)), 0);
    PackCursor = PackStart + PackLayout[ScrollPicture].offset;
    // Both decoders write to PictureBuffer, so the wide picture's pixels are cleared before the
    // scroll picture is counted.
    std::memset(PictureBuffer, 0, BlockSize);
    decodeScrollPicture();
    EXPECT_EQ(std::count(PictureBuffer + 32000, PictureBuffer + 64000, uint8_t(1)), 0);
}

TEST_F(BuiltPackTest, CheckLeavesTheShowsStateAlone) {
    for (int i = 0; i < HalfSize; ++i) HalfFrame[i] = uint8_t(i);
    std::memset(PictureBuffer, 0x42, BlockSize);
    // These values differ from what SetUp leaves, and base and cursor differ from each other, so a
    // check that reset or mixed them up would show.
    PackBase = PackStart + 33992;
    PackCursor = PackStart + 41904;
    PictureLength = 1957;
    FrameHold = 150;
    const Bytes half(HalfFrame, HalfFrame + HalfSize);
    std::string reason;
    EXPECT_TRUE(checkPack(reason)) << reason;
    EXPECT_EQ(Bytes(HalfFrame, HalfFrame + HalfSize), half);
    EXPECT_EQ(std::count(PictureBuffer, PictureBuffer + BlockSize, 0x42), BlockSize);
    EXPECT_EQ(packOffset(PackBase), 33992u);
    EXPECT_EQ(packOffset(PackCursor), 41904u);
    EXPECT_EQ(PictureLength, 1957);
    EXPECT_EQ(FrameHold, 150);
}

struct Damage {
    const char* name;
    uint32_t offset;
    Bytes bytes;
    const char* reason;
    bool inRecords;  // the records alone show it too
};

// GoogleTest calls this to print the parameter; without it a failure would show the struct's raw
// bytes.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// Each pair is a run header and its value: the low six bits of 0xFF make a run of 63 nines. An odd
// length is filled up with a zero literal, so 9257 bytes hold 4628 pairs and one literal and
// decode to 4628 * 63 + 1 = 291565 bytes.
Bytes runsOfNine(size_t bytes) {
    Bytes b;
    while (b.size() + 2 <= bytes) b.insert(b.end(), {0xFF, 9});
    b.resize(bytes, 0);
    return b;
}

// Needs at least one byte. The closing 0xC2 announces a run whose value lies past the end, so 9257
// bytes make the decoder consume 9258. The 9256 literals and the run of two still fit in
// HalfFrame.
Bytes literalsEndingInARunHeader(size_t bytes) {
    Bytes b(bytes, 0);
    b.back() = 0xC2;
    return b;
}

class DamagedPackTest : public BuiltPackTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedPackTest, CheckNamesTheFirstMismatch) {
    const Damage& d = GetParam();
    put(d.offset, d.bytes);
    std::string reason;
    EXPECT_FALSE(checkPack(reason));
    EXPECT_EQ(reason, d.reason);
    EXPECT_EQ(reason.find('\n'), std::string::npos);
    std::string fromRecords;
    EXPECT_EQ(checkPackRecords(fromRecords), !d.inRecords) << fromRecords;
    if (d.inRecords) {
        EXPECT_EQ(fromRecords, d.reason);
    }
}

// The hold is the word that ends a frame's record, so the key frame's lies two bytes before record
// 1. Damage inside a picture shows only when the picture is decoded, so the last two cases must
// pass checkPackRecords.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedPackTest,
    ::testing::Values(Damage{"FirstCount",
                             PackLayout[FirstAnimation].offset,
                             {15},
                             "resource 3 (FirstAnimation) has DeltaFrameCount 15, expected 16",
                             true},
                      Damage{"SecondCount",
                             PackLayout[SecondAnimation].offset,
                             {40},
                             "resource 5 (SecondAnimation) has DeltaFrameCount 40, expected 36",
                             true},
                      Damage{"EndlessHold",
                             recordOffset(FirstAnimation, 1) - 2,
                             {0xFF, 0xFF},
                             "resource 3 (FirstAnimation) key frame holds 65535, beyond the tick counter's reach",
                             true},
                      Damage{"Overlong", 0, runsOfNine(PackLayout[OpeningPicture].packed),
                             "resource 1 (OpeningPicture) writes 291565 bytes, past the 16000 of HalfFrame", false},
                      Damage{"RunHeaderAtTheEnd", 0, literalsEndingInARunHeader(PackLayout[OpeningPicture].packed),
                             "resource 1 (OpeningPicture) ends at offset 9258, expected 9257", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A pack read one byte off (its file cut short by one) or from bytes that are no pack at all
// fails both checks; the built one passes both.
TEST_F(BuiltPackTest, TheRecordsTellAPackFromBytesThatAreNone) {
    std::string reason;
    EXPECT_TRUE(checkPackRecords(reason)) << reason;
    Bytes shifted(PackSize);
    // The shifted copy is finished before put writes it back; shifting in place in this order
    // would spread the first byte through the whole pack. Each offset then holds the byte that
    // belonged before it.
    for (uint32_t i = 1; i < PackSize; ++i) shifted[i] = platform::readByte(PackStart + i - 1);
    put(0, shifted);
    EXPECT_FALSE(checkPackRecords(reason));
    EXPECT_FALSE(checkPack(reason));
}

TEST_F(StoreTest, CheckRefusesAPackThatIsNotLoaded) {
    std::string reason;
    // Address 0 lies outside the block, which is enough to count as not loaded although the
    // fixture's block is still locked.
    PackStart = 0;
    EXPECT_FALSE(checkPack(reason));
    EXPECT_EQ(reason, "the pack is not loaded in the extended block");
}

TEST_F(StoreTest, AnEmptyBlockFailsAtTheFirstResource) {
    std::string reason;
    EXPECT_FALSE(checkPack(reason));
    // Zero bytes are literals, so the two pictures walk; the animation's count does not.
    EXPECT_EQ(reason, "resource 3 (FirstAnimation) has DeltaFrameCount 0, expected 16");
}

}  // namespace
}  // namespace zarno::test
