// Every way out of the program, in process: runProgram comes back with the way's exit code, and
// whatever start-up had done is undone, so nothing is left for the process's end to put right.
#include <gtest/gtest.h>

#include "core/buffers.h"
#include "driver/lifecycle.h"
#include "music/playback.h"
#include "music/prompts.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "platform/sound_kit.h"
#include "platform/timer.h"
#include "store/extended_block.h"
#include "support/engine.h"
#include "support/scratch_dir.h"
#include "timing/tick_clock.h"

namespace zarno {
namespace {

struct WayOut {
    const char* name;
    ShowOptions options;
    const char* answers;  // the sound questions' keys
    bool moduleMissing;   // no module where it is looked for: "GUS Error"
    int exitCode;
    const char* line;  // on standard output ("" for none)
};

void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }

ShowOptions headless(void (*change)(ShowOptions&) = nullptr) {
    ShowOptions o;
    o.headless = true;
    if (change) change(o);
    return o;
}

class StartUpTest : public ::testing::TestWithParam<WayOut> {
protected:
    void SetUp() override {
        resetEngine();
        platform::setPackFilePath(ZARNO_BUILD_DIR "/zarno2.pak");
        platform::setModuleDirectory(ZARNO_BUILD_DIR);
    }
    void TearDown() override {
        setScriptedAnswers(nullptr);
        platform::setModuleDirectory("");
        resetEngine();
    }
};

TEST_P(StartUpTest, ComesBackWithItsCodeAndEverythingUndone) {
    const WayOut& w = GetParam();
    test::ScratchDirectory empty;
    if (w.moduleMissing) platform::setModuleDirectory(empty.path.string());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    ShowOptions options = w.options;
    setScriptedAnswers(w.answers);
    options.sound = SoundChoice::Ask;  // the answers above stand in for the keys
    const int code = runProgram(options);
    const std::string out = ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(code, w.exitCode) << out;
    if (*w.line) {
        EXPECT_NE(out.find(w.line), std::string::npos) << out;
    }
    EXPECT_FALSE(tickClockInstalled());
    EXPECT_EQ(platform::timerHandler(), nullptr) << "the timer's vector is put back";
    EXPECT_EQ(FrameBuffer, nullptr);
    EXPECT_EQ(HeightMap, nullptr);
    const SoundSteps s = soundSteps();
    EXPECT_FALSE(s.updateRunning || s.modulePlaying || s.playerInitialised || s.channelsOpen || s.deviceInitialised ||
                 s.timerServiceStarted);
    // The extended block was given back: the whole 320 KB can be had again.
    const uint16_t again = allocExtended(320);
    EXPECT_NE(again, 0xFFFF);
    freeExtended(again);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StartUpTest,
    ::testing::Values(
        WayOut{"ThePackCannotBeOpened", headless([](ShowOptions& o) { o.pack = "/nonexistent/zarno2.pak"; }), "2",
               false, 2, ""},
        WayOut{"NoPackInTheFile", headless([](ShowOptions& o) { o.pack = "/dev/null"; }), "2", false, 2, ""},
        WayOut{"AnUnansweredQuestion", headless(), "1", false, 0,
               "No answer to the sound questions: standard input ended"},
        WayOut{"GusError", headless(), "2", true, 0, "GUS Error"},
        WayOut{"ASpanTheShowLacks", headless([](ShowOptions& o) { o.start = "9999"; }), "2", false, 2, ""},
        WayOut{"TheEndOfTheShow", headless([](ShowOptions& o) { o.start = o.end = "2291"; }), "2", false, 0,
               "ZARNO 2: Los Rulomes de la Zarno"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarno
