/*
 * Checks the colour table loaded on entering graphics mode and the fade that counts every
 * component down to 0. The fade tests set the DAC first, then read the number of steps from
 * fadeToBlack or the contents from an observer that stores a snapshot per write.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "display/palette.h"
#include "platform/dac.h"
#include "platform/video.h"
#include "support/engine.h"

namespace zarno {
namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

Rgb dacEntry(int i) {
    const uint8_t* d = platform::dac();
    return {d[i * 3], d[i * 3 + 1], d[i * 3 + 2]};
}

std::vector<std::array<uint8_t, 768>> Writes;
void recordWrite(const uint8_t* dac, int, int) {
    std::array<uint8_t, 768> copy;
    // The whole table is copied, so each snapshot keeps its values while the fade goes on changing
    // the DAC.
    std::copy(dac, dac + 768, copy.begin());
    Writes.push_back(copy);
}

class PaletteTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::startVirtualEngine();
        Writes.clear();
    }
    void TearDown() override {
        // The observer goes first, so the rest of the teardown adds no snapshots.
        platform::setDacWriteObserver(nullptr);
        platform::setTextMode();
        test::stopVirtualEngine();
    }
};

TEST_F(PaletteTest, GraphicsModeLoadsTheBuiltInPalette) {
    std::string reason;
    ASSERT_TRUE(enterGraphics(reason)) << reason;
    EXPECT_EQ(dacEntry(0), (Rgb{0, 0, 0}));
    EXPECT_EQ(dacEntry(38), (Rgb{0, 0, 0}));
    EXPECT_EQ(dacEntry(39), (Rgb{2, 0, 0}));
    EXPECT_EQ(dacEntry(40), (Rgb{0, 0, 0}));
    EXPECT_EQ(dacEntry(192), (Rgb{57, 59, 63}));
    EXPECT_EQ(dacEntry(255), (Rgb{60, 50, 50}));
    // A VGA DAC component has six bits.
    for (int i = 0; i < 768; ++i) ASSERT_LE(Palette[i], 63);
}

TEST_F(PaletteTest, FadeWritesOncePerStepOfTheBrightestComponent) {
    uint8_t start[768] = {};
    start[0] = 63;
    start[1] = 32;
    platform::writeDac(0, start, 256);
    // Installed after the starting colours are written, so that write is not counted.
    platform::setDacWriteObserver(recordWrite);
    EXPECT_EQ(fadeToBlack(), 64);
    ASSERT_EQ(Writes.size(), 64u);
    EXPECT_EQ(Writes[0][0], 63);
    EXPECT_EQ(Writes[0][1], 32);
    // Write k shows each component less k, stopping at 0: after 32 steps 63 has become 31 and 32
    // has become 0. The first write still shows the full colours, hence 63 + 1 = 64 writes.
    EXPECT_EQ(Writes[32][0], 31);
    EXPECT_EQ(Writes[32][1], 0);
    for (uint8_t v : Writes[63]) ASSERT_EQ(v, 0);
}

TEST_F(PaletteTest, FadeOfABlackPaletteWritesOnce) {
    uint8_t black[768] = {};
    platform::writeDac(0, black, 256);
    EXPECT_EQ(fadeToBlack(), 1);
}

TEST_F(PaletteTest, TextScreenFadeTakesSixtyFourRetraces) {
    platform::setTextMode();
    EXPECT_EQ(fadeToBlack(), 64);
}

}  // namespace
}  // namespace zarno
