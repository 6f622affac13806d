// The page in headless Chromium against the desktop's headless show: the same frames, the same
// mixed audio, the same picture on the canvas, and a clear line for a bad address.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "export/png_read.h"
#include "support/process.h"

namespace zarno {
namespace {

const std::string Program = ZARNO_BUILD_DIR "/zarno2";
const std::string Page = ZARNO_WEB_BUILD_DIR "/zarno2.html";

// A new empty directory, removed with everything in it when the object goes.
struct Scratch {
    std::filesystem::path path;
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zarno2-web-test-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// What the page showed: its message line and its frame log.
struct PageResult {
    int exitCode = -1;
    std::string message;
    std::vector<std::string> log;
    std::string err;
};

// Headless Chromium on the single-file page with the query, driven through the DevTools
// protocol until the frame log shows the line until; profile and temporary files stay inside
// scratch. With a screenshot path, the page is photographed then.
PageResult openPage(const Scratch& scratch, const std::string& query, const std::string& until,
                    const std::string& screenshot = "", const std::string& size = "1280x960",
                    const std::string& pick = "", const std::string& answer = "") {
    std::vector<std::string> args = {"/usr/bin/env", "TMPDIR=" + scratch.path.string(), "timeout", "300",
                                     ZARNO_NODE, ZARNO_SOURCE_DIR "/tests/web/drive_page.mjs",
                                     "--chromium=" ZARNO_CHROMIUM, "--profile=" + scratch / "profile",
                                     "--url=file://" + Page + query, "--size=" + size, "--until=" + until,
                                     "--wait=60000"};
    if (!screenshot.empty()) args.push_back("--screenshot=" + screenshot);
    if (!pick.empty()) args.push_back("--pick=" + pick);
    if (!answer.empty()) args.push_back("--answer=" + answer);
    const auto r = test::runProcess(args);
    PageResult page{r.exitCode, "", lines(r.out), r.err};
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
        const auto r = test::runProcess({Program, "--headless", "--sound", "gus", "--audio-hash", "--frame-log",
                                         scratch / "show.log", "--frames", scratch / "frames"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        log = lines(test::readFile(scratch / "show.log"));
        audioLine = lines(r.out).empty() ? "" : lines(r.out).back();
    }
};

class BrowserShow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Desktop = new DesktopShow; }
    static void TearDownTestSuite() {
        delete Desktop;
        Desktop = nullptr;
        // runProcess keeps the children's input and output in a folder of this process.
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(test::tempPath("-")).parent_path(), ignored);
    }
    static inline DesktopShow* Desktop = nullptr;
};

TEST_F(BrowserShow, FramesAndAudioOnTheVirtualClockAreTheDesktops) {
    ASSERT_EQ(Desktop->log.size(), 2291u);
    Scratch scratch;
    const auto r = openPage(scratch, "?clock=virtual&log=1&sound=gus", "done");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "");
    const auto& page = r.log;
    ASSERT_GE(page.size(), 2u) << "no frame log in the page";
    EXPECT_EQ(page.back(), "done");
    EXPECT_EQ(page[page.size() - 2], Desktop->audioLine) << "the mixed audio differs";
    ASSERT_EQ(page.size(), Desktop->log.size() + 2);
    size_t equal = 0;
    for (size_t i = 0; i < Desktop->log.size(); ++i) {
        if (page[i] == Desktop->log[i]) ++equal;
        else ADD_FAILURE() << "frame " << i + 1 << ": page " << page[i] << ", desktop " << Desktop->log[i];
        if (::testing::Test::HasFailure() && equal + 10 < i) break;
    }
    EXPECT_EQ(equal, Desktop->log.size()) << "frames equal";
    std::printf("frames equal: %zu/%zu; audio %s\n", equal, Desktop->log.size(),
                page[page.size() - 2] == Desktop->audioLine ? "equal" : "differs");
}

// A screenshot of the page held at a frame: the picture at 4:3 in the middle of a wide window,
// black around it, every pixel's colour the desktop's PNG's at that pixel.
TEST_F(BrowserShow, CanvasAtAFrameIsTheDesktopsPngOfIt) {
    constexpr int Frame = 705, Width = 1600, Height = 900;
    Scratch scratch;
    const std::string shot = scratch / "shot.png";
    const auto r = openPage(scratch, "?clock=virtual&sound=none&frame=" + std::to_string(Frame),
                            "held " + std::to_string(Frame), shot,
                            std::to_string(Width) + "x" + std::to_string(Height));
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
    const auto r = openPage(scratch, "?sound=gus&frame=40", "held 40");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(r.log, std::vector<std::string>{"held 40"});
}

TEST_F(BrowserShow, BadAddressGetsOneClearLineAndNoShow) {
    Scratch scratch;
    const auto r = openPage(scratch, "?clock=fast&log=1", "done");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "clock takes real or virtual, not \"fast\"");
    EXPECT_EQ(r.log, std::vector<std::string>{"done"}) << "no show, only the end";
}

// The sound questions on the text screen, answered as a viewer does: the key, or a click on the
// choice. "2", silence, plays the show.
class AnsweredQuestion : public BrowserShow, public ::testing::WithParamInterface<const char*> {};

TEST_P(AnsweredQuestion, StartsTheSilentShow) {
    Scratch scratch;
    const auto r = openPage(scratch, "?clock=virtual&log=1", "done", "", "1280x960", "", GetParam());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.message, "");
    ASSERT_EQ(r.log.size(), 2291u + 1);
    EXPECT_EQ(r.log.front(), Desktop->log.front());
    EXPECT_EQ(r.log[2290], Desktop->log[2290]);
}

INSTANTIATE_TEST_SUITE_P(Ways, AnsweredQuestion, ::testing::Values("key:2", "click:16,6"),
                         [](const auto& info) { return std::string(info.index == 0 ? "Key" : "Click"); });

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
    const auto desktop = test::runProcess({Program, "--headless", "--sound", "none", "--pack", zeros});
    ASSERT_EQ(desktop.exitCode, 2);
    const std::string line = lines(desktop.err).front();
    const std::string because = line.substr(line.find(" is not a usable pack: "));

    const auto bad = openPage(scratch, "?clock=virtual&sound=none&log=1", "done", "", "1280x960", zeros);
    ASSERT_EQ(bad.exitCode, 0) << bad.err;
    EXPECT_EQ(bad.message, "zeros.pak" + because);
    ASSERT_EQ(bad.log.size(), 2291u + 2) << "the first show, then nothing of the second";
    EXPECT_EQ(bad.log.back(), "done");

    const auto good = openPage(scratch, "?clock=virtual&sound=none&log=1", "done", "", "1280x960",
                               ZARNO_BUILD_DIR "/zarno2.pak");
    ASSERT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(good.message, "");
    ASSERT_EQ(good.log.size(), 2 * (2291u + 1));
    EXPECT_TRUE(std::equal(good.log.begin(), good.log.begin() + 2292, good.log.begin() + 2292)) << "the same show twice";
}

}  // namespace
}  // namespace zarno
