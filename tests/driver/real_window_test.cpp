// The real window under a virtual X server with SDL's X11 driver: pause, steps, a seek back and
// screenshots by the keys, checked against the frame log, the show's frames and the titles.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "driver/frame_study.h"
#include "driver/inspector_panel.h"
#include "export/frame_log.h"
#include "platform/dac.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/png_read.h"
#include "support/scratch_dir.h"
#include "support/spawn.h"
#include "view/picture.h"

namespace zarno {
namespace {

const std::string Program = ZARNO_BUILD_DIR "/zarno2";
const std::string Session = ZARNO_SOURCE_DIR "/tests/driver/window_session.sh";
const std::string SmallSession = ZARNO_SOURCE_DIR "/tests/driver/small_window_session.sh";

struct LogLine {
    uint32_t frame;
    uint32_t tick;
    uint64_t hash;
};

// A frame log's lines, or the golden file's, which has the same first three columns.
std::vector<LogLine> readLog(const std::string& path) {
    std::vector<LogLine> out;
    for (const std::string& line : test::textLines(test::readFile(path))) {
        std::istringstream fields(line);
        uint32_t frame = 0, tick = 0;
        std::string hash;
        fields >> frame >> tick >> hash;
        out.push_back({frame, tick, std::stoull(hash, nullptr, 16)});
    }
    return out;
}

std::map<uint32_t, LogLine> goldenFrames() {
    std::map<uint32_t, LogLine> out;
    for (const LogLine& l : readLog(ZARNO_SOURCE_DIR "/tests/driver/golden_show.txt")) out[l.frame] = l;
    return out;
}

using test::goldenHashes;

// An indexed shot through the picture pipeline at a size, as red, green and blue bytes.
std::vector<uint8_t> pipelinePicture(const test::ReadPng& shot, view::Look look, int width, int height) {
    std::vector<uint32_t> picture(320 * 200);
    for (size_t i = 0; i < picture.size(); ++i) {
        const uint8_t* rgb = shot.palette.data() + 3 * shot.pixels[i];
        picture[i] = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
    std::vector<uint32_t> out(size_t(width) * size_t(height));
    view::PicturePipeline pipeline;
    pipeline.draw(picture.data(), look, out.data(), width, height, width);
    std::vector<uint8_t> rgb(out.size() * 3);
    view::toRgb(out.data(), out.size(), rgb.data());
    return rgb;
}

uint32_t pausedFrame(const std::string& title) {
    const std::string mark = "frame ";
    const size_t at = title.find(mark);
    return at == std::string::npos ? 0 : uint32_t(std::stoul(title.substr(at + mark.size())));
}

// A bash script with these arguments under a virtual X server; the program in it writes its
// standard error to err.txt in the directory. Sessions run side by side look for free server
// numbers from different places. Two servers that start on one number at once leave one
// session without a display: it tries another. The server must not start over when its last
// client leaves: the program looks for a display, lets go of it and connects again for its
// window or its box, and under load that second connection can fall into the restart.
test::Outcome underVirtualX(const std::vector<std::string>& script, const test::ScratchDirectory& dir,
                            double boundSeconds) {
    test::Outcome r;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string server = std::to_string(100 + (getpid() + 263 * attempt) % 800);
        std::vector<std::string> args = {
            "/usr/bin/xvfb-run", "-a", "-n", server, "-s", "-screen 0 1280x1024x24 -noreset", "/bin/bash"};
        args.insert(args.end(), script.begin(), script.end());
        r = test::launch(args, boundSeconds);
        if (test::readFile(dir / "err.txt").find("no display to open a window on") == std::string::npos) break;
    }
    return r;
}

struct WindowCase {
    const char* what;
    std::vector<std::string> options;
    int pictureWidth, pictureHeight;  // the picture's rectangle in the 960x720 window
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.what; }

class RealWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(RealWindow, KeysPauseStepSeekAndShootUnderX11) {
    for (const char* tool : {"/usr/bin/xvfb-run", "/usr/bin/xdotool"})
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not installed (make deps installs it)";
    const WindowCase& c = GetParam();
    test::ScratchDirectory dir;
    std::vector<std::string> session = {Session, Program, dir.path.string()};
    session.insert(session.end(), c.options.begin(), c.options.end());
    const test::Outcome r = underVirtualX(session, dir, 180);
    ASSERT_EQ(r.exitCode, 0) << test::report(r) << test::readFile(dir / "err.txt");
    EXPECT_NE(test::readFile(dir / "out.txt").find("ZARNO 2:"), std::string::npos) << "the normal shutdown";

    // Paused at N, stepped to N + 1 and N + 2, back to N + 1 by a replay, then going on.
    const auto titles = test::textLines(test::readFile(dir / "titles.txt"));
    ASSERT_EQ(titles.size(), 5u);
    const uint32_t n = pausedFrame(titles[0]);
    ASSERT_GT(n, 0u) << titles[0];
    EXPECT_EQ(titles[0].rfind("zarno2 - paused - frame " + std::to_string(n) + " - ", 0), 0u) << titles[0];
    EXPECT_EQ(pausedFrame(titles[1]), n + 1) << titles[1];
    EXPECT_EQ(pausedFrame(titles[2]), n + 2) << titles[2];
    EXPECT_EQ(pausedFrame(titles[3]), n + 1) << titles[3];
    EXPECT_EQ(titles[4], "zarno2");

    const auto log = readLog(dir / "run.log");
    std::vector<uint32_t> order;
    for (const LogLine& l : log) order.push_back(l.frame);
    auto paused = std::find(order.begin(), order.end(), n);
    ASSERT_NE(paused, order.end());
    // A run that stalled (a loaded machine) has left the show's step: the pause replays to the
    // show's own frame n, which the log then has twice.
    if (order.end() - paused > 1 && paused[1] == n) ++paused;
    ASSERT_GE(order.end() - paused, 5);
    EXPECT_EQ(std::vector<uint32_t>(paused, paused + 5), (std::vector<uint32_t>{n, n + 1, n + 2, n + 1, n + 2}));
    // The frame reached by the replay is the frame of the uninterrupted run, however the
    // machine kept up with the real-time frames before it.
    const LogLine& replayed = log[size_t(paused - order.begin()) + 3];
    EXPECT_EQ(replayed.hash, goldenHashes().at(n + 1));

    std::vector<std::string> shots;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "shots"))
        shots.push_back(entry.path().filename().string());
    std::sort(shots.begin(), shots.end());
    const auto name = [](uint32_t frame, const char* tail) {
        char text[40];
        std::snprintf(text, sizeof text, "zarno2-%05u%s.png", unsigned{frame}, tail);
        return std::string(text);
    };
    EXPECT_EQ(shots, (std::vector<std::string>{name(n, ""), name(n + 1, "-shown"), name(n + 1, ""),
                                               name(n + 2, "-shown"), name(n + 2, "")}));

    // F12 is the frame the log names, as indices; the last of N + 1 came after the replay.
    const test::ReadPng atN = test::readPng(dir / ("shots/" + name(n, "")));
    ASSERT_TRUE(atN.ok);
    EXPECT_EQ(exports::fnv1a64(atN.pixels.data(), atN.pixels.size()), log[size_t(paused - order.begin())].hash);
    const test::ReadPng next = test::readPng(dir / ("shots/" + name(n + 1, "")));
    ASSERT_TRUE(next.ok);
    EXPECT_EQ(exports::fnv1a64(next.pixels.data(), next.pixels.size()), replayed.hash);
    const test::ReadPng last = test::readPng(dir / ("shots/" + name(n + 2, "")));
    ASSERT_TRUE(last.ok);

    // Shift+F12: the picture as the window shows it, sharp, then with the CRT look, each the
    // picture pipeline's at the window's size.
    const test::ReadPng sharp = test::readPng(dir / ("shots/" + name(n + 1, "-shown")));
    const test::ReadPng crt = test::readPng(dir / ("shots/" + name(n + 2, "-shown")));
    ASSERT_TRUE(sharp.ok && crt.ok);
    const int w = c.pictureWidth, h = c.pictureHeight;
    ASSERT_EQ(sharp.width, w);
    ASSERT_EQ(sharp.height, h);
    ASSERT_EQ(crt.width, w);
    ASSERT_EQ(crt.height, h);
    EXPECT_TRUE(sharp.pixels == pipelinePicture(next, view::Look::Sharp, w, h)) << "the sharp picture";
    EXPECT_TRUE(crt.pixels == pipelinePicture(last, view::DefaultCrtLook, w, h)) << "the CRT look";

    // And the window itself showed those pixels.
    const test::ReadPng window = test::readPng(dir / "window.png");
    ASSERT_TRUE(window.ok);
    ASSERT_EQ(window.width, 960);
    ASSERT_EQ(window.height, 720);
    int differ = 0;
    const int left = (960 - w) / 2, top = (720 - h) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * w; ++x)
            differ += window.pixels[size_t((y + top) * 960 * 3 + 3 * left + x)] != crt.pixels[size_t(y * w * 3 + x)];
    EXPECT_EQ(differ, 0) << "bytes of the window that are not the shot's";
}

// A window too small for the CRT look shows sharp pixels: the terminal is told once, the title
// says so while it lasts.
TEST(RealWindowTooSmall, ShowsSharpPixelsAndSaysSoOnceAndInTheTitle) {
    for (const char* tool : {"/usr/bin/xvfb-run", "/usr/bin/xdotool"})
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not installed (make deps installs it)";
    test::ScratchDirectory dir;
    const test::Outcome r = underVirtualX({SmallSession, Program, dir.path.string(), "--crt", "soft"}, dir, 120);
    ASSERT_EQ(r.exitCode, 0) << test::report(r) << test::readFile(dir / "err.txt");
    const auto titles = test::textLines(test::readFile(dir / "titles.txt"));
    ASSERT_EQ(titles.size(), 3u) << test::readFile(dir / "titles.txt");
    EXPECT_EQ(titles[0].find("sharp pixels"), std::string::npos) << titles[0];
    EXPECT_NE(titles[1].find(" - sharp pixels: the CRT look needs 600 lines"), std::string::npos) << titles[1];
    EXPECT_EQ(titles[2].find("sharp pixels"), std::string::npos) << titles[2];
    const std::string err = test::readFile(dir / "err.txt");
    const std::string line =
        "zarno2: the CRT look needs 600 lines for the picture, the window gives 500: sharp pixels\n";
    const size_t at = err.find(line);
    EXPECT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find(line, at + 1), std::string::npos) << "said once\n" << err;
}

INSTANTIATE_TEST_SUITE_P(Sessions, RealWindow,
                         ::testing::Values(WindowCase{"fit at 4:3, paced by the host", {}, 960, 720},
                                           WindowCase{"integer scale, square pixels, exact pacing",
                                                      {"--scale", "integer", "--aspect", "square", "--pacing", "exact"},
                                                      960,
                                                      600}));

