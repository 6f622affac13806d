// The music's volume: the steps, the mute, the gain and the option's value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/volume.h"

namespace zarno::view {
namespace {

// Plays key presses on a volume, applies the resulting gain to 16-bit samples and parses the
// option's text. Level and mute are separate: the gain is zero while muted, but the level
// survives. In `press`, any key other than plus or minus toggles the mute.
Volume press(Volume v, char key) { return key == '+' ? louder(v) : key == '-' ? quieter(v) : toggledMute(v); }

TEST(VolumeKeys, StepWithinTheRangeAndMuteKeepsTheLevel) {
    struct Case {
        int start;
        const char* keys;
        int level;
        bool muted;
    };
    // A step is 10 and stops at the ends, so 5 goes down to 0 and 95 up to 100. Either step key
    // also lifts the mute: "m-" from 60 gives 50, unmuted.
    const Case cases[] = {
        {100, "+", 100, false}, {100, "-", 90, false}, {100, "---", 70, false}, {5, "-", 0, false},
        {0, "-", 0, false},     {95, "+", 100, false}, {60, "m", 60, true},     {60, "mm", 60, false},
        {60, "m-", 50, false},  {60, "m+", 70, false}, {0, "+++", 30, false},   {100, "----------+", 10, false},
    };
    for (const Case& c : cases) {
        Volume v{c.start, false};
        for (const char* k = c.keys; *k; ++k) v = press(v, *k);
        EXPECT_EQ(v.level, c.level) << c.start << " " << c.keys;
        EXPECT_EQ(v.muted, c.muted) << c.start << " " << c.keys;
    }
}

TEST(VolumeGain, FullIsExactSilenceIsZeroAndEveryStepIsQuieter) {
    std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 1234, -4321};
    const auto untouched = samples;
    applyVolume(samples.data(), samples.size(), volumeGain({100, false}));
    EXPECT_EQ(samples, untouched);

    applyVolume(samples.data(), samples.size(), volumeGain({100, true}));
    EXPECT_EQ(samples, std::vector<int16_t>(untouched.size(), 0));

    samples = untouched;
    // The gain follows the square of the level: 0.5 * 0.5 is a quarter, and 32767 / 4 = 8191.75
    // loses its fraction.
    applyVolume(samples.data(), samples.size(), volumeGain({50, false}));
    EXPECT_EQ(samples[3], 8191);  // a quarter of the amplitude at half the level
    EXPECT_EQ(samples[4], -8192);

    // One above the full gain, so that the first strict comparison holds too.
    uint32_t last = volumeGain({100, false}) + 1;
    for (int level = 100; level >= 0; level -= VolumeStep) {
        const uint32_t gain = volumeGain({level, false});
        EXPECT_LT(gain, last) << level;
        last = gain;
    }
    EXPECT_EQ(volumeGain({0, false}), 0u);
}

TEST(VolumeOption, TakesWholeNumbersFromZeroToAHundred) {
    struct Case {
        const char* text;
        bool ok;
        int level;
    };
    const Case cases[] = {{"0", true, 0},    {"100", true, 100}, {"55", true, 55},  {"007", true, 7},
                          {"101", false, 0}, {"-1", false, 0},   {"", false, 0},    {"5x", false, 0},
                          {" 5", false, 0},  {"1000", false, 0}, {"50.5", false, 0}};
    for (const Case& c : cases) {
        int level = -1;
        EXPECT_EQ(parseVolume(c.text, level), c.ok) << '"' << c.text << '"';
        // After a refusal the level is not looked at, so callers should rely on the result alone.
        if (c.ok) {
            EXPECT_EQ(level, c.level) << c.text;
        }
    }
}

}  // namespace
}  // namespace zarno::view
