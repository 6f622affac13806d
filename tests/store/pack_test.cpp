#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <string>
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
    void SetUp() override {
        StoreTest::SetUp();
        int file = -1;
        ASSERT_EQ(openForReading(ZARNO_BUILD_DIR "/zarno2.pak", file), 0);
        ASSERT_EQ(loadFileTail(file, HeightMap, PackSize, PackBase), 0);
        ::close(file);
    }

    void decodeFrames(int deltaFrames) {
        PackCursor = PackBase + 1;
        decodeFirstFrame();
        for (int k = 0; k < deltaFrames; ++k) decodeDeltaFrame();
    }
};

TEST_F(BuiltPackTest, TheShowsWalkMeetsEveryCheckpoint) {
    std::memset(HalfFrame, Untouched, HalfSize);
    PictureLength = 9257;
    decodePicture();
    EXPECT_EQ(packOffset(PackCursor), 0u);
    for (int i = 15968; i < HalfSize; ++i) ASSERT_EQ(HalfFrame[i], Untouched) << "pixel " << i;

    PackBase += 9257;
    PackCursor = PackBase;
    decodeScrollPicture();
    EXPECT_EQ(packOffset(PackCursor), 9257u);
    const Bytes scrollTop(PictureBuffer, PictureBuffer + 15947);

    PackBase += 24735;
    PackCursor = PackBase;
    EXPECT_EQ(packOffset(PackBase), 33992u);
    EXPECT_EQ(platform::readByte(PackCursor), 16);
    std::memset(HalfFrame, Untouched, HalfSize);
    PackCursor = PackBase + 1;
    decodeFirstFrame();
    EXPECT_EQ(FrameHold, 400);
    EXPECT_EQ(Bytes(HalfFrame, HalfFrame + 15947), scrollTop) << "the scroll's top is the key frame";
    for (int i = 15947; i < HalfSize; ++i) ASSERT_EQ(HalfFrame[i], Untouched) << "pixel " << i;
    for (int k = 1; k <= 16; ++k) decodeDeltaFrame();
    EXPECT_EQ(packOffset(PackCursor), 95741u);
    decodeWidePicture();
    EXPECT_EQ(packOffset(PackCursor), 124183u);

    PackBase += 90191;
    EXPECT_EQ(PackBase, PackCursor);
    EXPECT_EQ(platform::readByte(PackCursor), 36);
    decodeFrames(36);
    EXPECT_EQ(packOffset(PackCursor), 250153u);

    const uint32_t verseEnds[4] = {252110, 255469, 271987, 290824};
    for (int k = 0; k < 4; ++k) {
        PictureLength = VerseLengths[k];
        decodePicture();
        PackCursor += PictureLength;
        EXPECT_EQ(packOffset(PackCursor), verseEnds[k]);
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
    EXPECT_EQ(report.resources[2].frames.size(), 17u);
    EXPECT_EQ(report.resources[4].frames.size(), 37u);
    EXPECT_EQ(report.resources.back().end, PackSize);
}

TEST_F(BuiltPackTest, ValueOneAppearsOnceInTheSecondAnimationsKeyFrameOnly) {
    auto ones = [] { return std::count(HalfFrame, HalfFrame + HalfSize, uint8_t(1)); };
    for (uint32_t offset : {0u, 250153u, 252110u, 255469u, 271987u}) {
        std::memset(HalfFrame, 0, HalfSize);
        PackCursor = PackStart + offset;
        for (size_t i = 0; i < PackLayout.size(); ++i)
            if (PackLayout[i].offset == offset) PictureLength = uint16_t(PackLayout[i].packed);
        decodePicture();
        EXPECT_EQ(ones(), 0) << "picture at " << offset;
    }
    std::memset(HalfFrame, 0, HalfSize);
    PackCursor = PackStart + 33993;
    decodeFirstFrame();
    EXPECT_EQ(ones(), 0) << "first key frame";
    std::memset(HalfFrame, 0, HalfSize);
    PackCursor = PackStart + 124184;
    decodeFirstFrame();
    EXPECT_EQ(ones(), 1) << "second key frame";

    PackCursor = PackStart + 95741;
    decodeWidePicture();
    EXPECT_EQ(std::count(PictureBuffer, PictureBuffer + 61934, uint8_t(1)), 0);
    PackCursor = PackStart + 9257;
    std::memset(PictureBuffer, 0, BlockSize);
    decodeScrollPicture();
    EXPECT_EQ(std::count(PictureBuffer + 32000, PictureBuffer + 64000, uint8_t(1)), 0);
}

TEST_F(BuiltPackTest, CheckLeavesTheShowsStateAlone) {
    for (int i = 0; i < HalfSize; ++i) HalfFrame[i] = uint8_t(i);
    std::memset(PictureBuffer, 0x42, BlockSize);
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
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

Bytes runsOfNine(size_t bytes) {
    Bytes b;
    while (b.size() + 2 <= bytes) b.insert(b.end(), {0xFF, 9});
    b.resize(bytes, 0);
    return b;
}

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
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedPackTest,
    ::testing::Values(
        Damage{"FirstCount", 33992, {15}, "resource 3 (FirstAnimation) has DeltaFrameCount 15, expected 16"},
        Damage{"SecondCount", 124183, {40}, "resource 5 (SecondAnimation) has DeltaFrameCount 40, expected 36"},
        Damage{"EndlessHold", 33995 + 7907, {0xFF, 0xFF},
               "resource 3 (FirstAnimation) key frame holds 65535, beyond the tick counter's reach"},
        Damage{"Overlong", 0, runsOfNine(9257),
               "resource 1 (OpeningPicture) writes 291565 bytes, past the 16000 of HalfFrame"},
        Damage{"RunHeaderAtTheEnd", 0, literalsEndingInARunHeader(9257),
               "resource 1 (OpeningPicture) ends at offset 9258, expected 9257"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, CheckRefusesAPackThatIsNotLoaded) {
    std::string reason;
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
