// The study of the show's frames, in process on the virtual platform: watching every stage of
// every frame changes no frame, each frame's stages end in the frame shown and begin where the
// frame before ended, and what the study tells of the random source and the palette is what the
// show did. A frame reached by a seek is studied as the uninterrupted run makes it.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "core/buffers.h"
#include "core/random.h"
#include "display/palette.h"
#include "display/present.h"
#include "driver/acts.h"
#include "driver/frame_study.h"
#include "driver/how_it_works.h"
#include "driver/inspect_frame.h"
#include "driver/lifecycle.h"
#include "driver/scene_loop.h"
#include "driver/show_places.h"
#include "driver/study_json.h"
#include "driver/viewer.h"
#include "export/frame_log.h"
#include "platform/dac.h"
#include "platform/viewer_keys.h"
#include "support/engine.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/png_read.h"
#include "support/scratch_dir.h"

namespace zarno {
namespace {

using test::goldenHashes;

uint64_t hashOf(const StagePicture& stage) { return exports::fnv1a64(stage.pixels.data(), stage.pixels.size()); }

std::string stageKeys(const FrameStudy& s) {
    std::string keys;
    for (const StagePicture& stage : s.stages)
        keys += (keys.empty() ? "" : " ") + std::string(stageInfo(stage.stage).key);
    return keys;
}

// What the whole show told, frame by frame.
struct Watched {
    uint32_t frames = 0;
    uint32_t shownOffGolden = 0, lastStageOffGolden = 0, notBegunWhereLastEnded = 0, dacOffPalette = 0;
    uint32_t drawsOffTheSequence = 0;
    uint32_t ready = 0, toldUnready = 0;  // the frame last made ready; frames told otherwise
    uint64_t draws = 0;
    uint64_t previousLastStage = 0;
    uint32_t seed = 0;
    std::map<uint32_t, std::string> keys;  // every frame's stages
    std::map<uint32_t, std::vector<uint64_t>> stageHashes;
    std::map<uint32_t, FrameStudy> kept;  // the frames the later tests look into
    std::map<std::string, uint32_t> sceneStart;
    std::string firstWrong;
};

Watched W;
const std::set<uint32_t> KeptFrames = {1, 2, 300, 700, 1000, 1300, 1900, 2291};

void note(std::string what, uint32_t frame) {
    if (W.firstWrong.empty()) W.firstWrong = what + " at frame " + std::to_string(frame);
}

// Each number drawn is the next of the generator's sequence, taken modulo its range.
void checkDraws(const FrameStudy& s) {
    uint32_t seed = W.seed;
    for (const auto& [range, value] : s.draws) {
        seed = seed * 134775813u + 1u;
        const auto expected = static_cast<uint16_t>(range == 0 ? 0 : (seed >> 16) % range);
        if (value != expected && W.drawsOffTheSequence++ == 0) note("a draw off the sequence", s.frame);
    }
    if (seed != s.seedAfter && W.drawsOffTheSequence++ == 0) note("the seed after the draws", s.frame);
    W.seed = s.seedAfter;
}

// Ready before the screen shows the frame, told once it is counted: the same study.
void ready(const FrameStudy& s) { W.ready = s.frame; }

void told(const FrameStudy& s) {
    ++W.frames;
    if (W.ready != s.frame) ++W.toldUnready;
    const uint64_t last = hashOf(s.stages.back());
    if (s.stages.back().stage != Stage::DecayBlur || last != goldenHashes().at(s.frame)) {
        ++W.lastStageOffGolden;
        note("a last stage", s.frame);
    }
    if (s.stages.front().stage != Stage::Carried || (s.frame > 1 && hashOf(s.stages.front()) != W.previousLastStage)) {
        ++W.notBegunWhereLastEnded;
        note("a first stage", s.frame);
    }
    if (!std::equal(s.dac.begin(), s.dac.end(), Palette)) ++W.dacOffPalette;
    W.previousLastStage = last;
    W.draws += s.draws.size();
    checkDraws(s);
    W.keys[s.frame] = stageKeys(s);
    for (const StagePicture& stage : s.stages) W.stageHashes[s.frame].push_back(hashOf(stage));
    if (KeptFrames.count(s.frame)) W.kept[s.frame] = s;
}

void shown(const PresentedFrame& frame) {
    if (exports::fnv1a64(frame.pixels, 64000) != goldenHashes().at(frame.number)) ++W.shownOffGolden;
}

void sceneBegun(const char* name) { W.sceneStart.emplace(name, PresentCount + 1); }

class StudiedShow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        W = Watched{};
        ASSERT_TRUE(test::startVirtualShow());
        W.seed = RandSeed;
        const uint64_t drawsBefore = RandomDraws;
        setPresentObserver(shown);
        setSceneObserver(sceneBegun);
        startStudy({.ready = ready, .told = told});
        runOpeningAct();
        runMiddleAct();
        runClosingAct();
        stopStudy();
        setPresentObserver(nullptr);
        setSceneObserver(nullptr);
        DrawsAsked = RandomDraws - drawsBefore;
        test::stopVirtualShow();
    }
    static inline uint64_t DrawsAsked = 0;
};

TEST_F(StudiedShow, ChangesNoFrameAndEndsEveryFrameInTheFrameShown) {
    EXPECT_EQ(W.frames, 2291u);
    EXPECT_EQ(W.toldUnready, 0u) << "every frame is made ready before it is told";
    EXPECT_EQ(W.shownOffGolden, 0u) << "frames shown while studied differ from the golden show";
    EXPECT_EQ(W.lastStageOffGolden, 0u) << W.firstWrong;
    EXPECT_EQ(W.notBegunWhereLastEnded, 0u) << W.firstWrong;
    EXPECT_EQ(W.dacOffPalette, 0u) << "the palette is loaded once, before the first frame";
}

TEST_F(StudiedShow, TellsEveryNumberTheRandomSourceGave) {
    EXPECT_EQ(W.draws, DrawsAsked);
    EXPECT_EQ(W.drawsOffTheSequence, 0u) << W.firstWrong;
    // The film look's first two frames, as the generator's sequence gives them after the terrain.
    const FrameStudy& first = W.kept.at(1);
    const FrameStudy& second = W.kept.at(2);
    EXPECT_EQ(first.drawsBefore, 87376u);
    const std::vector<std::pair<int, int>> firstScratches = {{205, 211}, {49, 214}, {265, 213}, {22, 211}, {277, 210}};
    const std::vector<std::pair<int, int>> secondScratches = {{46, 201}, {132, 219}, {23, 219}, {138, 211}, {108, 211}};
    for (const auto& [study, scratches, shake] :
         {std::tuple{&first, firstScratches, std::pair<int16_t, int16_t>(-2, -3)},
          std::tuple{&second, secondScratches, std::pair<int16_t, int16_t>(1, 1)}}) {
        std::vector<std::pair<int, int>> told;
        for (const ScratchStudy& s : study->scratches) told.emplace_back(s.column, s.colour);
        EXPECT_EQ(told, scratches) << "frame " << study->frame;
        EXPECT_EQ(study->shake, shake) << "frame " << study->frame;
    }
}

// The stages of a frame of each kind, in the order the frame passes them.
TEST_F(StudiedShow, NamesTheStagesOfEachKindOfFrame) {
    const struct {
        const char* scene;
        uint32_t offset;  // frames after the scene's first
        const char* stages;
    } cases[] = {
        {"first picture", 0, "carried picture-decoded scratches shaken-copy decay-blur"},
        {"first picture", 1, "carried scratches shaken-copy decay-blur"},
        {"first credit", 5,
         "carried half-frame-dimmed rays-drawn half-text-drawn scratches half-frame-blurred half-frame-copied "
         "text-drawn decay-blur"},
        {"title", 3, "carried scratches window-copied text-drawn decay-blur"},
        {"first animation", 0, "carried key-frame-decoded scratches shaken-copy decay-blur"},
        {"pan", 10, "carried scratches window-copied text-drawn decay-blur"},
        {"first zoom", 4, "carried held-frame-zoomed scratches shaken-copy decay-blur"},
        {"first verse", 9,
         "carried half-frame-dimmed discs-drawn scratches half-frame-blurred half-frame-copied text-drawn decay-blur"},
        {"flight 3", 2, "carried landscape-drawn half-frame-copied text-drawn decay-blur"},
        {"the end", 7, "carried scratches half-frame-blurred half-frame-copied text-drawn decay-blur"},
    };
    for (const auto& c : cases) {
        const uint32_t frame = W.sceneStart.at(c.scene) + c.offset;
        EXPECT_EQ(W.keys.at(frame), c.stages) << c.scene << ", frame " << frame;
    }
    // A delta frame of the animation is decoded over the one before it.
    bool delta = false;
    for (uint32_t f = W.sceneStart.at("first animation"); f < W.sceneStart.at("wide picture"); ++f)
        delta = delta || W.keys.at(f) == "carried delta-frame-decoded scratches shaken-copy decay-blur";
    EXPECT_TRUE(delta);
}

TEST_F(StudiedShow, TellsEachEffectsChoicesForItsFrame) {
    const FrameStudy& credit = W.kept.at(300);
    ASSERT_EQ(credit.rays.size(), 51u);
    for (const RayStudy& r : credit.rays) EXPECT_TRUE(r.x1 == 80 && r.y1 == 50 && r.x2 < 160 && r.y2 < 100);
    EXPECT_TRUE(credit.halfFrameDimmed);
    EXPECT_EQ(W.kept.at(1000).zoomFactor.value_or(0) % 2, 0);
    const FrameStudy& flight = W.kept.at(1900);
    ASSERT_TRUE(flight.flight.has_value());
    EXPECT_EQ(flight.flight->column, 188);
    EXPECT_EQ(flight.flight->height, flight.heightMap[flight.flight->row * 256 + 188]);
    EXPECT_TRUE(flight.scratches.empty() && !flight.shake) << "the flight has no film look";
    EXPECT_TRUE(W.kept.at(2).written.none()) << "the palette is loaded once, before the first frame";
    EXPECT_EQ(fadeSteps(W.kept.at(2).dac), 0);
}