// A run in real time that stalls (a loaded or slow machine) falls behind the show's ticks and
// takes them at once, so its frames from there on are its own; under load, after stalls, every
// frame paused on, stepped to and shot is still the show's frame of its number.
TEST(RealWindowUnderLoad, PausedSteppedAndShotFramesAreTheShowsAfterStalls) {
    for (const char* tool : {"/usr/bin/xvfb-run", "/usr/bin/xdotool"})
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not installed (make deps installs it)";
    test::ScratchDirectory dir;
    const std::string session = R"sh(
        "$1" --sound none --shots "$2/shots" --frame-log "$2/run.log" </dev/null >"$2/out.txt" 2>"$2/err.txt" &
        pid=$!
        for i in 1 2 3 4; do nice sh -c 'while :; do :; done' & loads="$loads $!"; done
        # SDL's start-up makes and drops windows: the one that stays is looked for after a second.
        xdotool search --sync --name '^zarno2' >/dev/null 2>&1
        sleep 1
        w=$(xdotool search --name '^zarno2' 2>/dev/null | head -1)
        RANDOM=24
        for round in 1 2 3 4 5 6 7 8; do
            sleep 0.$((RANDOM % 6 + 2))
            kill -STOP "$pid"; sleep 0.$((RANDOM % 3 + 1)); kill -CONT "$pid"
            xdotool key --window "$w" space F12 Right F12 Right F12 space
        done
        sleep 1
        kill -TERM "$pid"
        wait "$pid"
        echo "ended with $?"
        kill $loads)sh";
    const test::Outcome r = underVirtualX({"-c", session, "session", Program, dir.path.string()}, dir, 180);
    ASSERT_EQ(r.exitCode, 0) << test::report(r) << test::readFile(dir / "err.txt");
    EXPECT_EQ(r.out, "ended with 0\n") << test::report(r) << test::readFile(dir / "err.txt");

    const auto golden = goldenFrames();
    int ownFrames = 0;
    for (const LogLine& l : readLog(dir / "run.log"))
        ownFrames += l.tick != golden.at(l.frame).tick || l.hash != golden.at(l.frame).hash;
    EXPECT_GT(ownFrames, 0) << "the stalls took the run out of the show's step";
    ASSERT_TRUE(std::filesystem::is_directory(dir / "shots")) << "no shot was taken\n"
                                                              << test::readFile(dir / "err.txt");
    int shots = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "shots")) {
        const std::string name = entry.path().filename().string();
        const test::ReadPng shot = test::readPng(entry.path().string());
        ASSERT_TRUE(shot.ok) << name;
        const uint32_t frame = uint32_t(std::stoul(name.substr(7, 5)));
        EXPECT_EQ(exports::fnv1a64(shot.pixels.data(), shot.pixels.size()), golden.at(frame).hash)
            << name << " is not the show's frame " << frame;
        ++shots;
    }
    EXPECT_GE(shots, 12);
}

// The window is tied to the desktop entry by its class and carries the program's icon; full
// screen covers the whole screen also where no window manager grants it, and Alt+Enter gives
// the window back its own size.
TEST(WindowOnTheDesktop, NamedAsTheDesktopEntryWithItsIconAndFullScreenWithoutAManager) {
    for (const char* tool : {"/usr/bin/xvfb-run", "/usr/bin/xdotool", "/usr/bin/xprop", "/usr/bin/xwininfo"})
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not installed (make deps installs it)";
    ASSERT_TRUE(std::filesystem::exists(ZARNO_SOURCE_DIR "/packaging/net.example.zarno2.desktop"));
    test::ScratchDirectory dir;
    const std::string session = R"sh(
        "$1" --sound none --fullscreen </dev/null >"$2/out.txt" 2>"$2/err.txt" &
        pid=$!
        # SDL's start-up makes and drops windows: the one that stays is looked for after a second.
        xdotool search --sync --name '^zarno2' >/dev/null 2>&1
        sleep 1
        w=$(xdotool search --name '^zarno2' 2>/dev/null | head -1)
        # The window's size and place once they match the pattern, or as they are after 15 s.
        geometry() {
            for _ in $(seq 75); do
                g=$(xwininfo -id "$w" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                                            /Width/ {w=$2} /Height/ {h=$2} END {print w "x" h "+" x "+" y}')
                case "$g" in $1) break ;; esac
                sleep 0.2
            done
            echo "$g"
        }
        geometry '1280x1024+0+0'
        xprop -id "$w" WM_CLASS
        xprop -id "$w" _NET_WM_ICON | head -1
        xdotool key --window "$w" alt+Return
        geometry '960x720+*'
        xdotool key --window "$w" alt+Return
        geometry '1280x1024+0+0'
        kill -TERM "$pid"
        wait "$pid"
        echo "ended with $?")sh";
    const test::Outcome r = underVirtualX({"-c", session, "session", Program, dir.path.string()}, dir, 120);
    ASSERT_EQ(r.exitCode, 0) << test::report(r) << test::readFile(dir / "err.txt");
    const auto lines = test::textLines(r.out);
    ASSERT_EQ(lines.size(), 6u) << r.out;
    EXPECT_EQ(lines[0], "1280x1024+0+0") << "full screen on a server without a window manager";
    EXPECT_EQ(lines[1], "WM_CLASS(STRING) = \"net.example.zarno2\", \"net.example.zarno2\"");
    EXPECT_EQ(lines[2].rfind("_NET_WM_ICON(CARDINAL) = \tIcon (64 x 64):", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].substr(0, lines[3].find('+')), "960x720") << "the window's own size again";
    EXPECT_EQ(lines[4], "1280x1024+0+0");
    EXPECT_EQ(lines[5], "ended with 0");
}

