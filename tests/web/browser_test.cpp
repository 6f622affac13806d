// The page in headless Chromium and Firefox against the desktop's headless show: the same
// frames, the same mixed audio, the same picture on the canvas, and a clear line for a bad
// address. Every test runs in both browsers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

#include "support/files.h"
#include "support/png_read.h"
#include "support/scratch_dir.h"
#include "support/spawn.h"
#include "view/picture.h"

namespace zarno {
namespace {

const std::string Program = ZARNO_BUILD_DIR "/zarno2";
const std::string Page = ZARNO_WEB_BUILD_DIR "/zarno2.html";

using Scratch = test::ScratchDirectory;
using test::textLines;

enum class Browser { Chromium, Firefox };

const char* nameOf(Browser browser) { return browser == Browser::Chromium ? "Chromium" : "Firefox"; }
void PrintTo(Browser browser, std::ostream* os) { *os << nameOf(browser); }

// Chromium as the build found it; Firefox ESR (or Firefox) on PATH, found by the driver.
std::string browserArgument(Browser browser) {
    return browser == Browser::Chromium ? "--chromium=" ZARNO_CHROMIUM : "--firefox";
}

const auto Browsers = ::testing::Values(Browser::Chromium, Browser::Firefox);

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
    PageVisit(Browser in, std::string pageQuery) : browser(in), query(std::move(pageQuery)) {}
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
    PageVisit& inWindow(std::string windowSize) { return set(size, std::move(windowSize)); }
    PageVisit& before(std::string script) { return set(beforeScript, std::move(script)); }
    PageVisit& waitingAtMost(int milliseconds) { return set(wait, std::to_string(milliseconds)); }
    PageVisit& withSound() {
        sound = true;
        return *this;
    }
    PageVisit& set(std::string& field, std::string value) {
        field = std::move(value);
        return *this;
    }
    Browser browser;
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
    bool sound = false;          // the page's sound starts without a click, into a sound server
};

// The headless browser on the single-file page, driven through tests/web/drive_page.mjs; its
// profile and temporary files stay inside scratch.
PageResult openPage(const Scratch& scratch, const PageVisit& visit) {
    std::vector<std::string> args = {
        "/usr/bin/env",
        "TMPDIR=" + scratch.path.string(),
        "timeout",
        "300",
        ZARNO_NODE,
        ZARNO_SOURCE_DIR "/tests/web/drive_page.mjs",
        browserArgument(visit.browser),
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
    if (visit.sound) args.insert(args.end(), {"--autoplay", "--sound-server"});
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

// The samples of a 16-bit WAV file, channels interleaved, as the desktop writes it.
std::vector<int16_t> wavSamples(const std::string& path) {
    const std::string bytes = test::readFile(path);
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0 && at + 8 + size <= bytes.size()) {
            std::vector<int16_t> samples(size / 2);
            std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 2);
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

// The desktop's headless show with the audio output: its frame log, audio hash and samples, and
// its PNG frames.
struct DesktopShow {
    Scratch scratch;
    std::vector<std::string> log;
    std::string audioLine;
    std::vector<int16_t> samples;  // left and right, 44,100 frames a second
    DesktopShow() {
        const auto r =
            test::launch({Program, "--headless", "--sound", "gus", "--audio-hash", "--frame-log", scratch / "show.log",
                          "--frames", scratch / "frames", "--audio", scratch / "show.wav"},
                         600);
        EXPECT_EQ(r.exitCode, 0) << test::report(r);
        log = textLines(test::readFile(scratch / "show.log"));
        audioLine = textLines(r.out).empty() ? "" : textLines(r.out).back();
        samples = wavSamples(scratch / "show.wav");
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

// Every test runs in each browser: its fixture's parameter is the browser and the case, NoCase
// for a test without cases of its own. The desktop's show is run once for the suite.
struct NoCase {};
void PrintTo(const NoCase&, std::ostream* os) { *os << "no case"; }

template <typename Case = NoCase>
class InBrowsers : public ::testing::TestWithParam<std::tuple<Browser, Case>> {
protected:
    static void TearDownTestSuite() { Shows.reset(); }
    void SetUp() override { ASSERT_TRUE(std::filesystem::exists(Page)) << NoPage << " (no " << Page << ")"; }
    static Browser browser() { return std::get<0>(InBrowsers::GetParam()); }
    static const Case& theCase() { return std::get<1>(InBrowsers::GetParam()); }
    static PageVisit visit(std::string query) { return PageVisit(browser(), std::move(query)); }
    // The desktop's show, run when a test first compares with it.
    static const DesktopShow& desktop() {
        if (!Shows) Shows = std::make_unique<DesktopShow>();
        return *Shows;
    }
    static inline std::unique_ptr<DesktopShow> Shows;
};

// Each case in both browsers, named Browser_Case (or Browser alone).
template <typename Cases>
auto inBothBrowsers(Cases cases) {
    return ::testing::Combine(Browsers, cases);
}
inline auto inBothBrowsers() { return ::testing::Combine(Browsers, ::testing::Values(NoCase{})); }
std::string caseName(const NoCase&) { return ""; }
template <typename Case>
std::string caseName(const Case& c) {
    return c.name;
}
struct Named {
    template <typename Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        const std::string name = caseName(std::get<1>(info.param));
        return nameOf(std::get<0>(info.param)) + (name.empty() ? "" : "_" + name);
    }
};

// The tests without cases of their own.
class BrowserShow : public InBrowsers<> {};

INSTANTIATE_TEST_SUITE_P(Both, BrowserShow, inBothBrowsers(), Named());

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

class PageProgram : public InBrowsers<ProgramCase> {};

TEST_P(PageProgram, FramesAndAudioOnTheVirtualClockAreTheDesktops) {
    ASSERT_EQ(desktop().log.size(), 2291u);
    Scratch scratch;
    PageVisit opened = visit("?clock=virtual&log=1&sound=gus");
    opened.before(theCase().before)
        .reporting(
            "[document.documentElement.dataset.program, performance.getEntriesByName('zarno2-compiled')[0].detail]");
    if (theCase().served) opened.served("index.html");
    const auto r = openPage(scratch, opened);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(r.reported, "[\"" + std::string(theCase().program) + "\",\"" + theCase().compiled + "\"]");
    const auto& page = r.log;
    ASSERT_GE(page.size(), 2u) << "no frame log in the page";
    EXPECT_EQ(page.back(), "done");
    EXPECT_EQ(page[page.size() - 2], desktop().audioLine) << "the mixed audio differs";
    ASSERT_EQ(page.size(), desktop().log.size() + 2);
    size_t equal = 0;
    for (size_t i = 0; i < desktop().log.size(); ++i) {
        if (page[i] == desktop().log[i])
            ++equal;
        else
            ADD_FAILURE() << "frame " << i + 1 << ": page " << page[i] << ", desktop " << desktop().log[i];
        if (::testing::Test::HasFailure() && equal + 10 < i) break;
    }
    EXPECT_EQ(equal, desktop().log.size()) << "frames equal";
    std::printf("frames equal: %zu/%zu; audio %s\n", equal, desktop().log.size(),
                page[page.size() - 2] == desktop().audioLine ? "equal" : "differs");
}

INSTANTIATE_TEST_SUITE_P(
    Programs, PageProgram,
    inBothBrowsers(::testing::Values(ProgramCase{"WithSimd", "", "zarno2", false, "streamed"},
                                     ProgramCase{"WithoutSimd", NoSimd, "zarno2-scalar", false, "whole"},
                                     ProgramCase{"ServedWithSimd", "", "zarno2", true, "streamed"},
                                     ProgramCase{"ServedWithoutSimd", NoSimd, "zarno2-scalar", true, "streamed"})),
    Named());

// A desktop's frame (an indexed PNG) through the picture pipeline at a size, 0x00RRGGBB.
std::vector<uint32_t> desktopPicture(const test::ReadPng& frame, view::Look look, int width, int height) {
    std::vector<uint32_t> picture(64000), drawn(size_t(width) * size_t(height));
    for (size_t i = 0; i < picture.size(); ++i) {
        const uint8_t* c = &frame.palette[3 * size_t(frame.pixels[i])];
        picture[i] = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    }
    view::PicturePipeline pipeline;
    pipeline.draw(picture.data(), look, drawn.data(), width, height, width);
    return drawn;
}

// A screenshot of the page held at a frame: the picture at 4:3 in the middle of a wide window,
// black around it, every pixel the desktop's picture at that size.
TEST_P(BrowserShow, CanvasAtAFrameIsTheDesktopsPictureAtItsSize) {
    constexpr int Frame = 705, Width = 1600, Height = 900;
    Scratch scratch;
    const std::string shot = scratch / "shot.png";
    const auto r =
        openPage(scratch, visit("?clock=virtual&sound=none&frame=" + std::to_string(Frame))
                              .waitingFor("held " + std::to_string(Frame))
                              .before("addEventListener('DOMContentLoaded', () => document.head.insertAdjacentHTML("
                                      "'beforeend', '<style>#controls { display: none }</style>'))")
                              .photographedTo(shot, std::to_string(Width) + "x" + std::to_string(Height)));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.message, "");
    const test::ReadPng page = test::readPng(shot);
    char name[16];
    std::snprintf(name, sizeof name, "%05d.png", Frame);
    const test::ReadPng png = test::readPng(desktop().scratch / ("frames/" + std::string(name)));
    ASSERT_TRUE(page.ok && png.ok);
    ASSERT_EQ(page.width, Width);
    ASSERT_EQ(page.height, Height);
    ASSERT_EQ(png.width, 320);
    const int channels = page.colourType == 6 ? 4 : 3;
    const auto at = [&](int x, int y) { return &page.pixels[(size_t(y) * Width + x) * channels]; };

    // 4:3 in a 16:9 window: 1200x900, 200 pixels of black at each side, every pixel the desktop's
    // picture pipeline's at that size.
    const int pictureWidth = Height * 4 / 3, left = (Width - pictureWidth) / 2;
    const std::vector<uint32_t> drawn = desktopPicture(png, view::Look::Sharp, pictureWidth, Height);
    int wrong = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < pictureWidth; ++x) {
            const uint8_t* shown = at(left + x, y);
            const uint32_t want = drawn[size_t(y) * size_t(pictureWidth) + size_t(x)];
            if (shown[0] != uint8_t(want >> 16) || shown[1] != uint8_t(want >> 8) || shown[2] != uint8_t(want)) ++wrong;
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
TEST_P(BrowserShow, PageClockCarriesTheShowWithSound) {
    Scratch scratch;
    const auto r = openPage(scratch, visit("?sound=gus&t=0&frame=40").waitingFor("held 40"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(r.log, std::vector<std::string>{"held 40"});
}

// Esc, which leaves full screen, never ends the show in the page: after F and Esc the show plays
// on to its end, every frame the desktop's.
TEST_P(BrowserShow, EscInFullScreenLeavesTheShowPlaying) {
    Scratch scratch;
    const auto r = openPage(scratch, visit("?clock=virtual&log=1&sound=none&t=0&frame=100")
                                         .taking("line:held 100,key:f,wait:200,key:Escape,wait:200,key:k"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "");
    ASSERT_EQ(r.log.size(), 2291u + 2) << "every frame, held 100 and done";
    EXPECT_EQ(withoutMoments(r.log), withoutMoments(desktop().log)) << "every frame the desktop's";
    EXPECT_EQ(r.log.back(), "done");
}

// A hidden tab stops the show, picture and music together, and the shown tab goes on where it
// was: no tick is made up for the time hidden, so no frame jumps ahead and no sound is dropped.
TEST_P(BrowserShow, HiddenTabPausesPictureAndMusic) {
    Scratch scratch;
    const auto r = openPage(scratch, visit("?log=1&sound=gus&t=0&frame=150")
                                         .waitingFor("held 150")
                                         .taking("frame,wait:500,hide:2000,wait:500")
                                         .reporting("zarno2.audio()")
                                         .withSound());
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
    // Two seconds hidden are 36 ticks; on a busy machine a stalled page may make up a few (the
    // page's clock makes up no more than 200 ms).
    EXPECT_LE(largestStep, 6 * 6) << "ticks between two frames";
    EXPECT_NE(r.reported.find("\"dropped\":0,"), std::string::npos) << r.reported;
}

// A line that never comes ends the visit at its deadline with a failure that names the line.
TEST_P(BrowserShow, VisitThatNeverSeesItsLineFailsNamingIt) {
    Scratch scratch;
    const auto r =
        openPage(scratch, visit("?clock=virtual&sound=none&frame=40").waitingFor("held 41").waitingAtMost(3000));
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("drive_page: waited 3 s for held 41\n"), std::string::npos) << r.err;
}

TEST_P(BrowserShow, BadAddressGetsOneClearLineAndNoShow) {
    Scratch scratch;
    const auto r = openPage(scratch, visit("?clock=fast&log=1"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "clock takes real or virtual, not \"fast\"");
    EXPECT_EQ(r.log, std::vector<std::string>{"done"}) << "no show, only the end";
}

// A shared link picks up parameters of others' (tracking ones); the page passes over them and
// plays the show, every frame the desktop's.
TEST_P(BrowserShow, UnknownParametersArePassedOver) {
    Scratch scratch;
    const auto r = openPage(scratch, visit("?fbclid=IwAR2xQ&utm_source=newsletter&utm_medium=mail&clock=virtual&log=1"
                                           "&sound=none&utm_source=again"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "");
    ASSERT_EQ(r.log.size(), 2291u + 1);
    EXPECT_EQ(withoutMoments(r.log), withoutMoments(desktop().log));
}

// The sound questions on the text screen, answered as a viewer does: the key, or a click on the
// choice. "2", silence, plays the show.
struct Answer {
    const char* name;
    const char* steps;  // steps of the page's driver
};

void PrintTo(const Answer& a, std::ostream* os) { *os << a.name; }

class AnsweredQuestion : public InBrowsers<Answer> {};

TEST_P(AnsweredQuestion, StartsTheSilentShow) {
    Scratch scratch;
    const auto r = openPage(scratch, visit("?clock=virtual&log=1").taking(theCase().steps));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "");
    ASSERT_EQ(r.log.size(), 2291u + 1);
    EXPECT_EQ(r.log.front(), desktop().log.front());
    EXPECT_EQ(r.log[2290], desktop().log[2290]);
}

INSTANTIATE_TEST_SUITE_P(Ways, AnsweredQuestion,
                         inBothBrowsers(::testing::Values(Answer{"Key", "key:2"}, Answer{"Click", "click:16.6"})),
                         Named());

// Full screen by F, by a double-click on the picture or by the button; where the browser has no
// Fullscreen API, or refuses it, the page fills the window instead. Each way switches it on, and
// again off. Headless Firefox refuses the API (its window never becomes the active one): there
// every way takes the page's own full window.
struct FullScreenCase {
    const char* name;
    const char* way;  // a step of the page's driver
    bool withoutApi;
};

void PrintTo(const FullScreenCase& c, std::ostream* os) { *os << c.name; }

class FullScreen : public InBrowsers<FullScreenCase> {};

TEST_P(FullScreen, SwitchesOnAndOff) {
    const FullScreenCase& c = theCase();
    Scratch scratch;
    PageVisit held = visit("?clock=virtual&sound=none&frame=100");
    held.waitingFor("held 100")
        .taking(std::string(c.way) + ",wait:300")
        .reporting(
            "[document.fullscreenElement ? document.fullscreenElement.id : '', "
            "document.body.classList.contains('filled')]");
    if (c.withoutApi)
        held.before("delete Element.prototype.requestFullscreen; delete Element.prototype.webkitRequestFullscreen;");
    const auto on = openPage(scratch, held);
    ASSERT_EQ(on.exitCode, 0) << on.err;
    const bool filled = c.withoutApi || browser() == Browser::Firefox;
    EXPECT_EQ(on.reported, filled ? "[\"\",true]" : "[\"player\",false]");
    const auto off = openPage(scratch, held.taking(std::string(c.way) + ",wait:300," + c.way + ",wait:300"));
    ASSERT_EQ(off.exitCode, 0) << off.err;
    EXPECT_EQ(off.reported, "[\"\",false]");
}

INSTANTIATE_TEST_SUITE_P(Ways, FullScreen,
                         inBothBrowsers(::testing::Values(FullScreenCase{"Key", "key:f", false},
                                                          FullScreenCase{"DoubleClick", "double:40.12", false},
                                                          FullScreenCase{"Button", "hover,press:fullscreen", false},
                                                          FullScreenCase{"KeyWithoutTheApi", "key:f", true})),
                         Named());

// A file picked on the page plays the show anew with it: a pack that does not fit gets the line
// that --pack gives on the desktop and plays nothing; the pack that fits plays the same show.
TEST_P(BrowserShow, PickedPackIsCheckedAsOnTheDesktopThenPlayed) {
    Scratch scratch;
    const std::string zeros = scratch / "zeros.pak";
    std::FILE* file = std::fopen(zeros.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::vector<char> nothing(290824, 0);
    ASSERT_EQ(std::fwrite(nothing.data(), 1, nothing.size(), file), nothing.size());
    std::fclose(file);
    const auto refused = test::launch({Program, "--headless", "--sound", "none", "--pack", zeros});
    ASSERT_EQ(refused.exitCode, 2);
    const std::string line = textLines(refused.err).front();
    const std::string because = line.substr(line.find(" is not a usable pack: "));

    const auto bad = openPage(scratch, visit("?clock=virtual&sound=none&log=1").picking(zeros));
    ASSERT_EQ(bad.exitCode, 0) << bad.err;
    EXPECT_EQ(bad.message, "zeros.pak" + because);
    ASSERT_EQ(bad.log.size(), 2291u + 2) << "the first show, then nothing of the second";
    EXPECT_EQ(bad.log.back(), "done");

    const auto good =
        openPage(scratch, visit("?clock=virtual&sound=none&log=1").picking(ZARNO_BUILD_DIR "/zarno2.pak"));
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
TEST_P(BrowserShow, PauseHoldsTheCanvasAndTheFrames) {
    Scratch scratch;
    const auto r = openPage(
        scratch, visit("?clock=virtual&log=1&sound=none&t=0&frame=300")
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
    expectDesktopFrames(r.log, desktop().log);
}

// A text as a literal of the page's script.
std::string scriptString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + "\"";
}

// The inspector open from the address: its panels beside the picture, the JSON of the frame the
// page stops on the files --inspect-frame writes on the desktop, byte for byte, and the frames
// shown meanwhile the desktop's. I closes it.
TEST_P(BrowserShow, InspectorTellsTheDesktopsStudyOfTheFrame) {
    Scratch scratch;
    const auto inspected = test::launch({Program, "--inspect-frame", "300", "--to", scratch / "desktop"});
    ASSERT_EQ(inspected.exitCode, 0) << test::report(inspected);
    const std::string state = test::readFile(scratch / "desktop/state.json");
    const std::string palette = test::readFile(scratch / "desktop/palette.json");
    ASSERT_FALSE(state.empty() || palette.empty());
    // The steps are split at commas: the look is a function of the page's, made before it loads.
    const std::string look =
        "window.look = () => [document.body.classList.contains('inspecting'), "
        "document.getElementById('inspector').getBoundingClientRect().width > 0, "
        "document.getElementById('inspect').getAttribute('aria-pressed')];";
    const auto r =
        openPage(scratch, visit("?clock=virtual&log=1&sound=none&inspect=1&t=0&frame=300")
                              .before(look)
                              .taking("line:held 300,eval:window.opened = window.look(),"
                                      "eval:window.state = window.zarno2.inspection(false),"
                                      "eval:window.palette = window.zarno2.inspection(true),key:i,wait:500")
                              .waitingFor("")
                              .reporting("[window.opened, window.state === " + scriptString(state) +
                                         ", window.palette === " + scriptString(palette) + ", window.look()]"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(r.reported, "[[true,true,\"true\"],true,true,[false,false,\"false\"]]")
        << "open, its state and palette the desktop's, closed by I";
    ASSERT_GE(r.log.size(), 300u + 1);
    expectDesktopFrames(r.log, desktop().log);
}

// The keys move as on the desktop: steps, scene starts, the start, the end, tenths and 5 s
// moves each show the desktop's frames, and the show plays on to its end. The show pauses at a
// frame first, so that every move is made before the virtual clock's quick show ends.
TEST_P(BrowserShow, StepsAndSeeksByKeyShowTheDesktopsFrames) {
    Scratch scratch;
    const auto r = openPage(scratch, visit("?clock=virtual&log=1&sound=none&frame=100")
                                         .taking("line:held 100,key:.,key:.,key:comma,key:PageDown,key:PageDown,"
                                                 "key:PageUp,key:5,key:ArrowRight,key:ArrowLeft,key:Home,key:End,"
                                                 "key:comma,key:8,wait:300,key:k"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "");
    ASSERT_GE(r.log.size(), 2u);
    EXPECT_EQ(r.log.back(), "done");
    expectDesktopFrames(r.log, desktop().log);
    std::set<size_t> shown;
    for (const std::string& line : withoutMoments(r.log)) shown.insert(std::strtoul(line.c_str(), nullptr, 10));
    EXPECT_TRUE(shown.count(2291) && shown.count(2290)) << "End, then a step back";
    EXPECT_TRUE(shown.count(1833)) << "8: the frame at 80% of the show";
}

// On the page's own clock, paused, a move to the show's end replays the whole show to map it:
// held, the clock takes a tick a wait at once, so the last frame comes in a moment (on the page's
// time the replay would take the show's two minutes), and it is the desktop's.
TEST_P(BrowserShow, OnThePagesClockAMoveToTheEndLandsAtOnceOnTheDesktopsFrame) {
    Scratch scratch;
    const char* const lastFrameWithin20s =
        "new Promise((done) => { const since = Date.now(); const look = () => {"
        " const line = document.getElementById('framelog').textContent.split('\\n').find((l) => l.startsWith('2291 '));"
        " if (line || Date.now() - since > 20000) done(line || 'none'); else setTimeout(look, 20); }; look(); })";
    const auto r = openPage(
        scratch, visit("?log=1&sound=none").taking("frame,key:k,key:End").waitingFor("").reporting(lastFrameWithin20s));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(withoutMoments({r.reported}), withoutMoments({"\"" + desktop().log.back() + "\""}));
}

// A link to a moment opens on the frame an uninterrupted run shows then, and plays on from there
// with the desktop's frames.
struct Moment {
    const char* link;  // the time, as ?t= or #t= gives it
    int frame;         // the frame an uninterrupted run shows then
    const char* name;
};

void PrintTo(const Moment& m, std::ostream* os) { *os << m.name; }

class LinkedMoment : public InBrowsers<Moment> {};

TEST_P(LinkedMoment, OpensOnThatFrame) {
    Scratch scratch;
    const auto r = openPage(scratch, visit(std::string("?clock=virtual&log=1&sound=none") + theCase().link));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "");
    ASSERT_EQ(r.log.size(), size_t(2291 - theCase().frame + 1 + 1));
    EXPECT_EQ(std::strtoul(r.log.front().c_str(), nullptr, 10), size_t(theCase().frame));
    expectDesktopFrames(r.log, desktop().log);
}

// 65.35 s is inside frame 1190's 55 ms (1189 ticks = 65.30 s); 30 s inside frame 547's. A bare
// number is seconds.
INSTANTIATE_TEST_SUITE_P(Moments, LinkedMoment,
                         inBothBrowsers(::testing::Values(Moment{"&t=30", 547, "Seconds"},
                                                          Moment{"&t=65.35", 1190, "SecondsWithDecimals"},
                                                          Moment{"&t=1m05.35s", 1190, "MinutesAndSeconds"},
                                                          Moment{"&t=1%3A05.35", 1190, "ClockTimeEscaped"},
                                                          Moment{"#t=2:00.1", 2187, "ClockTimeAfterTheHash"})),
                         Named());

// What the page's audio output played (zarno2.played()): runs of samples played one after
// another, each with its place in the show's sound, its length in frames and its FNV-1a hash.
struct PlayedRun {
    uint64_t at = 0, frames = 0;
    uint32_t hash = 0;
    bool silent = false;
};

struct Played {
    std::vector<PlayedRun> runs;
    long long dropped = -1, lost = -1;
};

long long number(const std::string& json, const std::string& name) {
    const size_t at = json.find("\"" + name + "\":");
    return at == std::string::npos ? -1 : std::atoll(json.c_str() + at + name.size() + 3);
}

Played parsePlayed(const std::string& json) {
    Played played;
    for (size_t at = json.find("{\"at\":"); at != std::string::npos; at = json.find("{\"at\":", at + 1)) {
        PlayedRun run;
        unsigned long long place = 0, frames = 0;
        char silent[8] = "";
        if (std::sscanf(json.c_str() + at, "{\"at\":%llu,\"frames\":%llu,\"hash\":%u,\"silent\":%5[a-z]", &place,
                        &frames, &run.hash, silent) != 4)
            break;
        run.at = place;
        run.frames = frames;
        run.silent = std::string(silent) == "true";
        played.runs.push_back(run);
    }
    played.dropped = number(json, "dropped");
    played.lost = number(json, "lost");
    return played;
}

// The hash the page's output takes of a run, of the desktop's samples at the same place.
uint32_t hashOfFrames(const std::vector<int16_t>& samples, uint64_t at, uint64_t frames) {
    uint32_t hash = 0x811c9dc5;
    if ((at + frames) * 2 > samples.size()) return 0;
    for (size_t i = at * 2; i < (at + frames) * 2; ++i)
        for (const unsigned byte : {unsigned(uint16_t(samples[i]) & 0xFF), unsigned(uint16_t(samples[i]) >> 8)})
            hash = (hash ^ byte) * 16777619u;
    return hash;
}

// Audio frames at 44,100 Hz before the given tick.
uint64_t framesBefore(uint64_t ticks) { return ticks * 65536 * 44100 / 1193182; }

// The music goes on from the exact sample of an uninterrupted run, at the start and after a
// pause, a hidden tab and a seek: every run of samples the page played is the desktop's samples
// at its place, a run begins at the first frame shown and at each frame a seek lands on (and
// nowhere else: a pause or a hidden tab goes on in the same run), and nothing is dropped. The
// page plays into a sound server's null sink, which takes the samples at a sound card's pace.
// The silence of start-up's fade, before the show's first frame, has no place in the show.
struct SoundCase {
    const char* name;
    const char* query;
    const char* steps;
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

class PlayedSound : public InBrowsers<SoundCase> {};

TEST_P(PlayedSound, IsTheUninterruptedRunsFromTheFrameOnScreen) {
    ASSERT_FALSE(desktop().samples.empty()) << "no desktop samples";
    Scratch scratch;
    const auto r = openPage(
        scratch,
        visit(theCase().query).waitingFor("").taking(theCase().steps).reporting("zarno2.played()").withSound());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "");
    const Played played = parsePlayed(r.reported);
    EXPECT_EQ(played.dropped, 0) << r.reported;
    EXPECT_EQ(played.lost, 0) << r.reported;
    std::vector<uint64_t> landings;  // where the sound of the first frame and of each jump's frame begins
    uint32_t previous = 0;
    for (const std::string& line : withoutMoments(r.log)) {
        const auto frame = uint32_t(std::strtoul(line.c_str(), nullptr, 10));
        if (previous == 0 || frame != previous + 1) landings.push_back(framesBefore(frame - 1));
        previous = frame;
    }
    std::vector<uint64_t> begun;
    uint64_t heard = 0;
    for (const PlayedRun& run : played.runs) {
        if (run.silent) continue;
        begun.push_back(run.at);
        heard += run.frames;
        EXPECT_EQ(run.hash, hashOfFrames(desktop().samples, run.at, run.frames))
            << run.frames << " frames from " << run.at << " are not the desktop's";
    }
    EXPECT_EQ(begun, landings) << r.reported;
    EXPECT_GE(heard, 44100u) << "a second of the show's sound at least";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PlayedSound,
    inBothBrowsers(::testing::Values(SoundCase{"FromTheStart", "?log=1&sound=gus", "frame,wait:2500"},
                                     SoundCase{"AfterALinkAPauseAHiddenTabAndASeek", "?log=1&sound=gus&t=1:50",
                                               "frame,wait:1500,key:k,wait:700,key:k,wait:800,hide:1500,wait:1000,"
                                               "key:ArrowRight,wait:1500"})),
    Named());

// The shots the page reported, in turn: their names and their bytes.
std::vector<std::pair<std::string, std::string>> reportedShots(const std::string& report) {
    static const std::string Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::pair<std::string, std::string>> shots;
    for (size_t at = report.find("\"name\":\""); at != std::string::npos; at = report.find("\"name\":\"", at + 1)) {
        const size_t name = at + 8, data = report.find("\"base64\":\"", at) + 10;
        std::string decoded;
        unsigned bits = 0;
        int count = 0;
        for (size_t i = data; i < report.size() && report[i] != '"' && report[i] != '='; ++i) {
            bits = (bits << 6) | unsigned(Alphabet.find(report[i]));
            if ((count += 6) >= 8) decoded += char((bits >> (count -= 8)) & 0xFF);
        }
        shots.emplace_back(report.substr(name, report.find('"', name) - name), decoded);
    }
    return shots;
}

// Shift+F12 in the page saves the picture as the canvas shows it, at its size in device pixels:
// sharp, then with the CRT look, each the desktop's picture pipeline's at that size.
TEST_P(BrowserShow, ShotsAsShownAreTheDesktopsPictureAtTheirSize) {
    Scratch scratch;
    const auto r = openPage(scratch, visit("?clock=virtual&log=1&sound=none&frame=705")
                                         .waitingFor("")
                                         .taking("line:held 705,key:shift+F12,wait:500,key:c,wait:500,key:shift+F12,"
                                                 "wait:500")
                                         .inWindow("1600x1000")
                                         .reporting("zarno2.shots"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto shots = reportedShots(r.reported);
    ASSERT_EQ(shots.size(), 2u) << r.reported.substr(0, 200);
    const test::ReadPng frame = test::readPng(desktop().scratch / "frames/00705.png");
    ASSERT_TRUE(frame.ok);
    for (size_t k = 0; k < shots.size(); ++k) {
        EXPECT_EQ(shots[k].first, "zarno2-00705-shown.png");
        const std::string file = scratch / ("shot" + std::to_string(k) + ".png");
        std::ofstream(file, std::ios::binary) << shots[k].second;
        const test::ReadPng shot = test::readPng(file);
        ASSERT_TRUE(shot.ok) << shots[k].second.size() << " bytes";
        ASSERT_GE(shot.height, 600) << "room for the CRT look";
        const std::vector<uint32_t> drawn =
            desktopPicture(frame, k == 0 ? view::Look::Sharp : view::DefaultCrtLook, shot.width, shot.height);
        std::vector<uint8_t> rgb(drawn.size() * 3);
        view::toRgb(drawn.data(), drawn.size(), rgb.data());
        EXPECT_TRUE(shot.pixels == rgb) << (k == 0 ? "sharp" : "CRT") << " at " << shot.width << "x" << shot.height;
    }
}

// F12 in the page downloads the frame on screen, byte for byte the file the desktop writes.
TEST_P(BrowserShow, RawScreenshotIsTheDesktopsFile) {
    Scratch scratch;
    const auto r = openPage(scratch, visit("?clock=virtual&log=1&sound=none&frame=705")
                                         .waitingFor("")
                                         .taking("line:held 705,key:F12,wait:500")
                                         .reporting("zarno2.shots"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The report is [{"name":"zarno2-NNNNN.png","base64":"..."}]; std::regex would recurse over it.
    const size_t named = r.reported.find("zarno2-"), data = r.reported.find("\"base64\":\"");
    ASSERT_TRUE(named != std::string::npos && data != std::string::npos) << r.reported;
    const std::string number = r.reported.substr(named + 7, 5);
    const std::string encoded = r.reported.substr(data + 10, r.reported.find('"', data + 10) - (data + 10));
    const std::string file = test::readFile(desktop().scratch / ("frames/" + number + ".png"));
    ASSERT_FALSE(file.empty());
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
    EXPECT_TRUE(decoded == file) << "frame " << number << ": " << decoded.size() << " bytes, the desktop's "
                                 << file.size();
}

// On a phone held either way, every control of the poster and of the paused show is at least
// 44 CSS pixels in each direction.
struct Phone {
    const char* size;
    const char* name;
};

void PrintTo(const Phone& p, std::ostream* os) { *os << p.name; }

class PhoneLayout : public InBrowsers<Phone> {};

TEST_P(PhoneLayout, EveryTargetIsAtLeast44Pixels) {
    const std::string smallest =
        "[...document.querySelectorAll('button, input, label')].filter((e) => e.getClientRects().length &&"
        " getComputedStyle(e).visibility === 'visible' && !(e.tagName === 'INPUT' && e.closest('label')))"
        ".map((e) => { const b = e.getBoundingClientRect(); return [e.id || e.textContent.trim(), Math.min(b.width, "
        "b.height)]; })"
        ".filter((t) => t[1] < 44)";
    Scratch scratch;
    const auto poster = openPage(scratch, visit("")
                                              .waitingFor("")
                                              .taking("wait:100")
                                              .photographedTo(scratch / "poster.png", theCase().size)
                                              .reporting(smallest));
    ASSERT_EQ(poster.exitCode, 0) << poster.err;
    EXPECT_EQ(poster.reported, "[]") << "targets under 44 px on the poster";
    const auto paused = openPage(scratch, visit("?sound=none")
                                              .waitingFor("")
                                              .taking("frame,key:k,wait:300")
                                              .photographedTo(scratch / "paused.png", theCase().size)
                                              .reporting(smallest));
    ASSERT_EQ(paused.exitCode, 0) << paused.err;
    EXPECT_EQ(paused.reported, "[]") << "targets under 44 px while paused";
}

INSTANTIATE_TEST_SUITE_P(Ways, PhoneLayout,
                         inBothBrowsers(::testing::Values(Phone{"390x844", "Portrait"}, Phone{"844x390", "Landscape"})),
                         Named());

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

class BlurTestsInTheBrowser : public InBrowsers<BlurTestsCase> {};

TEST_P(BlurTestsInTheBrowser, PassForTheVariantOfTheProgram) {
    const BlurTestsCase& c = theCase();
    const std::string page = ZARNO_WEB_BUILD_DIR "/" + std::string(c.page);
    ASSERT_TRUE(std::filesystem::exists(page)) << NoPage << " (no " << page << ")";
    Scratch scratch;
    const auto r = openPage(scratch, visit("?--gtest_filter=*/" + std::string(c.variant)).on(page));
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
                         inBothBrowsers(::testing::Values(BlurTestsCase{"Simd", "blur_tests.html", "simd128"},
                                                          BlurTestsCase{"Scalar", "blur_tests-scalar.html", "scalar"})),
                         Named());

}  // namespace
}  // namespace zarno
