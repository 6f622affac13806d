// The widening of one line: the vector lanes give the bytes of the plain loop, for the layouts
// of every look and for layouts that do not suit the lanes at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "view/line_scale.h"

namespace zarno::view {
namespace {

// Runs the line scaler twice over one random source line, with the lanes on and off, for many
// target widths. Each layout gives a column its source position and a random mix, and both runs of
// a width share one scaler and layout. A separate table pins the mix of two pixels.
std::vector<Column> layout(int source, int width, std::mt19937& random) {
    std::vector<Column> columns(static_cast<size_t>(width));
    std::uniform_int_distribution<int> mix(0, MixOne);
    for (int x = 0; x < width; ++x) columns[size_t(x)] = {int16_t(int64_t(x) * source / width), uint8_t(mix(random))};
    return columns;
}

TEST(LineScaler, TheLanesGiveThePlainLoopsBytes) {
    std::mt19937 random(21);
    std::vector<uint32_t> source(320 + LineScaler::Padding);
    for (uint32_t& p : source) p = random();
    for (const int width : {320, 400, 479, 480, 641, 960, 1440, 1600, 2000, 2880, 3840, 7680}) {
        LineScaler scaler;
        scaler.layOut(layout(320, width, random));
        std::vector<uint32_t> lanes(size_t(width) + 1, 0xDEADBEEF), plain(size_t(width) + 1, 0xDEADBEEF);
        scaler.scale(source.data(), lanes.data(), true);
        scaler.scale(source.data(), plain.data(), false);
        EXPECT_EQ(lanes, plain) << width;
        EXPECT_EQ(lanes.back(), 0xDEADBEEFu) << width << ": nothing is written past the line";
        // The source words have random top bytes, so these must be cleared; equality alone would
        // not show it.
        for (int x = 0; x < width; ++x) ASSERT_EQ(lanes[size_t(x)] >> 24, 0u) << width;
    }
}

TEST(LineScaler, MixesEachByteOnItsOwnAndRoundsToTheNearest) {
    struct Case {
        uint32_t left, right;
        uint8_t mix;
        uint32_t mixed;
    };
    // The mix counts in 64ths: 0 gives the left pixel, 64 the right. With mix 1, 255 * 63 / 64 =
    // 251.02 becomes 0xFB; with mix 3, 10 * 61 / 64 = 9.53 rounds up to 10.
    const Case cases[] = {
        {0xFF00FF, 0x00FF00, 0, 0xFF00FF},  {0xFF00FF, 0x00FF00, 64, 0x00FF00}, {0xFFFFFF, 0x000000, 32, 0x808080},
        {0x010203, 0x030201, 32, 0x020202}, {0xFF0000, 0x000000, 1, 0xFB0000},  {0x00000A, 0x000000, 3, 0x00000A},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mixPixels(c.left, c.right, c.mix), c.mixed) << std::hex << c.left << " " << c.right;
}

}  // namespace
}  // namespace zarno::view