// The inspector in the window: I opens its panels beside the picture, the window growing as far
// as the screen has room, and closes them again; paused, [ shows a stage of the frame in its
// place, the pointer moves the probe. The panels are the inspector's drawing of the frame's
// study, the picture the stage's, and every frame logged meanwhile is the golden show's.
TEST(WindowInspector, ShowsTheStagesAndPanelsOfThePausedFrame) {
    for (const char* tool : {"/usr/bin/xvfb-run", "/usr/bin/xdotool", "/usr/bin/xwininfo", "/usr/bin/ffmpeg"})
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not installed (make deps installs it)";
    test::ScratchDirectory dir;
    // Each step waits for what the one before it did: under load the keys are taken late.
    const std::string session = R"sh(
        "$1" --sound none --start 300 --frame-log "$2/run.log" --shots "$2/shots" </dev/null >"$2/out.txt" 2>"$2/err.txt" &
        pid=$!
        w=$(xdotool search --sync --name '^zarno2' | head -1)
        dir=$2
        width() { xwininfo -id "$w" | awk '/Width/ {print $2}'; }
        geometry() { xwininfo -id "$w" | awk '/Width/ {w=$2} /Height/ {h=$2} END {print w "x" h}'; }
        until_true() { for _ in $(seq 400); do eval "$1" && return 0; sleep 0.05; done; return 1; }
        sleep 1
        geometry
        xdotool key --window "$w" space
        until_true 'xdotool getwindowname "$w" | grep -q paused' || exit 3
        xdotool key --window "$w" i
        until_true '[ "$(width)" != 960 ]' || exit 4
        geometry
        xdotool getwindowname "$w"
        xdotool key --window "$w" bracketleft bracketleft
        # Picture pixel (100, 50) of the 640x480 picture at (0, 120) in the grown window.
        xdotool mousemove --window "$w" 201 241
        xdotool key --window "$w" shift+F12
        until_true 'ls "$dir"/shots/*-shown.png >/dev/null 2>&1' || exit 5
        sleep 0.5
        ffmpeg -nostdin -loglevel error -f x11grab -draw_mouse 0 -window_id "$w" -i "$DISPLAY" -frames:v 1 "$2/window.png"
        xdotool key --window "$w" i
        until_true '[ "$(width)" = 960 ]' || exit 6
        geometry
        xdotool key --window "$w" Escape
        wait "$pid"
        echo "ended with $?")sh";
    const test::Outcome r = underVirtualX({"-c", session, "session", Program, dir.path.string()}, dir, 120);
    ASSERT_EQ(r.exitCode, 0) << test::report(r) << test::readFile(dir / "err.txt");
    const auto lines = test::textLines(r.out);
    ASSERT_EQ(lines.size(), 5u) << r.out;
    EXPECT_EQ(lines[0], "960x720");
    EXPECT_EQ(lines[1], "1280x720") << "grown to the screen's width";
    const uint32_t n = pausedFrame(lines[2]);
    ASSERT_GE(n, 300u) << lines[2];
    EXPECT_EQ(lines[3], "960x720") << "its own size again";
    EXPECT_EQ(lines[4], "ended with 0");
    const auto& golden = goldenHashes();
    for (const LogLine& l : readLog(dir / "run.log")) EXPECT_EQ(l.hash, golden.at(l.frame)) << "frame " << l.frame;

    // The frame's study, as the uninterrupted run makes it.
    const FrameStudy study = test::studyOfFrame(n);
    ASSERT_EQ(study.frame, n);
    ASSERT_GE(study.stages.size(), 3u);
    const size_t stage = study.stages.size() - 3;

    // Shift+F12 took the stage as the window shows it, without the probe's mark.
    char name[40];
    std::snprintf(name, sizeof name, "shots/zarno2-%05u-shown.png", unsigned{n});
    const test::ReadPng shot = test::readPng(dir / name);
    ASSERT_TRUE(shot.ok) << name;
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    test::ReadPng stagePicture;
    stagePicture.pixels.assign(study.stages[stage].pixels.begin(), study.stages[stage].pixels.end());
    const std::array<uint8_t, 768> palette = platform::dacTo8Bit(study.dac.data());
    stagePicture.palette.assign(palette.begin(), palette.end());
    EXPECT_TRUE(shot.pixels == pipelinePicture(stagePicture, view::Look::Sharp, 640, 480)) << "the stage shown";

    // The panels at the window's right, pixel for pixel.
    std::vector<uint32_t> panel(size_t(PanelWidth) * PanelHeight);
    drawInspectorPanel(study, PanelView{stage, 100, 50}, panel.data());
    const test::ReadPng window = test::readPng(dir / "window.png");
    ASSERT_TRUE(window.ok);
    ASSERT_EQ(window.width, 1280);
    ASSERT_EQ(window.height, 720);
    int differ = 0;
    const int left = 1280 - PanelWidth, top = (720 - PanelHeight) / 2;
    for (int y = 0; y < PanelHeight; ++y)
        for (int x = 0; x < PanelWidth; ++x) {
            // The third line tells the tick the frame began at, which in real time after a
            // seek may stand a tick apart from the uninterrupted run's while the frames agree.
            if (y >= 28 && y < 36 && x < 320) continue;
            const uint8_t* got = window.pixels.data() + 3 * (size_t(y + top) * 1280 + size_t(left + x));
            const uint32_t want = panel[size_t(y) * PanelWidth + size_t(x)];
            differ += got[0] != uint8_t(want >> 16) || got[1] != uint8_t(want >> 8) || got[2] != uint8_t(want);
        }
    EXPECT_EQ(differ, 0) << "pixels of the panels that are not the inspector's";
}

