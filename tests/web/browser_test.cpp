// The page in headless Chromium against the desktop's headless show: the same frames, the same
// mixed audio, the same picture on the canvas, and a clear line for a bad address.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

#include "support/files.h"
#include "support/png_read.h"
#include "support/scratch_dir.h"
#include "support/spawn.h"

namespace zarno {
namespace {

const std::string Program = ZARNO_BUILD_DIR "/zarno2";
const std::string Page = ZARNO_WEB_BUILD_DIR "/zarno2.html";

using Scratch = test::ScratchDirectory;
using test::textLines;

// What the page showed: its message line, its frame log, and the value asked for in report.
struct PageResult {
    int exitCode = -1;
    std::string message;
    std::vector<std::string> log;
    std::string reported;
    std::string err;
};

// How to open the page and what to do there (see tests/web/drive_page.mjs).
struct PageVisit {
    explicit PageVisit(std::string pageQuery) : query(std::move(pageQuery)) {}
    PageVisit& on(std::string file) { return set(page, std::move(file)); }
    // The page's file in the web build, served over HTTP.
    PageVisit& served(std::string file) {
        serve = ZARNO_WEB_BUILD_DIR;
        return set(page, std::move(file));
    }
    PageVisit& waitingFor(std::string line) { return set(until, std::move(line)); }
    PageVisit& taking(std::string keysAndWaits) { return set(steps, std::move(keysAndWaits)); }
    PageVisit& picking(std::string file) { return set(pick, std::move(file)); }
    PageVisit& photographedTo(std::string file, std::string windowSize) {
        size = std::move(windowSize);
        return set(screenshot, std::move(file));
    }
    PageVisit& reporting(std::string expression) { return set(report, std::move(expression)); }
    PageVisit& before(std::string script) { return set(beforeScript, std::move(script)); }
    PageVisit& waitingAtMost(int milliseconds) { return set(wait, std::to_string(milliseconds)); }
    PageVisit& withFlag(std::string flag) {
        flags.push_back(std::move(flag));
        return *this;
    }
    PageVisit& set(std::string& field, std::string value) {
        field = std::move(value);
        return *this;
    }
    std::string query;
    std::string page = Page;     // the page's file, or its path on the server
    std::string serve;           // the folder served over HTTP, if any
    std::string until = "done";  // the frame log's line that ends the visit
    std::string steps;           // keys, clicks and waits after the first picture
    std::string pick;            // a file to pick with the page's button after that line
    std::string screenshot;      // where to keep a screenshot taken at the end
    std::string size = "1280x960";
    std::string report;          // an expression whose value the page reports at the end
    std::string beforeScript;    // a script run in the page before the page's own
    std::string wait = "60000";  // how long the line may take to come, in milliseconds
    std::vector<std::string> flags;
};

// Headless Chromium on the single-file page, driven through the DevTools protocol; profile and
// temporary files stay inside scratch.
PageResult openPage(const Scratch& scratch, const PageVisit& visit) {
    std::vector<std::string> args = {
        "/usr/bin/env",
        "TMPDIR=" + scratch.path.string(),
        "timeout",
        "300",
        ZARNO_NODE,
        ZARNO_SOURCE_DIR "/tests/web/drive_page.mjs",
        "--chromium=" ZARNO_CHROMIUM,
        "--profile=" + scratch / "profile",
        std::string("--url=") + (visit.serve.empty() ? "file://" : "") + visit.page + visit.query,
        "--size=" + visit.size,
        "--until=" + visit.until,
        "--wait=" + visit.wait};
    const std::pair<const char*, const std::string*> optional[] = {
        {"--steps=", &visit.steps},   {"--pick=", &visit.pick},           {"--screenshot=", &visit.screenshot},
        {"--report=", &visit.report}, {"--before=", &visit.beforeScript}, {"--serve=", &visit.serve}};
    for (const auto& [name, value] : optional)
        if (!value->empty()) args.push_back(name + *value);
    for (const std::string& flag : visit.flags) args.push_back("--flag=" + flag);
    // The page's own deadline ends a visit first; this bound is for a browser that will not end.
    const auto r = test::launch(args, 600);
    PageResult page{r.exitCode, "", textLines(r.out), "", r.err};
    if (!visit.report.empty() && !page.log.empty()) {
        page.reported = page.log.back();
        page.log.pop_back();
    }
    if (!page.log.empty()) {
        page.message = page.log.front();
        page.log.erase(page.log.begin());
    }
    return page;
}

// The desktop's headless show with the audio output: its frame log, audio hash and PNG frames.
struct DesktopShow {
    Scratch scratch;
    std::vector<std::string> log;
    std::string audioLine;
    DesktopShow() {
        const auto r = test::launch({Program, "--headless", "--sound", "gus", "--audio-hash", "--frame-log",
                                     scratch / "show.log", "--frames", scratch / "frames"});
        EXPECT_EQ(r.exitCode, 0) << test::report(r);
        log = textLines(test::readFile(scratch / "show.log"));
        audioLine = textLines(r.out).empty() ? "" : textLines(r.out).back();
    }
};

// Frame log lines without the moment each frame was shown (the only part a real clock changes),
// and without the page's own lines ("done", "held N").
std::vector<std::string> withoutMoments(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const std::string& line : log)
        if (line.find(' ') != std::string::npos && line.rfind("held ", 0) != 0)
            out.push_back(line.substr(0, line.rfind(' ')));
    return out;
}

// Without the page every visit would wait out its time: each test fails at once instead. ctest
// brings the web build up to date before these tests (tests/web/build_page.cmake).
const char* const NoPage = "build-web is missing: run make web";

class BrowserShow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::filesystem::exists(Page)) Desktop = new DesktopShow;
    }
    static void TearDownTestSuite() {
        delete Desktop;
        Desktop = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(std::filesystem::exists(Page)) << NoPage << " (no " << Page << ")"; }
    static inline DesktopShow* Desktop = nullptr;
};

// The page runs the program built with WebAssembly SIMD where the browser validates it, else
// the one without, from the one-file page or served beside index.html; each plays the
// desktop's frames and audio.
struct ProgramCase {
    const char* name;
    const char* before;  // a script run before the page's own
    const char* program;
    bool served;
    const char* compiled;  // how the code was compiled: "streamed" as it came, or "whole"
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

// A browser that takes no SIMD validates no module with it.
const char* const NoSimd = "WebAssembly.validate = () => false;";

class PageProgram : public BrowserShow, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(PageProgram, FramesAndAudioOnTheVirtualClockAreTheDesktops) {
    ASSERT_EQ(Desktop->log.size(), 2291u);
    Scratch scratch;
    PageVisit visit("?clock=virtual&log=1&sound=gus");
    visit.before(GetParam().before)
        .reporting(
            "[document.documentElement.dataset.program, performance.getEntriesByName('zarno2-compiled')[0].detail]");
    if (GetParam().served) visit.served("index.html");
    const auto r = openPage(scratch, visit);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(r.reported, "[\"" + std::string(GetParam().program) + "\",\"" + GetParam().compiled + "\"]");
    const auto& page = r.log;
    ASSERT_GE(page.size(), 2u) << "no frame log in the page";
    EXPECT_EQ(page.back(), "done");
    EXPECT_EQ(page[page.size() - 2], Desktop->audioLine) << "the mixed audio differs";
    ASSERT_EQ(page.size(), Desktop->log.size() + 2);
    size_t equal = 0;
    for (size_t i = 0; i < Desktop->log.size(); ++i) {
        if (page[i] == Desktop->log[i])
            ++equal;
        else
            ADD_FAILURE() << "frame " << i + 1 << ": page " << page[i] << ", desktop " << Desktop->log[i];
        if (::testing::Test::HasFailure() && equal + 10 < i) break;
    }
    EXPECT_EQ(equal, Desktop->log.size()) << "frames equal";
    std::printf("frames equal: %zu/%zu; audio %s\n", equal, Desktop->log.size(),
                page[page.size() - 2] == Desktop->audioLine ? "equal" : "differs");
}

INSTANTIATE_TEST_SUITE_P(Browsers, PageProgram,
                         ::testing::Values(ProgramCase{"WithSimd", "", "zarno2", false, "streamed"},
                                           ProgramCase{"WithoutSimd", NoSimd, "zarno2-scalar", false, "whole"},
                                           ProgramCase{"ServedWithSimd", "", "zarno2", true, "streamed"},
                                           ProgramCase{"ServedWithoutSimd", NoSimd, "zarno2-scalar", true, "streamed"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A screenshot of the page held at a frame: the picture at 4:3 in the middle of a wide window,
// black around it, every pixel's colour the desktop's PNG's at that pixel.
TEST_F(BrowserShow, CanvasAtAFrameIsTheDesktopsPngOfIt) {
    constexpr int Frame = 705, Width = 1600, Height = 900;
    Scratch scratch;
    const std::string shot = scratch / "shot.png";
    const auto r =
        openPage(scratch, PageVisit("?clock=virtual&sound=none&frame=" + std::to_string(Frame))
                              .waitingFor("held " + std::to_string(Frame))
                              .before("addEventListener('DOMContentLoaded', () => document.head.insertAdjacentHTML("
                                      "'beforeend', '<style>#controls { display: none }</style>'))")
                              .photographedTo(shot, std::to_string(Width) + "x" + std::to_string(Height)));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.message, "");
    const test::ReadPng page = test::readPng(shot);
    char name[16];
    std::snprintf(name, sizeof name, "%05d.png", Frame);
    const test::ReadPng desktop = test::readPng(Desktop->scratch / ("frames/" + std::string(name)));
    ASSERT_TRUE(page.ok && desktop.ok);
    ASSERT_EQ(page.width, Width);
    ASSERT_EQ(page.height, Height);
    ASSERT_EQ(desktop.width, 320);
    const int channels = page.colourType == 6 ? 4 : 3;
    const auto at = [&](int x, int y) { return &page.pixels[(size_t(y) * Width + x) * channels]; };

    // 4:3 in a 16:9 window: 1200x900, 200 pixels of black at each side.
    const int pictureWidth = Height * 4 / 3, left = (Width - pictureWidth) / 2;
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t* shown = at(left + int((x + 0.5) * pictureWidth / 320), int((y + 0.5) * Height / 200));
            const uint8_t* want = &desktop.palette[desktop.pixels[size_t(y) * 320 + x] * 3];
            if (shown[0] != want[0] || shown[1] != want[1] || shown[2] != want[2]) ++wrong;
        }
    EXPECT_EQ(wrong, 0) << "pixels of frame " << Frame << " that differ from the desktop's";
    int lit = 0;
    for (int y = 60; y < Height; ++y)  // below the tool buttons
        for (int x : {0, left / 2, left - 2, left + pictureWidth + 1, Width - 1})
            if (at(x, y)[0] | at(x, y)[1] | at(x, y)[2]) ++lit;
    EXPECT_EQ(lit, 0) << "lit pixels beside the picture";
}

// On the page's own clock the waits hand the page the control and come back: the show reaches a
// frame with its sound on, paced by the page's time.
TEST_F(BrowserShow, PageClockCarriesTheShowWithSound) {
    Scratch scratch;
    const auto r = openPage(scratch, PageVisit("?sound=gus&frame=40").waitingFor("held 40"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(r.log, std::vector<std::string>{"held 40"});
}

// Esc, which leaves full screen, never ends the show in the page: after F and Esc the show plays
// on to its end, every frame the desktop's.
TEST_F(BrowserShow, EscInFullScreenLeavesTheShowPlaying) {
    Scratch scratch;
    const auto r = openPage(scratch, PageVisit("?clock=virtual&log=1&sound=none&frame=100")
                                         .taking("line:held 100,key:f,wait:200,key:Escape,wait:200,key:k"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "");
    ASSERT_EQ(r.log.size(), 2291u + 2) << "every frame, held 100 and done";
    EXPECT_EQ(withoutMoments(r.log), withoutMoments(Desktop->log)) << "every frame the desktop's";
    EXPECT_EQ(r.log.back(), "done");
}

// A hidden tab stops the show, picture and music together, and the shown tab goes on where it
// was: no tick is made up for the time hidden, so no frame jumps ahead and no sound is dropped.
TEST_F(BrowserShow, HiddenTabPausesPictureAndMusic) {
    Scratch scratch;
    const auto r = openPage(scratch, PageVisit("?log=1&sound=gus&frame=150")
                                         .waitingFor("held 150")
                                         .taking("frame,wait:500,hide:2000,wait:500")
                                         .reporting("zarno2.audio()")
                                         .withFlag("--autoplay-policy=no-user-gesture-required"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "");
    ASSERT_GE(r.log.size(), 10u);
    int largestStep = 0;
    for (size_t i = 1; i + 1 < r.log.size(); ++i) {
        int before = 0, after = 0;
        std::sscanf(r.log[i - 1].c_str(), "%*d %d", &before);
        std::sscanf(r.log[i].c_str(), "%*d %d", &after);
        largestStep = std::max(largestStep, after - before);
    }
    // Two seconds hidden are 36 ticks; a busy machine may make a frame miss one.
    EXPECT_LE(largestStep, 2 * 6) << "ticks between two frames";
    EXPECT_NE(r.reported.find("\"dropped\":0,"), std::string::npos) << r.reported;
}

// A line that never comes ends the visit at its deadline with a failure that names the line.
TEST_F(BrowserShow, VisitThatNeverSeesItsLineFailsNamingIt) {
    Scratch scratch;
    const auto r =
        openPage(scratch, PageVisit("?clock=virtual&sound=none&frame=40").waitingFor("held 41").waitingAtMost(3000));
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("drive_page: waited 3 s for held 41\n"), std::string::npos) << r.err;
}

TEST_F(BrowserShow, BadAddressGetsOneClearLineAndNoShow) {
    Scratch scratch;
    const auto r = openPage(scratch, PageVisit("?clock=fast&log=1"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "clock takes real or virtual, not \"fast\"");
    EXPECT_EQ(r.log, std::vector<std::string>{"done"}) << "no show, only the end";
}

// The sound questions on the text screen, answered as a viewer does: the key, or a click on the
// choice. "2", silence, plays the show.
class AnsweredQuestion : public BrowserShow, public ::testing::WithParamInterface<const char*> {};

TEST_P(AnsweredQuestion, StartsTheSilentShow) {
    Scratch scratch;
    const auto r = openPage(scratch, PageVisit("?clock=virtual&log=1").taking(GetParam()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "");
    ASSERT_EQ(r.log.size(), 2291u + 1);
    EXPECT_EQ(r.log.front(), Desktop->log.front());
    EXPECT_EQ(r.log[2290], Desktop->log[2290]);
}

INSTANTIATE_TEST_SUITE_P(Ways, AnsweredQuestion, ::testing::Values("key:2", "click:16.6"),
                         [](const auto& info) { return std::string(info.index == 0 ? "Key" : "Click"); });

// Full screen by F, by a double-click on the picture or by the button; where the browser has no
// Fullscreen API, the page fills the window instead. Each way switches it on, and again off.
struct FullScreenCase {
    const char* name;
    const char* way;  // a step of the page's driver
    bool withoutApi;
};

void PrintTo(const FullScreenCase& c, std::ostream* os) { *os << c.name; }

class FullScreen : public BrowserShow, public ::testing::WithParamInterface<FullScreenCase> {};

TEST_P(FullScreen, SwitchesOnAndOff) {
    const FullScreenCase& c = GetParam();
    Scratch scratch;
    PageVisit visit("?clock=virtual&sound=none&frame=100");
    visit.waitingFor("held 100")
        .taking(std::string(c.way) + ",wait:300")
        .reporting(
            "[document.fullscreenElement ? document.fullscreenElement.id : '', "
            "document.body.classList.contains('filled')]");
    if (c.withoutApi)
        visit.before("delete Element.prototype.requestFullscreen; delete Element.prototype.webkitRequestFullscreen;");
    const auto on = openPage(scratch, visit);
    ASSERT_EQ(on.exitCode, 0) << on.err;
    EXPECT_EQ(on.reported, c.withoutApi ? "[\"\",true]" : "[\"player\",false]");
    const auto off = openPage(scratch, visit.taking(std::string(c.way) + ",wait:300," + c.way + ",wait:300"));
    ASSERT_EQ(off.exitCode, 0) << off.err;
    EXPECT_EQ(off.reported, "[\"\",false]");
}

INSTANTIATE_TEST_SUITE_P(Ways, FullScreen,
                         ::testing::Values(FullScreenCase{"Key", "key:f", false},
                                           FullScreenCase{"DoubleClick", "double:40.12", false},
                                           FullScreenCase{"Button", "hover,press:fullscreen", false},
                                           FullScreenCase{"KeyWithoutTheApi", "key:f", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file picked on the page plays the show anew with it: a pack that does not fit gets the line
// that --pack gives on the desktop and plays nothing; the pack that fits plays the same show.
TEST_F(BrowserShow, PickedPackIsCheckedAsOnTheDesktopThenPlayed) {
    Scratch scratch;
    const std::string zeros = scratch / "zeros.pak";
    std::FILE* file = std::fopen(zeros.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::vector<char> nothing(290824, 0);
    ASSERT_EQ(std::fwrite(nothing.data(), 1, nothing.size(), file), nothing.size());
    std::fclose(file);
    const auto desktop = test::launch({Program, "--headless", "--sound", "none", "--pack", zeros});
    ASSERT_EQ(desktop.exitCode, 2);
    const std::string line = textLines(desktop.err).front();
    const std::string because = line.substr(line.find(" is not a usable pack: "));

    const auto bad = openPage(scratch, PageVisit("?clock=virtual&sound=none&log=1").picking(zeros));
    ASSERT_EQ(bad.exitCode, 0) << bad.err;
    EXPECT_EQ(bad.message, "zeros.pak" + because);
    ASSERT_EQ(bad.log.size(), 2291u + 2) << "the first show, then nothing of the second";
    EXPECT_EQ(bad.log.back(), "done");

    const auto good =
        openPage(scratch, PageVisit("?clock=virtual&sound=none&log=1").picking(ZARNO_BUILD_DIR "/zarno2.pak"));
    ASSERT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(good.message, "");
    ASSERT_EQ(good.log.size(), 2 * (2291u + 1));
    EXPECT_TRUE(std::equal(good.log.begin(), good.log.begin() + 2292, good.log.begin() + 2292))
        << "the same show twice";
}

// Every line of a page's frame log is the desktop's line of the frame it numbers (the moment
// aside): after pauses, steps and seeks each frame is the uninterrupted run's.
void expectDesktopFrames(const std::vector<std::string>& page, const std::vector<std::string>& desktop) {
    int wrong = 0;
    for (const std::string& line : withoutMoments(page)) {
        const size_t frame = std::strtoul(line.c_str(), nullptr, 10);
        ASSERT_TRUE(frame >= 1 && frame <= desktop.size()) << line;
        const std::string& want = desktop[frame - 1];
        if (line != want.substr(0, want.rfind(' ')) && ++wrong < 5)
            ADD_FAILURE() << "page " << line << ", desktop " << want;
    }
    EXPECT_EQ(wrong, 0);
}

// Paused, the canvas stays as it is and no frame comes; the frames before are the desktop's.
TEST_F(BrowserShow, PauseHoldsTheCanvasAndTheFrames) {
    Scratch scratch;
    const auto r = openPage(
        scratch, PageVisit("?clock=virtual&log=1&sound=none&frame=300")
                     .waitingFor("held 300")
                     .reporting("(async () => { const look = () => [document.getElementById('framelog')"
                                ".textContent.length, document.getElementById('screen').toDataURL()];"
                                " const before = look(); await new Promise((r) => setTimeout(r, 1500));"
                                " const after = look(); return [before[0] === after[0], before[1] === after[1],"
                                " document.body.classList.contains('paused')]; })()"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(r.reported, "[true,true,true]") << "the frame log, the canvas, the page's paused state";
    ASSERT_EQ(r.log.size(), 300u + 1);
    expectDesktopFrames(r.log, Desktop->log);
}

// The keys move as on the desktop: steps, scene starts, the start, the end, tenths and 5 s
// moves each show the desktop's frames, and the show plays on to its end. The show pauses at a
// frame first, so that every move is made before the virtual clock's quick show ends.
TEST_F(BrowserShow, StepsAndSeeksByKeyShowTheDesktopsFrames) {
    Scratch scratch;
    const auto r = openPage(scratch, PageVisit("?clock=virtual&log=1&sound=none&frame=100")
                                         .taking("line:held 100,key:.,key:.,key:comma,key:PageDown,key:PageDown,"
                                                 "key:PageUp,key:5,key:ArrowRight,key:ArrowLeft,key:Home,key:End,"
                                                 "key:comma,key:8,wait:300,key:k"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "");
    ASSERT_GE(r.log.size(), 2u);
    EXPECT_EQ(r.log.back(), "done");
    expectDesktopFrames(r.log, Desktop->log);
    std::set<size_t> shown;
    for (const std::string& line : withoutMoments(r.log)) shown.insert(std::strtoul(line.c_str(), nullptr, 10));
    EXPECT_TRUE(shown.count(2291) && shown.count(2290)) << "End, then a step back";
    EXPECT_TRUE(shown.count(1833)) << "8: the frame at 80% of the show";
}

// On the page's own clock, paused, a move to the show's end replays the whole show to map it:
// held, the clock takes a tick a wait at once, so the last frame comes in a moment (on the page's
// time the replay would take the show's two minutes), and it is the desktop's.
TEST_F(BrowserShow, OnThePagesClockAMoveToTheEndLandsAtOnceOnTheDesktopsFrame) {
    Scratch scratch;
    const char* const lastFrameWithin20s =
        "new Promise((done) => { const since = Date.now(); const look = () => {"
        " const line = document.getElementById('framelog').textContent.split('\\n').find((l) => l.startsWith('2291 '));"
        " if (line || Date.now() - since > 20000) done(line || 'none'); else setTimeout(look, 20); }; look(); })";
    const auto r = openPage(
        scratch,
        PageVisit("?log=1&sound=none").taking("frame,key:k,key:End").waitingFor("").reporting(lastFrameWithin20s));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(withoutMoments({r.reported}), withoutMoments({"\"" + Desktop->log.back() + "\""}));
}

// A link to a moment opens on the frame an uninterrupted run shows then, and plays on from there
// with the desktop's frames.
class LinkedMoment : public BrowserShow, public ::testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(LinkedMoment, OpensOnThatFrame) {
    Scratch scratch;
    const auto r = openPage(scratch, PageVisit(std::string("?clock=virtual&log=1&sound=none&t=") + GetParam().first));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "");
    ASSERT_EQ(r.log.size(), size_t(2291 - GetParam().second + 1 + 1));
    EXPECT_EQ(std::strtoul(r.log.front().c_str(), nullptr, 10), size_t(GetParam().second));
    expectDesktopFrames(r.log, Desktop->log);
}

// 65.35 s is inside frame 1190's 55 ms (1189 ticks = 65.30 s); 0:30 inside frame 547's.
INSTANTIATE_TEST_SUITE_P(Moments, LinkedMoment,
                         ::testing::Values(std::pair{"0:30", 547}, std::pair{"1:05.35", 1190},
                                           std::pair{"2:00.1", 2187}),
                         [](const auto& info) { return "At" + std::to_string(info.param.second); });

// F12 in the page downloads the frame on screen, byte for byte the file the desktop writes.
TEST_F(BrowserShow, RawScreenshotIsTheDesktopsFile) {
    Scratch scratch;
    const auto r = openPage(scratch, PageVisit("?clock=virtual&log=1&sound=none&frame=705")
                                         .waitingFor("")
                                         .taking("line:held 705,key:F12,wait:500")
                                         .reporting("zarno2.shots"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The report is [{"name":"zarno2-NNNNN.png","base64":"..."}]; std::regex would recurse over it.
    const size_t named = r.reported.find("zarno2-"), data = r.reported.find("\"base64\":\"");
    ASSERT_TRUE(named != std::string::npos && data != std::string::npos) << r.reported;
    const std::string number = r.reported.substr(named + 7, 5);
    const std::string encoded = r.reported.substr(data + 10, r.reported.find('"', data + 10) - (data + 10));
    const std::string desktop = test::readFile(Desktop->scratch / ("frames/" + number + ".png"));
    ASSERT_FALSE(desktop.empty());
    static const std::string Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string decoded;
    unsigned bits = 0;
    int count = 0;
    for (char c : encoded) {
        if (c == '=') break;
        bits = (bits << 6) | unsigned(Alphabet.find(c));
        if ((count += 6) >= 8) decoded += char((bits >> (count -= 8)) & 0xFF);
    }
    EXPECT_EQ(number, "00705");
    EXPECT_TRUE(decoded == desktop) << "frame " << number << ": " << decoded.size() << " bytes, the desktop's "
                                    << desktop.size();
}

// On a phone held either way, every control of the poster and of the paused show is at least
// 44 CSS pixels in each direction.
class PhoneLayout : public BrowserShow, public ::testing::WithParamInterface<const char*> {};

TEST_P(PhoneLayout, EveryTargetIsAtLeast44Pixels) {
    const std::string smallest =
        "[...document.querySelectorAll('button, input, label')].filter((e) => e.getClientRects().length &&"
        " getComputedStyle(e).visibility === 'visible' && !(e.tagName === 'INPUT' && e.closest('label')))"
        ".map((e) => { const b = e.getBoundingClientRect(); return [e.id || e.textContent.trim(), Math.min(b.width, "
        "b.height)]; })"
        ".filter((t) => t[1] < 44)";
    Scratch scratch;
    const auto poster = openPage(scratch, PageVisit("")
                                              .waitingFor("")
                                              .taking("wait:100")
                                              .photographedTo(scratch / "poster.png", GetParam())
                                              .reporting(smallest));
    ASSERT_EQ(poster.exitCode, 0) << poster.err;
    EXPECT_EQ(poster.reported, "[]") << "targets under 44 px on the poster";
    const auto paused = openPage(scratch, PageVisit("?sound=none")
                                              .waitingFor("")
                                              .taking("frame,key:k,wait:300")
                                              .photographedTo(scratch / "paused.png", GetParam())
                                              .reporting(smallest));
    ASSERT_EQ(paused.exitCode, 0) << paused.err;
    EXPECT_EQ(paused.reported, "[]") << "targets under 44 px while paused";
}

INSTANTIATE_TEST_SUITE_P(Ways, PhoneLayout, ::testing::Values("390x844", "844x390"),
                         [](const auto& info) { return std::string(info.index == 0 ? "Portrait" : "Landscape"); });

// The blurs' exactness tests, compiled for the browser (tests/web/blur_tests.cmake), in each
// flavour of the page's program: the chain in SIMD lanes where the browser takes them, and the
// scalar chain in the floor, each against the plain loops on the adversarial pictures and on
// every input of the whole show.
struct BlurTestsCase {
    const char* name;
    const char* page;
    const char* variant;
};

void PrintTo(const BlurTestsCase& c, std::ostream* os) { *os << c.name; }

class BlurTestsInTheBrowser : public ::testing::TestWithParam<BlurTestsCase> {};

TEST_P(BlurTestsInTheBrowser, PassForTheVariantOfTheProgram) {
    const BlurTestsCase& c = GetParam();
    const std::string page = ZARNO_WEB_BUILD_DIR "/" + std::string(c.page);
    ASSERT_TRUE(std::filesystem::exists(page)) << NoPage << " (no " << page << ")";
    Scratch scratch;
    const auto r = openPage(scratch, PageVisit("?--gtest_filter=*/" + std::string(c.variant)).on(page));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string all;
    for (const std::string& line : r.log) all += line + "\n";
    for (const char* test : {"BlurVariantTest.DecayEqualsThePlainLoops", "BlurVariantTest.SoftBlurEqualsThePlainLoops",
                             "BlurVariantTest.BothBlursEqualThePlainLoopsOnRandomPictures",
                             "BlurVariantTest.BothBlursEqualThePlainLoopsWhereEveryGuessCanMiss",
                             "BlurVariantTest.BothBlursEqualThePlainLoopsAfterADipNearTheEnd",
                             "BlurOnTheShow.GivesThePlainLoopsBytesForEveryInput"}) {
        const std::string passed = "[       OK ] Variants/" + std::string(test) + "/" + c.variant + " (";
        EXPECT_NE(all.find(passed), std::string::npos) << test << " did not pass:\n" << all;
    }
    EXPECT_EQ(all.find("[  SKIPPED ]"), std::string::npos) << all;
    EXPECT_NE(all.find("[  PASSED  ] 6 tests.\nexit 0\n"), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(Programs, BlurTestsInTheBrowser,
                         ::testing::Values(BlurTestsCase{"Simd", "blur_tests.html", "simd128"},
                                           BlurTestsCase{"Scalar", "blur_tests-scalar.html", "scalar"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarno
