/*
 * Plays small hand-built animations from extended memory and checks the pixels, the number of
 * presents and where the reading stops. An animation is a count byte, a key frame and that many
 * delta frames, each record carrying its own hold time. The tests build the bytes, call load to
 * set the pack globals, and then run playAnimation, which decodes into HalfFrame and presents each
 * frame until its hold is over.
 */
#include "driver/animation_player.h"

#include <vector>

#include "core/buffers.h"
#include "core/random.h"
#include "display/present.h"
#include "platform/extended.h"
#include "store/pack.h"
#include "support/engine.h"
#include "timing/tick_clock.h"

namespace zarno {
namespace {

// A frame record: length word, tokens, hold word.
void appendRecord(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& tokens, uint16_t hold) {
    // Both words are stored low byte first, and the length covers the tokens only, not the hold.
    bytes.push_back(static_cast<uint8_t>(tokens.size()));
    bytes.push_back(static_cast<uint8_t>(tokens.size() >> 8));
    bytes.insert(bytes.end(), tokens.begin(), tokens.end());
    bytes.push_back(static_cast<uint8_t>(hold));
    bytes.push_back(static_cast<uint8_t>(hold >> 8));
}

class AnimationTest : public test::VirtualEngine {
protected:
    void SetUp() override {
        VirtualEngine::SetUp();
        platform::resetExtended();
    }
    // Places the animation in the extended block and sets up the call as the driver does.
    void load(const std::vector<uint8_t>& bytes) {
        // The size is in kilobytes. The longest animation here, with 255 delta frames, needs 1,282
        // bytes.
        const uint16_t handle = platform::xmsAllocate(4);
        ASSERT_NE(handle, 0xFFFF);
        base = platform::xmsLock(handle);
        ASSERT_NE(base, 0u);
        platform::writeBytes(base, bytes.data(), static_cast<uint32_t>(bytes.size()));
        PackBase = base;
        // The cursor starts on the count byte, not on the first record.
        PackCursor = base;
        DeltaFrameCount = bytes[0];
        // One past the last byte; a cursor that stops here shows that every record was read in
        // full.
        end = base + static_cast<uint32_t>(bytes.size());
    }
    // The key frame is 63 pixels of 5.
    static std::vector<uint8_t> keyFrameOnly(uint16_t hold) {
        std::vector<uint8_t> bytes{0};
        // A token above 0xC0 repeats the next byte, with the length in its low six bits: 0xFF
        // gives 63.
        appendRecord(bytes, {0xFF, 5}, hold);
        return bytes;
    }
    uint32_t base = 0;
    uint32_t end = 0;
};

TEST_F(AnimationTest, KeyFrameAloneWhenThereAreNoDeltaFrames) {
    load(keyFrameOnly(0));
    playAnimation();
    EXPECT_EQ(PresentCount, 1u) << "a hold of 0 shows its frame once";
    EXPECT_EQ(PackCursor, end);
    for (int i = 0; i < 63; ++i) ASSERT_EQ(HalfFrame[i], 5) << i;
    EXPECT_EQ(HalfFrame[63], 0);
    EXPECT_EQ(RandomDraws, 12u) << "one film frame per present";
}

struct HoldCase {
    uint16_t hold;
    uint32_t presents;
};

void PrintTo(const HoldCase& c, std::ostream* os) { *os << "hold " << c.hold; }

class HoldTest : public AnimationTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(HoldTest, EveryPresentTakesOneTickSoAHoldGivesItsShareOfPresents) {
    load(keyFrameOnly(GetParam().hold));
    TickCount = 3000;  // the hold starts from 0 whatever the clock said
    playAnimation();
    EXPECT_EQ(PresentCount, GetParam().presents);
}

// Each present takes 6 counts and the frame is shown until more than the hold has passed, which
// gives hold / 6 + 1 presents. A hold of 5 ends after one present, but 6 needs a second, and 150
// needs 26.
INSTANTIATE_TEST_SUITE_P(Holds, HoldTest,
                         ::testing::Values(HoldCase{0, 1}, HoldCase{5, 1}, HoldCase{6, 2}, HoldCase{15, 3},
                                           HoldCase{150, 26}, HoldCase{255, 43}));

TEST_F(AnimationTest, DeltaFramesChangeOnlyTheirPixelsAndEachHasItsOwnHold) {
    std::vector<uint8_t> bytes{2};
    appendRecord(bytes, {0xFF, 5}, 0);
    // A repeated value of 1 means "leave these pixels as they are", so pixels 0 to 2 keep their 5.
    appendRecord(bytes, {0xC3, 1, 9}, 15);  // three pixels kept, then one of 9
    appendRecord(bytes, {0xC1, 8}, 6);
    load(bytes);
    playAnimation();
    EXPECT_EQ(PresentCount, 1u + 3u + 2u);
    EXPECT_EQ(FrameIndex, 2);
    EXPECT_EQ(PackCursor, end);
    // The second delta frame rewrites pixel 0 alone; the 9 from the first one stays.
    EXPECT_EQ(HalfFrame[0], 8);
    EXPECT_EQ(HalfFrame[1], 5);
    EXPECT_EQ(HalfFrame[2], 5);
    EXPECT_EQ(HalfFrame[3], 9);
    EXPECT_EQ(HalfFrame[62], 5);
}

// 255 is the most the count byte can hold, and with the key frame it makes 256 presents, one more
// than a byte can count.
TEST_F(AnimationTest, FullCountPlays255DeltaFrames) {
    std::vector<uint8_t> bytes{255};
    appendRecord(bytes, {0xFF, 5}, 0);
    // The pixel values stay between 2 and 191, clear of both the "leave" value 1 and the repeat
    // tokens, so each is a single plain pixel.
    for (int k = 1; k <= 255; ++k) appendRecord(bytes, {static_cast<uint8_t>(k % 190 + 2)}, 0);
    load(bytes);
    playAnimation();
    EXPECT_EQ(PresentCount, 256u);
    EXPECT_EQ(FrameIndex, 255);
    EXPECT_EQ(PackCursor, end);
    EXPECT_EQ(HalfFrame[0], 255 % 190 + 2);
}

}  // namespace
}  // namespace zarno