struct BoxCase {
    const char* name;
    std::string settings;  // the settings file's text, "" for none
    std::string options;   // after --sound none, "@" is the scratch directory
    std::string errLine;   // the program's standard error starts with it, "@" as in options
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class FailureBox : public ::testing::TestWithParam<BoxCase> {};

// Without a terminal a failure is also shown in a box; the box's wait ends when the program is
// asked to quit, and takes nothing with it: no window and no process stays. A failure before
// the show has taken the signals (a bad settings file) is no different.
TEST_P(FailureBox, ShowsTheRefusalAndGoesWhenThePlayIsAskedToQuit) {
    for (const char* tool : {"/usr/bin/xvfb-run", "/usr/bin/xwininfo"})
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not installed (make deps installs it)";
    const BoxCase& c = GetParam();
    test::ScratchDirectory dir;
    std::ofstream(dir / "plain") << "x";
    std::filesystem::create_directories(dir.path / "config/zarno2");
    if (!c.settings.empty()) std::ofstream(dir / "config/zarno2/zarno2.conf") << c.settings;
    const std::string session = R"sh(
        boxes() { xwininfo -root -tree | grep -c '"zarno2": ()'; }
        XDG_CONFIG_HOME="$2/config" "$1" --sound none $3 </dev/null >"$2/out.txt" 2>"$2/err.txt" &
        pid=$!
        for _ in $(seq 100); do [ "$(boxes)" = 1 ] && break; sleep 0.1; done
        [ "$(boxes)" = 1 ] || { kill -9 "$pid"; exit 3; }
        kill -TERM "$pid"
        wait "$pid"
        echo "ended with $?"
        sleep 0.5
        echo "boxes left $(boxes)"
        pgrep -f -- "--sound none $3" && echo "processes left"
        exit 0)sh";
    const test::Outcome r =
        underVirtualX({"-c", session, "session", Program, dir.path.string(), dir.expand(c.options)}, dir, 120);
    ASSERT_EQ(r.exitCode, 0) << test::report(r) << test::readFile(dir / "err.txt");
    EXPECT_EQ(r.out, "ended with 2\nboxes left 0\n") << test::report(r);
    EXPECT_EQ(test::readFile(dir / "err.txt").rfind(dir.expand(c.errLine), 0), 0u) << test::readFile(dir / "err.txt");
}