// For a frame of each act, the files --inspect-frame writes: the stages' pictures in the frame's
// palette, the last the frame shown, the palette as the DAC holds it, and the pixel probe's
// values as the pictures have them.
TEST_F(StudiedShow, WritesEachStageAndThePaletteAsTheProbeReadsThem) {
    for (uint32_t frame : {300u, 1000u, 1900u}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const FrameStudy& s = W.kept.at(frame);
        test::ScratchDirectory dir;
        std::string error;
        ASSERT_TRUE(writeInspection(dir / "made/here", s, error)) << error;
        const std::array<uint8_t, 768> palette = platform::dacTo8Bit(s.dac.data());
        // A pixel that changes from stage to stage.
        int x = 0, y = 0;
        for (int i = 0; i < StudyPixels; i += 97) {
            const std::vector<uint8_t> values = probeStages(s, i % StudyWidth, i / StudyWidth);
            if (std::set<uint8_t>(values.begin(), values.end()).size() >= 3) {
                x = i % StudyWidth;
                y = i / StudyWidth;
                break;
            }
        }
        const std::vector<uint8_t> probe = probeStages(s, x, y);
        ASSERT_EQ(probe.size(), s.stages.size());
        for (size_t i = 0; i < s.stages.size(); ++i) {
            const test::ReadPng png = test::readPng(dir / ("made/here/" + stageFileName(i + 1, s.stages[i].stage)));
            ASSERT_TRUE(png.ok) << stageFileName(i + 1, s.stages[i].stage);
            ASSERT_EQ(png.width * png.height, StudyPixels);
            EXPECT_EQ(png.palette, std::vector<uint8_t>(palette.begin(), palette.end()));
            EXPECT_EQ(png.pixels[static_cast<size_t>(y * StudyWidth + x)], probe[i]) << "stage " << i + 1;
            if (i + 1 == s.stages.size()) {
                EXPECT_EQ(exports::fnv1a64(png.pixels.data(), png.pixels.size()), goldenHashes().at(frame));
            }
        }
        const std::string json = test::readFile(dir / "made/here/palette.json");
        const std::regex entry(R"re(\{"index": (\d+), "dac": \[(\d+), (\d+), (\d+)\])re");
        int entries = 0;
        for (std::sregex_iterator m(json.begin(), json.end(), entry), end; m != end; ++m, ++entries) {
            const int i = std::stoi((*m)[1]);
            for (int c = 0; c < 3; ++c) EXPECT_EQ(std::stoi((*m)[c + 2]), Palette[3 * i + c]) << "entry " << i;
        }
        EXPECT_EQ(entries, 256);
    }
}

// Frames reached by stepping back, by going to the show's start and by a seek ahead are studied
// as the uninterrupted run makes them, every stage of them.
std::vector<std::pair<uint32_t, std::vector<uint64_t>>> SeenAfterSeeks;

void toldAfterSeeks(const FrameStudy& s) {
    std::vector<uint64_t> hashes;
    for (const StagePicture& stage : s.stages) hashes.push_back(hashOf(stage));
    SeenAfterSeeks.emplace_back(s.frame, std::move(hashes));
}

TEST_F(StudiedShow, StudiesAFrameReachedBySeekingAsTheUninterruptedRunMakesIt) {
    using platform::ScriptedKey;
    using platform::ViewerKey;
    SeenAfterSeeks.clear();
    ASSERT_TRUE(test::startVirtualShow());
    startStudy({.told = toldAfterSeeks});
    platform::scriptViewerKeys({ScriptedKey{400, ViewerKey::Pause}, ScriptedKey{400, ViewerKey::PreviousFrame},
                                ScriptedKey{399, ViewerKey::ShowStart}, ScriptedKey{1, ViewerKey::Pause},
                                ScriptedKey{5, ViewerKey::ToFrame, 1000}});
    ViewerSettings viewer;
    viewer.end = "1003";
    std::string error;
    try {
        EXPECT_TRUE(runViewedShow(viewer, error)) << error;
    } catch (const ShowStopped&) {}
    platform::scriptViewerKeys({});
    stopStudy();
    test::stopVirtualShow();

    std::vector<uint32_t> order;
    for (const auto& [frame, hashes] : SeenAfterSeeks) {
        order.push_back(frame);
        EXPECT_EQ(hashes, W.stageHashes.at(frame)) << "frame " << frame << ", seen " << order.size() << "th";
    }
    std::vector<uint32_t> expected;
    for (uint32_t f = 1; f <= 400; ++f) expected.push_back(f);
    for (uint32_t f : {399u, 1u, 2u, 3u, 4u, 5u, 1000u, 1001u, 1002u, 1003u}) expected.push_back(f);
    EXPECT_EQ(order, expected);
}

TEST(HowItWorks, ExplainsEveryScene) {
    for (std::string_view scene : SceneNames) {
        const auto texts = howItWorks(scene);
        EXPECT_GE(texts.size(), 2u) << scene;
        for (std::string_view t : texts) EXPECT_GT(t.size(), 60u) << scene;
    }
    EXPECT_TRUE(howItWorks("no such scene").empty());
}

}  // namespace
}  // namespace zarno
