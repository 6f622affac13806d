// The whole timeline on the virtual platform, in process: what every scene leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/buffers.h"
#include "core/random.h"
#include "display/palette.h"
#include "display/present.h"
#include "display/text.h"
#include "driver/acts.h"
#include "driver/lifecycle.h"
#include "driver/scene_loop.h"
#include "effects/discs.h"
#include "effects/landscape.h"
#include "effects/terrain.h"
#include "effects/zoom.h"
#include "platform/virtual/virtual_platform.h"
#include "store/extended_block.h"
#include "store/pack.h"
#include "timing/tick_clock.h"

namespace zarno {
namespace {

// The engine's counters and cursors at the moment a scene is announced, so they show what the
// scenes before it left behind. Presents and draws are running totals; tests subtract two entries
// to get one scene's share.
struct SceneStart {
    std::string name;
    uint32_t presents;
    uint32_t packCursor;
    uint16_t windowOffset;
    uint16_t zoomFactor;
    uint64_t draws;
};

std::vector<SceneStart> Scenes;
// Index 0 is the first present, so a scene's presents value is also the index of its own first
// frame.
std::vector<uint8_t> FrameBrightness;  // the starburst brightness each frame was drawn in

void recordFrame(const PresentedFrame&) { FrameBrightness.push_back(StarburstBrightness); }

// Also called by hand at the end of each act, which adds entries that are not scenes.
void recordScene(const char* name) {
    Scenes.push_back({name, PresentCount, packOffset(PackCursor), WindowOffset, ZoomFactor, RandomDraws});
}

// The whole show runs once for the suite, and the tests only read what was recorded, so their
// order does not matter.
class ShowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        platform::useVirtualPlatform();
        resetEngine();
        Scenes.clear();
        ExtendedHandle = allocExtended(320);
        installTickClock();
        expandFont();
        // The lock gives the address where the pack is loaded, so it has to follow the allocation
        // and come before loadFileTail.
        PackBase = lockExtended(ExtendedHandle);
        PackStart = PackBase;
        ASSERT_EQ(openForReading(ZARNO_BUILD_DIR "/zarno2.pak", PackFileHandle), 0);
        ASSERT_EQ(loadFileTail(PackFileHandle, HeightMap, PackSize, PackBase), 0);
        buildPrecomputedMaps();
        // Taken before any scene runs, so the count covers the building of the maps and none of
        // the show's own draws.
        TerrainDraws = RandomDraws;
        std::string reason;
        ASSERT_TRUE(enterGraphics(reason)) << reason;
        // Both observers are set before the first act, so that no scene or frame is missed.
        setSceneObserver(recordScene);
        setPresentObserver(recordFrame);
        runOpeningAct();
        // This closing entry gives the act's last scene an end, as framesOf needs a following
        // entry.
        recordScene("end of opening act");
        runMiddleAct();
        recordScene("end of middle act");
        runClosingAct();
        recordScene("end of show");
        setSceneObserver(nullptr);
        setPresentObserver(nullptr);
        // Copied at once, so the test sees the row on which the show ended whatever happens to the
        // engine later.
        FinalTravelRow = TravelRow;
        removeTickClock();
    }

    // Returns the first entry of that name. ADD_FAILURE does not leave the function, so some entry
    // must still be returned, and Scenes must not be empty.
    static const SceneStart& at(const std::string& name) {
        for (const auto& s : Scenes)
            if (s.name == name) return s;
        ADD_FAILURE() << "no scene " << name;
        return Scenes.front();
    }
    // A scene's length is the distance to the next entry's presents. The last entry has no
    // successor and so counts as not found; writing i + 1 < size also keeps an empty list from
    // wrapping around.
    static uint32_t framesOf(const std::string& name) {
        for (size_t i = 0; i + 1 < Scenes.size(); ++i)
            if (Scenes[i].name == name) return Scenes[i + 1].presents - Scenes[i].presents;
        ADD_FAILURE() << "no scene " << name;
        return 0;
    }

    static inline uint64_t TerrainDraws = 0;
    static inline uint8_t FinalTravelRow = 0;
};

// The three acts add up to the total: 635 + 554 + 1102 = 2291.
TEST_F(ShowTest, PresentsAsManyFramesAsTheTimelineHasTicks) {
    EXPECT_EQ(TerrainDraws, 87376u);
    EXPECT_EQ(at("end of opening act").presents, 635u);
    EXPECT_EQ(at("end of middle act").presents - at("end of opening act").presents, 554u);
    EXPECT_EQ(at("end of show").presents - at("end of middle act").presents, 1102u);
    EXPECT_EQ(PresentCount, 2291u);
}

// Timed scenes end at the first multiple of 6 above their threshold: 67 frames fit a threshold of
// 400, as 67 * 6 = 402, and 84 fit 500, as 84 * 6 = 504.
TEST_F(ShowTest, SceneLengthsFollowTheirThresholdsAndHolds) {
    // clang-format off
    const std::map<std::string, uint32_t> expected = {
        {"first picture", 67},  {"first credit", 167},   {"second credit", 167},
        {"still", 84},          {"title", 150},          {"first animation", 138},
        {"wide picture", 67},   {"pan", 100},            {"pan at rest", 34},
        {"first zoom", 32},     {"second animation", 151}, {"second zoom", 32},
        {"first verse", 67},    {"first verse picture", 34}, {"discs", 67},
        {"flight 1", 59},       {"flight 7", 59},        {"closing statement", 84},
        {"the end", 134}};
    // clang-format on
    for (const auto& [name, frames] : expected) EXPECT_EQ(framesOf(name), frames) << name;
}

TEST_F(ShowTest, StarburstBrightnessClimbsByFourToTwoHundredFiftyTwo) {
    const struct {
        const char* scene;
        int first;
    } credits[] = {{"first credit", 100}, {"second credit", 80}};
    for (const auto& credit : credits) {
        const uint32_t start = at(credit.scene).presents;
        for (uint32_t k = 0; k < framesOf(credit.scene); ++k) {
            // From 100 the limit is reached at k = 38, from 80 at k = 43, and it then holds. One
            // more step would give 256, which does not fit the recorded byte.
            const int expected = std::min(credit.first + 4 * int(k), 252);
            ASSERT_EQ(FrameBrightness[start + k], expected) << credit.scene << " frame " << k + 1;
        }
    }
}

TEST_F(ShowTest, TheNoiseBandTakesSixteenThousandNumbers) {
    // The still's 84 frames take 12 numbers each after the noise.
    EXPECT_EQ(at("title").draws - at("still").draws, 16000u + 84u * 12u);
}

TEST_F(ShowTest, WindowsOfTheScrollAndThePan) {
    EXPECT_EQ(at("first animation").windowOffset, 0);
    EXPECT_EQ(at("pan").windowOffset, 26332);
    EXPECT_EQ(at("first zoom").windowOffset, 15752);
}

// Entries are taken at scene starts, so the factor a zoom ends with is read from the entry that
// follows it.
TEST_F(ShowTest, ZoomsEndAtFactorZero) {
    EXPECT_EQ(at("second animation").zoomFactor, 0);
    EXPECT_EQ(at("end of middle act").zoomFactor, 0);
}

// The cursor is compared at chosen scene starts, so a scene that reads too much or too little
// shows up at the next of them. From the first verse to the second it moves by 1957.
TEST_F(ShowTest, PackIsWalkedToItsEnd) {
    EXPECT_EQ(at("first credit").packCursor, 0u);
    EXPECT_EQ(at("wide picture").packCursor, 124183u);
    EXPECT_EQ(at("first verse").packCursor, 250153u);
    EXPECT_EQ(at("second verse").packCursor, 252110u);
    EXPECT_EQ(at("end of show").packCursor, 290824u);
}

// Seven flights of 59 frames at two rows each make 826 rows. The row is a byte and wraps at 256,
// which leaves 58.
TEST_F(ShowTest, TheFlightMovesTwoRowsPerFrame) { EXPECT_EQ(FinalTravelRow, (2 * 7 * 59) % 256); }

}  // namespace
}  // namespace zarno