INSTANTIATE_TEST_SUITE_P(Cases, FailureBox,
                         ::testing::Values(BoxCase{"RefusedScreenshotDirectory", "", "--shots @plain/shots",
                                                   "zarno2: cannot use the screenshot directory "},
                                           BoxCase{
                                               "BadSettingsFile", "sound = loud\n", "--frames @frames",
                                               "zarno2: @config/zarno2/zarno2.conf:1: sound takes ask, none or gus"}),
                         [](const auto& info) { return std::string(info.param.name); });

class NoBox : public ::testing::TestWithParam<BoxCase> {};

// A run that shows no window (headless, as the outputs and --print-config make it) never shows
// a box, also with a display there and standard error in a file: it ends by itself.
TEST_P(NoBox, ForARunThatShowsNoWindow) {
    for (const char* tool : {"/usr/bin/xvfb-run", "/usr/bin/xwininfo"})
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not installed (make deps installs it)";
    const BoxCase& c = GetParam();
    test::ScratchDirectory dir;
    std::ofstream(dir / "plain") << "x";
    std::filesystem::create_directories(dir.path / "config/zarno2");
    if (!c.settings.empty()) std::ofstream(dir / "config/zarno2/zarno2.conf") << c.settings;
    const std::string session = R"sh(
        XDG_CONFIG_HOME="$2/config" timeout 20 "$1" $3 </dev/null >"$2/out.txt" 2>"$2/err.txt"
        echo "ended with $?"
        echo "boxes $(xwininfo -root -tree | grep -c '"zarno2": ()')")sh";
    const test::Outcome r =
        underVirtualX({"-c", session, "session", Program, dir.path.string(), dir.expand(c.options)}, dir, 60);
    ASSERT_EQ(r.exitCode, 0) << test::report(r);
    EXPECT_EQ(r.out, "ended with 2\nboxes 0\n") << test::readFile(dir / "err.txt");
    EXPECT_EQ(test::readFile(dir / "err.txt").rfind(dir.expand(c.errLine), 0), 0u) << test::readFile(dir / "err.txt");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoBox,
    ::testing::Values(BoxCase{"RecordingToAName", "", "--record @show.avi", "zarno2: cannot record to @show.avi: "},
                      BoxCase{"ContactSheetUnderAFile", "", "--contact-sheet @plain/sheet.png",
                              "zarno2: cannot write the contact sheet @plain/sheet.png"},
                      BoxCase{"AudioHashOfAShortPack", "", "--audio-hash --sound none --pack @plain",
                              "zarno2: no pack in @plain"},
                      BoxCase{"PrintConfigWithABadSettingsFile", "sound = loud\n", "--print-config",
                              "zarno2: @config/zarno2/zarno2.conf:1: sound takes ask, none or gus"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarno
