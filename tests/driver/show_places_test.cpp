// Places in the show as the options name them, the scene starts the keys go to, and the title.
#include <gtest/gtest.h>

#include "driver/show_places.h"

namespace zarno {
namespace {

// Three scenes of a show of 100 frames.
const ShowMap Map = {{{"first picture", 1}, {"pan at rest", 40}, {"flight 1", 70}}, 100};

// Three outcomes are coded here: parses is false when the text is refused; parses is true with
// first and last 0 when the text is well formed but lies outside the show; otherwise both give the
// expected span.
struct PlaceCase {
    const char* text;
    bool parses;
    uint32_t first, last;  // 0: not in the show
    const char* why;       // part of the message when it fails
};

// The quotes make blanks at the ends of a text visible in the test's name.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class PlaceTest : public ::testing::TestWithParam<PlaceCase> {};

// Takes a text through parsing and then to its first and last frame, leaving early at the stage
// where the case is meant to fail.
TEST_P(PlaceTest, NamesTheFramesOfItsSpan) {
    const PlaceCase& c = GetParam();
    Place place;
    std::string why;
    // An assertion, because the place is of no use below if parsing went differently than
    // expected.
    ASSERT_EQ(parsePlace(c.text, place, why), c.parses) << why;
    if (!c.parses) {
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        return;
    }
    uint32_t first = 0, last = 0;
    const bool inShow = firstFrameOf(place, Map, first, why);
    EXPECT_EQ(inShow, c.first != 0) << why;
    EXPECT_EQ(lastFrameOf(place, Map, last, why), c.last != 0) << why;
    // In the table first and last are 0 together, so both lookups have failed here and the message
    // comes from them, not from the parser.
    if (c.first == 0) {
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        return;
    }
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
}

// A scene ends one frame before the next starts, so "pan at rest" runs from 40 to 69. A time names
// the frame on show at that moment: frame 19 starts at about 0.989 s and frame 20 at 1.044 s, so
// 0:01 is 19. At 5.5 s the count would reach frame 101, which is past the end.
INSTANTIATE_TEST_SUITE_P(
    Table, PlaceTest,
    ::testing::Values(
        PlaceCase{"1", true, 1, 1, ""}, PlaceCase{"100", true, 100, 100, ""}, PlaceCase{"0042", true, 42, 42, ""},
        PlaceCase{"101", true, 0, 0, "the show has frames 1 to 100"},
        PlaceCase{"0", false, 0, 0, "frames count from 1"}, PlaceCase{"pan at rest", true, 40, 69, ""},
        PlaceCase{"pan_at_rest", true, 40, 69, ""},
        PlaceCase{"flight 1", true, 70, 100, ""},  // the last scene ends with the show
        PlaceCase{"first picture", true, 1, 39, ""}, PlaceCase{"the end", true, 0, 0, "the show has no scene the end"},
        PlaceCase{"pan at", false, 0, 0, "no scene has that name"}, PlaceCase{"0:00", true, 1, 1, ""},
        PlaceCase{"0:01", true, 19, 19, ""}, PlaceCase{"0:05.4", true, 99, 99, ""},
        PlaceCase{"0:05.5", true, 0, 0, "the show ends at 0:05.4"},
        PlaceCase{"0:06", true, 0, 0, "the show ends at 0:05.4"}, PlaceCase{"1:5", false, 0, 0, "not a show time"},
        PlaceCase{"1:60", false, 0, 0, "not a show time"}, PlaceCase{"1:05.", false, 0, 0, "not a show time"},
        PlaceCase{":05", false, 0, 0, "not a show time"},
        // The forms of links: seconds with decimals, minutes and seconds. 0:01 is frame 19's.
        PlaceCase{"1.0", true, 19, 19, ""}, PlaceCase{"0.98", true, 18, 18, ""}, PlaceCase{"1s", true, 19, 19, ""},
        PlaceCase{"0m01s", true, 19, 19, ""}, PlaceCase{"0m05.4s", true, 99, 99, ""},
        PlaceCase{"0m06s", true, 0, 0, "the show ends at 0:05.4"}, PlaceCase{"0m", true, 1, 1, ""},
        PlaceCase{"1m60s", false, 0, 0, "not a show time"}, PlaceCase{"1m5", false, 0, 0, "not a show time"},
        PlaceCase{"5ms", false, 0, 0, "not a show time"}, PlaceCase{"1.5m", false, 0, 0, "not a show time"},
        PlaceCase{"1.", false, 0, 0, "not a show time"}, PlaceCase{"2x", false, 0, 0, "not a show time"}));

// Every form of a moment names the frame that an uninterrupted run shows then: at 65.3 s that is
// frame 1189, shown from 65.25 s, until 1190 at 65.31 s.
TEST(ShowTime, EveryFormOfAMomentNamesTheSameFrame) {
    // The scene list can stay empty, since a time is resolved from the frame count alone.
    const ShowMap show = {{}, 2291};
    for (const char* text : {"65.3", "65.30s", "1m05.3s", "1:05.3", "1:05.30"}) {
        Place place;
        std::string why;
        uint32_t frame = 0;
        ASSERT_TRUE(parsePlace(text, place, why)) << text << ": " << why;
        ASSERT_TRUE(firstFrameOf(place, show, frame, why)) << text << ": " << why;
        EXPECT_EQ(frame, 1189u) << text;
    }
}

// Times are whole microseconds and frames count from 1, so frame 1 starts at 0 and frame 2 one
// tick later.
TEST(ShowTime, FramesAndTimesMeetOnTheTicks) {
    EXPECT_EQ(frameTime(1), 0);
    EXPECT_EQ(frameTime(2), 54925);
    // Tenths are cut off, not rounded: frame 2291 starts at about 125.78 s and reads 2:05.7.
    // Likewise 61.99 s below reads 1:01.9 and not 1:02.0.
    EXPECT_EQ(showTimeText(frameTime(2291)), "2:05.7");
    EXPECT_EQ(showTimeText(0), "0:00.0");
    EXPECT_EQ(showTimeText(61990000), "1:01.9");
    // Checks both edges of every frame: its own start time maps back to it, and so does the last
    // microsecond before the next start. Rounding the wrong way in either function would slip by
    // one frame here.
    for (uint32_t frame = 1; frame <= 2291; ++frame) {
        ASSERT_EQ(frameAtTime(frameTime(frame)), frame);
        ASSERT_EQ(frameAtTime(frameTime(frame + 1) - 1), frame);
    }
    // A time before the start is held at the first frame.
    EXPECT_EQ(frameAtTime(-5), 1u);
}

TEST(SceneKeys, NextAndPreviousSceneStarts) {
    struct Case {
        uint32_t frame, next, previous;
    };
    // Both searches are strict. From 40, itself a start, previous goes to 1, but from 41 it goes
    // to 40, the start of the current scene. With no later scene next gives the last frame, 100,
    // and with no earlier one previous stays at 1.
    const Case cases[] = {{1, 40, 1}, {2, 40, 1}, {39, 40, 1}, {40, 70, 1}, {41, 70, 40}, {70, 70, 40}, {100, 100, 70}};
    for (const Case& c : cases) {
        EXPECT_EQ(nextSceneStart(Map, c.frame), c.next) << c.frame;
        EXPECT_EQ(previousSceneStart(Map, c.frame), c.previous) << c.frame;
    }
}

// The arguments are paused, frame, scene name, volume and muted. Frame and scene show only while
// paused, an empty scene name drops its part, full volume is not mentioned, and muted takes the
// place of the percentage.
TEST(ViewerTitle, SaysPausedFrameSceneTimeAndVolume) {
    EXPECT_EQ(viewerTitle(false, 1234, "pan at rest", 100, false), "zarno2");
    EXPECT_EQ(viewerTitle(true, 1234, "pan at rest", 100, false),
              "zarno2 - paused - frame 1234 - pan at rest - 1:07.7");
    EXPECT_EQ(viewerTitle(true, 1, "", 100, false), "zarno2 - paused - frame 1 - 0:00.0");
    EXPECT_EQ(viewerTitle(false, 9, "still", 70, false), "zarno2 - volume 70%");
    EXPECT_EQ(viewerTitle(false, 9, "still", 70, true), "zarno2 - muted");
}

}  // namespace
}  // namespace zarno
