// The DAC's colours as every screen and export sees them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dac.h"

namespace zarno::platform {
namespace {

TEST(Dac, SixBitComponentsSpreadOverTheWholeEightBitRange) {
    struct Case {
        uint8_t six, eight;
    };
    // The results fit v * 4 + v / 16 in whole numbers: 16 gives 64 + 1 = 65 and 63 gives 252 + 3 =
    // 255, so full brightness stays full. 64 + 5 loses its upper bit and counts as 5, giving 20.
    for (const Case& c : {Case{0, 0}, Case{1, 4}, Case{16, 65}, Case{32, 130}, Case{62, 251}, Case{63, 255},
                          Case{64 + 5, 20}})  // the DAC keeps six bits, whatever was written
        EXPECT_EQ(dacComponentTo8Bit(c.six), c.eight) << int(c.six);
    uint8_t dac[768] = {0, 1, 16, 32, 62, 63};
    const std::array<uint8_t, 768> scaled = dacTo8Bit(dac);
    EXPECT_EQ((std::vector<uint8_t>(scaled.begin(), scaled.begin() + 7)),
              (std::vector<uint8_t>{0, 4, 65, 130, 251, 255, 0}));
}

TEST(Dac, IndexedPixelsBecomeTheirEntrysColour) {
    uint8_t dac[768] = {};
    dac[3 * 7] = 63, dac[3 * 7 + 1] = 16, dac[3 * 7 + 2] = 1;
    dac[3 * 255] = 32;
    const uint8_t pixels[3] = {7, 0, 255};
    std::vector<uint8_t> rgb(3 * 3 + 1, 9);
    indexedToRgb(pixels, 3, dac, rgb.data());
    EXPECT_EQ(rgb, (std::vector<uint8_t>{255, 65, 4, 0, 0, 0, 130, 0, 0, 9})) << "nothing past the last pixel";
}

TEST(Dac, WritesKeepSixBitsAndStopAtTheLastEntry) {
    uint8_t saved[768];
    // The DAC is shared by the whole process, so the colours found here are written back at the
    // end for the tests that follow.
    readDac(saved);
    const uint8_t bright[6] = {0xFF, 0x40, 0x3F, 1, 2, 3};
    writeDac(255, bright, 2);  // the second entry would lie past entry 255
    // 0xFF keeps its low six bits, 63; 0x40 has none of them set and becomes 0.
    EXPECT_EQ(dac()[765], 63);
    EXPECT_EQ(dac()[766], 0);
    EXPECT_EQ(dac()[767], 63);
    writeDac(0, saved, 256);
}

}  // namespace
}  // namespace zarno::platform
