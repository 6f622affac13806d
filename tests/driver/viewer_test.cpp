// The viewer's controls over the whole show on the virtual platform, in process, with scripted
// keys: every frame shown after a pause, a step or a seek is the frame of the uninterrupted run,
// the music after a seek is the music of the uninterrupted run, and screenshots are the exact
// frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "core/buffers.h"
#include "display/palette.h"
#include "display/present.h"
#include "display/text.h"
#include "driver/lifecycle.h"
#include "driver/show_places.h"
#include "driver/viewer.h"
#include "export/exports.h"
#include "export/frame_log.h"
#include "export/scratch.h"
#include "export/shutter.h"
#include "music/playback.h"
#include "platform/platform.h"
#include "platform/sound_kit.h"
#include "platform/tick_audio.h"
#include "platform/timer.h"
#include "platform/viewer_keys.h"
#include "platform/virtual/virtual_platform.h"
#include "store/extended_block.h"
#include "store/pack.h"
#include "support/engine.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "timing/tick_clock.h"

namespace zarno {
namespace {

using platform::ScriptedKey;
using platform::ViewerKey;

struct Shown {
    uint32_t number;
    uint16_t tick;
    uint64_t hash;
    uint64_t interrupts;  // timer interrupts so far
};

struct Golden {
    uint16_t tick;
    uint64_t hash;
};

const std::map<uint32_t, Golden>& golden() {
    static const std::map<uint32_t, Golden> frames = [] {
        std::map<uint32_t, Golden> out;
        std::ifstream in(ZARNO_SOURCE_DIR "/tests/driver/golden_show.txt");
        uint32_t number = 0;
        unsigned tick = 0;
        std::string hash;
        while (in >> number >> tick >> hash) out[number] = {uint16_t(tick), std::stoull(hash, nullptr, 16)};
        return out;
    }();
    return frames;
}

std::vector<Shown> Presented;
std::vector<std::string> Scenes;
std::vector<uint32_t> SceneStarts;  // the first frame of each scene told
std::vector<int16_t> Audio;
bool Exporting = false;

void recordFrame(const PresentedFrame& frame) {
    Presented.push_back({frame.number, frame.tickCount, exports::fnv1a64(frame.pixels, 64000), platform::timerCalls()});
    if (Exporting) exports::framePresented(frame.pixels, frame.dac, frame.tickCount, frame.number, frame.shownMicros);
}

void recordScene(const char* name) {
    Scenes.push_back(name);
    SceneStarts.push_back(PresentCount + 1);
    if (Exporting) exports::markScene(name);
}

bool openAudio(uint32_t, int, std::string&) { return true; }
void keepAudio(const int16_t* samples, size_t count) { Audio.insert(Audio.end(), samples, samples + count); }
bool closeAudio(std::string&) { return true; }
const platform::TickAudioSink AudioCapture = {openAudio, keepAudio, closeAudio};

// The program's start-up on the virtual platform up to the show, then the show under the
// viewer; with sound the music plays on device 0 and every tick's samples are kept.
class ViewedShow : public ::testing::Test {
protected:
    static void play(const ViewerSettings& settings, std::vector<ScriptedKey> keys, bool sound = false) {
        Presented.clear();
        Scenes.clear();
        SceneStarts.clear();
        Audio.clear();
        ASSERT_TRUE(test::startVirtualShow());
        void* module = nullptr;
        if (sound) {
            platform::setModuleDirectory(ZARNO_BUILD_DIR);
            platform::setTickAudioSink(&AudioCapture);
            resetSoundSettings();
            SoundSettings.deviceNumber = platform::AudioOutputDevice;
            startSound();
            module = startMusic(0);
        }
        ViewerSettings viewer = settings;
        viewer.frames = recordFrame;
        viewer.scenes = recordScene;
        platform::scriptViewerKeys(std::move(keys));
        std::string error;
        try {
            EXPECT_TRUE(runViewedShow(viewer, error)) << error;
        } catch (const ShowStopped&) {}
        setPresentObserver(nullptr);
        setSceneObserver(nullptr);
        platform::scriptViewerKeys({});
        if (sound) {
            stopMusic(module);
            stopSound();
            platform::setTickAudioSink(nullptr);
            platform::setModuleDirectory("");
        }
        test::stopVirtualShow();
    }

    // Every frame shown is the frame of that number in the uninterrupted run.
    static void expectGoldenFrames() {
        for (const Shown& s : Presented) {
            const auto g = golden().find(s.number);
            ASSERT_NE(g, golden().end()) << "frame " << s.number;
            ASSERT_EQ(s.hash, g->second.hash) << "frame " << s.number;
            ASSERT_EQ(s.tick, g->second.tick) << "frame " << s.number;
        }
    }

    static std::vector<uint32_t> numbers() {
        std::vector<uint32_t> out;
        for (const Shown& s : Presented) out.push_back(s.number);
        return out;
    }
};

ViewerSettings between(const char* start, const char* end) {
    ViewerSettings settings;
    settings.start = start;
    settings.end = end;
    return settings;
}

std::vector<uint32_t> span(uint32_t first, uint32_t last) {
    std::vector<uint32_t> out;
    for (uint32_t f = first; f <= last; ++f) out.push_back(f);
    return out;
}

std::vector<uint32_t> joined(std::initializer_list<std::vector<uint32_t>> parts) {
    std::vector<uint32_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(ViewedShow, AnUntouchedRunIsTheShowAndItsScenesAreTheNamedOnes) {
    play({}, {});
    EXPECT_EQ(numbers(), span(1, 2291));
    expectGoldenFrames();
    EXPECT_EQ(Scenes, std::vector<std::string>(SceneNames.begin(), SceneNames.end()));
}

// Steps and seeks back and forth while paused, then the rest of the show from a scene start.
TEST_F(ViewedShow, StepsAndSeeksShowTheFramesOfTheUninterruptedRun) {
    play({}, {{700, ViewerKey::Pause},
              {700, ViewerKey::NextFrame},
              {701, ViewerKey::NextFrame},
              {702, ViewerKey::PreviousFrame},
              {701, ViewerKey::PreviousFrame},
              {700, ViewerKey::NextScene},      // the wide picture begins at 774
              {774, ViewerKey::PreviousScene},  // from a scene's first frame: the scene before
              {636, ViewerKey::PreviousScene},
              {486, ViewerKey::NextFrame},
              {487, ViewerKey::PreviousScene},  // from inside a scene: its own start
              {486, ViewerKey::ShowStart},
              {1, ViewerKey::NextScene},
              {68, ViewerKey::Pause}});
    EXPECT_EQ(numbers(), joined({span(1, 700), {701, 702, 701, 700, 774, 636, 486, 487, 486, 1}, span(68, 2291)}));
    expectGoldenFrames();
}

// The moves by show time, by tenths, to the end and to a frame, playing and paused: each lands
// on the frame an uninterrupted run shows at that moment, and the show goes on (or stays
// paused) from there.
TEST_F(ViewedShow, MovesByTimeAndToPlacesShowTheFramesOfTheUninterruptedRun) {
    const auto at = [](uint32_t frame, int64_t seconds) { return frameAtTime(frameTime(frame) + seconds * 1000000); };
    const uint32_t skipped = at(700, 5), back = at(800, -10), half = frameAtTime(frameTime(2291) / 2);
    play({}, {{700, ViewerKey::Forward},
              {800, ViewerKey::BackLong},
              {back + 10, ViewerKey::ForwardLong},
              {900, ViewerKey::ToTenth, 5},
              {1200, ViewerKey::Pause},
              {1200, ViewerKey::Forward},  // paused: the next frame
              {1201, ViewerKey::Back},     // and the one before
              {1200, ViewerKey::ShowEnd},
              {2291, ViewerKey::PreviousFrame},
              {2290, ViewerKey::ToFrame, 99999},  // past the end: the last frame
              {2291, ViewerKey::ToFrame, 1500},
              {1500, ViewerKey::ToTenth, 0},
              {1, ViewerKey::NextFrame},  // pauses the playing show after one frame
              {2, ViewerKey::ToFrame, 2280},
              {2280, ViewerKey::Pause}});
    EXPECT_EQ(numbers(), joined({span(1, 700),
                                 span(skipped, 800),
                                 span(back, back + 10),
                                 span(at(back + 10, 10), 900),
                                 span(half, 1200),
                                 {1201, 1200, 2291, 2290, 2291, 1500, 1, 2, 2280},
                                 span(2281, 2291)}));
    expectGoldenFrames();
}

// A move into every scene, from the last back to the first, two frames each: the state kept at
// each scene's start (in the run as it is shown, after the first key, or in a replay) replays
// to the uninterrupted run's frames.
TEST_F(ViewedShow, MovesIntoEverySceneShowTheFramesOfTheUninterruptedRun) {
    play({}, {});
    const std::vector<uint32_t> starts = SceneStarts;
    ASSERT_EQ(starts.size(), SceneNames.size());
    std::vector<ScriptedKey> keys = {{1, ViewerKey::Louder}};
    std::vector<uint32_t> expected = span(1, 2291);
    uint32_t at = 2291;
    for (size_t k = starts.size(); k-- > 0;) {
        const uint32_t end = k + 1 < starts.size() ? starts[k + 1] : 2292;
        const uint32_t middle = (starts[k] + end) / 2;
        keys.push_back({at, ViewerKey::ToFrame, middle});
        expected.insert(expected.end(), {middle, middle + 1});
        at = middle + 1;
    }
    expected.pop_back();
    const std::vector<uint32_t> rest = span(at, 2291);
    expected.insert(expected.end(), rest.begin(), rest.end());
    play({}, keys);
    EXPECT_EQ(numbers(), expected);
    expectGoldenFrames();
}

// Paused, polls pass and nothing is presented or ticked; the run goes on with the next frame.
TEST_F(ViewedShow, APauseShowsNothingNewAndStopsTheTicks) {
    std::vector<ScriptedKey> keys = {{100, ViewerKey::Pause}};
    for (int i = 0; i < 5; ++i) keys.push_back({100, std::nullopt});
    keys.push_back({100, ViewerKey::Louder});
    keys.push_back({100, ViewerKey::Pause});
    play({}, keys);
    EXPECT_EQ(numbers(), span(1, 2291));
    expectGoldenFrames();
    for (size_t i = 1; i < Presented.size(); ++i)
        ASSERT_EQ(Presented[i].interrupts - Presented[i - 1].interrupts, 1u) << "before frame " << Presented[i].number;
}

TEST_F(ViewedShow, StartAndEndCutTheSpan) {
    struct Case {
        const char* start;
        const char* end;
        uint32_t first, last;
        const char* firstScene;  // the exports hear of the scene of the first frame shown
    };
    const Case cases[] = {
        {"title", "title", 486, 635, "title"},
        {"2", "2", 2, 2, "first picture"},
        {"first_verse", "1190", 1190, 1190, "first verse"},
        {"1:00", "1:01", 1093, 1111, "second animation"},
        {"the end", "", 2158, 2291, "the end"},
        {"", "first picture", 1, 67, "first picture"},
    };
    for (const Case& c : cases) {
        play(between(c.start, c.end), {});
        EXPECT_EQ(numbers(), span(c.first, c.last)) << c.start << " " << c.end;
        expectGoldenFrames();
        ASSERT_FALSE(Scenes.empty()) << c.start;
        EXPECT_EQ(Scenes.front(), c.firstScene) << c.start;
    }
}

// The music after a seek is bit for bit the music of the uninterrupted run at that tick.
TEST_F(ViewedShow, AClipsSoundIsTheShowsSoundOfThatSpan) {
    play({}, {}, true);
    const std::vector<int16_t> whole = Audio;
    ASSERT_EQ(whole.size(), 2 * platform::framesAfterTicks(2291, 44100));
    play(between("title", "title"), {}, true);
    const size_t from = 2 * platform::framesAfterTicks(485, 44100);
    const size_t to = 2 * platform::framesAfterTicks(635, 44100);
    ASSERT_EQ(Audio.size(), to - from);
    EXPECT_TRUE(std::equal(Audio.begin(), Audio.end(), whole.begin() + std::ptrdiff_t(from)));
}

// Moves back and forth with the music on, the music kept from the first key: after each move
// the music goes on bit for bit as the uninterrupted run plays it from that frame, whether the
// move lands in music played already or past it.
TEST_F(ViewedShow, AfterMovesTheMusicIsTheUninterruptedRunsFromThere) {
    play({}, {}, true);
    const std::vector<int16_t> whole = Audio;
    play({}, {{300, ViewerKey::ToFrame, 2000}, {2100, ViewerKey::ToFrame, 500}, {700, ViewerKey::ToFrame, 650}}, true);
    EXPECT_EQ(numbers(), joined({span(1, 300), span(2000, 2100), span(500, 700), span(650, 2291)}));
    const auto at = [](uint32_t ticks) { return std::ptrdiff_t(2 * platform::framesAfterTicks(ticks, 44100)); };
    std::vector<int16_t> expected(whole.begin(), whole.begin() + at(300));
    for (const auto& [from, to] : {std::pair{1999, 2100}, {499, 700}, {649, 2291}})
        expected.insert(expected.end(), whole.begin() + at(uint32_t(from)), whole.begin() + at(uint32_t(to)));
    ASSERT_EQ(Audio.size(), expected.size());
    EXPECT_TRUE(Audio == expected);
}

TEST_F(ViewedShow, ScreenshotsAreTheExactFramesWrittenWhole) {
    test::ScratchDirectory dir;
    std::string error;
    ASSERT_TRUE(exports::openSinks(test::only(test::Sink::Frames, dir / "frames"), error)) << error;
    exports::openShutter(dir / "shots");
    Exporting = true;
    play(between("", "610"), {{561, ViewerKey::Shot},
                              {600, ViewerKey::Pause},
                              {600, ViewerKey::Shot},
                              {600, ViewerKey::NextFrame},
                              {601, ViewerKey::Shot},
                              {601, ViewerKey::ShotAsShown},
                              {601, ViewerKey::Pause}});
    Exporting = false;
    EXPECT_TRUE(exports::closeSinks(error)) << error;
    EXPECT_TRUE(exports::closeShutter(error)) << error;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "shots"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // No window shows the picture here, so there is no shot as shown; nothing half written.
    EXPECT_EQ(names, (std::vector<std::string>{"zarno2-00561.png", "zarno2-00600.png", "zarno2-00601.png"}));
    for (const char* frame : {"00561", "00600", "00601"}) {
        const std::string shot = test::readFile(dir / ("shots/zarno2-" + std::string(frame) + ".png"));
        ASSERT_FALSE(shot.empty()) << frame;
        EXPECT_EQ(shot, test::readFile(dir / ("frames/" + std::string(frame) + ".png"))) << frame;
    }
}

}  // namespace
}  // namespace zarno
