// The program as a user runs it: its lines, its exit codes, its frame log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <unistd.h>

#include "store/pack_layout.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/scratch_dir.h"
#include "support/spawn.h"

namespace zarno {
namespace {

using test::textLines;

const std::string Program = ZARNO_BUILD_DIR "/zarno2";

class HeadlessRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Dir = std::make_unique<test::ScratchDirectory>();
        LogA = *Dir / "a.log";
        LogB = *Dir / "b.log";
        RunA = test::launch({Program, "--headless", "--sound", "none", "--frame-log", LogA});
        // Run B blurs with the plain loops, run A with the fastest variant the processor has.
        RunB =
            test::launch({.args = {Program, "--headless", "--blur", "reference", "--frame-log", LogB}, .input = "2"});
    }
    static void TearDownTestSuite() { Dir.reset(); }
    static inline std::unique_ptr<test::ScratchDirectory> Dir;
    static inline std::string LogA, LogB;
    static inline test::Outcome RunA, RunB;
};

TEST_F(HeadlessRun, WritesItsLinesInStartupOrderAndEndsWithTheFarewell) {
    ASSERT_EQ(RunA.exitCode, 0) << test::report(RunA);
    const auto out = textLines(RunA.out);
    ASSERT_GE(out.size(), 8u) << RunA.out;
    EXPECT_EQ(out[1], "Local A20 line   : enabled!");
    EXPECT_EQ(out[2].rfind("memory libre     : ", 0), 0u);
    EXPECT_EQ(out[2].substr(out[2].size() - 2), "KB");
    EXPECT_EQ(out[3], "");
    EXPECT_EQ(out[4], "Demo: Los Rulomes de la Zarno (Zarno Dos)");
    EXPECT_EQ(out[5], "Sound...");
    EXPECT_EQ(out[6], "1) gus      2) sb/nosound");
    EXPECT_EQ(out.back().rfind("ZARNO 2: Los Rulomes de la Zarno \u25A0 kolvira \u25A0 ", 0), 0u);
    // The farewell ends with one line feed and nothing after it.
    EXPECT_EQ(RunA.out.back(), '\n');
    EXPECT_NE(RunA.out[RunA.out.size() - 2], '\r');
}

TEST_F(HeadlessRun, FrameLogHasOneLinePerPresentAndIsTheSameEveryRun) {
    ASSERT_EQ(RunB.exitCode, 0) << test::report(RunB);
    const std::string a = test::readFile(LogA), b = test::readFile(LogB);
    const auto rows = textLines(a);
    ASSERT_EQ(rows.size(), 2291u);
    EXPECT_EQ(rows.front().rfind("1 6 ", 0), 0u) << rows.front();
    EXPECT_EQ(a, b);
}

using test::hashColumns;

// The frame hashes of the whole show with the default pack. When the pictures, the font or a
// scene change on purpose, renew it as the README says.
TEST_F(HeadlessRun, FrameHashesMatchTheGoldenShow) {
    const std::string hashes = hashColumns(LogA);
    const std::string golden = ZARNO_SOURCE_DIR "/tests/driver/golden_show.txt";
    if (std::getenv("ZARNO_RENEW_GOLDEN")) {
        std::ofstream(golden) << hashes;
        GTEST_SKIP() << "renewed " << golden;
    }
    const std::string expected = test::readFile(golden);
    ASSERT_FALSE(expected.empty()) << "no golden log; run with ZARNO_RENEW_GOLDEN=1";
    const auto e = textLines(expected), h = textLines(hashes);
    for (size_t i = 0; i < std::min(e.size(), h.size()); ++i) ASSERT_EQ(e[i], h[i]) << "first differing frame";
    EXPECT_EQ(e.size(), h.size());
}

struct BadStart {
    const char* what;
    std::vector<std::string> args;
    int exitCode;
    const char* message;  // expected in stdout or stderr
    // Refused with the command line, before a line of the start-up; or once the start-up reads
    // the pack or makes a directory.
    enum When { WithTheOptions, AtStartUp } when;
};

void PrintTo(const BadStart& c, std::ostream* os) { *os << c.what; }

class BadStartTest : public ::testing::TestWithParam<BadStart> {};

TEST_P(BadStartTest, EndsWithOneClearLine) {
    const BadStart& c = GetParam();
    std::vector<std::string> args = {Program, "--headless", "--sound", "none"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = test::launch(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what << "\n" << test::report(r);
    EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << c.what << "\n" << r.out << r.err;
    EXPECT_EQ(r.out.find("ZARNO 2:"), std::string::npos) << "no show, no farewell";
    if (c.when == BadStart::WithTheOptions) {
        EXPECT_EQ(r.out, "") << "refused before the start-up";
    }
}

// The refused packs lie in a directory of this test program's, which goes when it ends.
std::string writeFile(const std::string& name, const std::string& bytes) {
    static const test::ScratchDirectory packs;
    const std::string path = packs / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadStartTest,
    ::testing::Values(
        BadStart{
            "missing pack", {"--pack", "/nonexistent/zarno2.pak"}, 2, "cannot open the pack file", BadStart::AtStartUp},
        BadStart{"short pack",
                 {"--pack", writeFile("short.pak", std::string(100, 'x'))},
                 2,
                 "No file encontrado...",
                 BadStart::AtStartUp},
        BadStart{"pack of zeros",
                 {"--pack", writeFile("zero.pak", std::string(290824, '\0'))},
                 2,
                 "is not a usable pack",
                 BadStart::AtStartUp},
        BadStart{"unknown option", {"--colour"}, 2, "unknown option --colour", BadStart::WithTheOptions},
        BadStart{
            "bad sound", {"--sound", "loud"}, 2, "--sound takes ask, none or gus, not loud", BadStart::WithTheOptions},
        BadStart{
            "bad pacing", {"--pacing", "fast"}, 2, "--pacing takes host or exact, not fast", BadStart::WithTheOptions},
        BadStart{"bad scale", {"--scale", "2x"}, 2, "--scale takes fit or integer", BadStart::WithTheOptions},
        BadStart{"bad aspect", {"--aspect", "16:9"}, 2, "--aspect takes 4:3 or square", BadStart::WithTheOptions},
        BadStart{"volume too loud",
                 {"--volume", "101"},
                 2,
                 "--volume takes a whole number from 0 to 100",
                 BadStart::WithTheOptions},
        BadStart{"frame 0", {"--start", "0"}, 2, "--start 0: frames count from 1", BadStart::WithTheOptions},
        BadStart{"unknown scene",
                 {"--end", "intermission"},
                 2,
                 "--end intermission: no scene has that name",
                 BadStart::WithTheOptions},
        BadStart{"bad time", {"--start", "1:75"}, 2, "--start 1:75: not a show time", BadStart::WithTheOptions},
        BadStart{"frame past the end",
                 {"--start", "2292"},
                 2,
                 "--start 2292: the show has frames 1 to 2291",
                 BadStart::WithTheOptions},
        BadStart{
            "time past the end", {"--end", "2:06"}, 2, "--end 2:06: the show ends at 2:05.7", BadStart::WithTheOptions},
        BadStart{"end before start",
                 {"--start", "discs", "--end", "title"},
                 2,
                 "--end title comes before --start discs",
                 BadStart::AtStartUp}));

// Only a window takes screenshots: a directory named for them is checked before a window's show
// and made with the first shot; a headless run looks at neither it nor the current directory.
struct ShotPlace {
    const char* what;
    bool window;                    // on SDL's dummy driver, without a display for a message box
    std::vector<std::string> args;  // "@" is the scratch directory
    bool readOnlyHere;              // run in a directory that takes no new files
    int exitCode;
    std::string errLine;  // how standard error begins ("@" as in args); "" for a show that plays through
};

void PrintTo(const ShotPlace& c, std::ostream* os) { *os << c.what; }

class ShotDirectory : public ::testing::TestWithParam<ShotPlace> {};

TEST_P(ShotDirectory, IsTheWindowsAndMadeWithTheFirstShot) {
    namespace fs = std::filesystem;
    const fs::perms everyoneReadsAndEnters = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    const ShotPlace& c = GetParam();
    test::ScratchDirectory dir;
    std::ofstream(dir / "plain") << "x";
    fs::create_directory(dir.path / "here");
    if (c.readOnlyHere) fs::permissions(dir.path / "here", everyoneReadsAndEnters);
    test::Launch run;
    // A directory's permissions do not hold for root: root runs the program as nobody, who
    // reads no settings file in the tests' private home.
    const bool asNobody = c.readOnlyHere && geteuid() == 0;
    if (asNobody) {
        fs::permissions(dir.path, fs::perms::owner_all | everyoneReadsAndEnters);
        run.args = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        std::vector<std::string> canRun = run.args;
        canRun.insert(canRun.end(), {"/usr/bin/test", "-x", Program, "-a", "-x", (dir.path / "here").string()});
        if (!fs::exists("/usr/bin/setpriv") || test::launch(canRun).exitCode != 0)
            GTEST_SKIP() << "nobody cannot run the program from here";
    }
    run.args.insert(run.args.end(), {Program, "--sound", "none"});
    if (asNobody) run.args.push_back("--no-config");
    if (!c.window) run.args.push_back("--headless");
    for (const std::string& a : c.args) run.args.push_back(dir.expand(a));
    run.workDir = (dir.path / "here").string();
    if (c.window) {
        run.setEnv = {{"SDL_VIDEODRIVER", "dummy"}};
        run.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
    }
    const test::Outcome r = test::launch(run);
    fs::permissions(dir.path / "here", fs::perms::owner_all);
    ASSERT_FALSE(r.hung) << test::report(r);
    EXPECT_EQ(r.exitCode, c.exitCode) << test::report(r);
    if (c.errLine.empty())
        EXPECT_NE(r.out.find("ZARNO 2:"), std::string::npos) << test::report(r);
    else
        EXPECT_EQ(r.err.rfind("zarno2: " + dir.expand(c.errLine), 0), 0u) << r.err;
    EXPECT_FALSE(fs::exists(dir.path / "shots")) << "no shot was taken, so no directory was made";
    EXPECT_TRUE(test::entries(dir.path / "here").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShotDirectory,
    ::testing::Values(
        ShotPlace{"a window refuses a named directory that cannot be made",
                  true,
                  {"--shots", "@plain/shots"},
                  false,
                  2,
                  "cannot use the screenshot directory @plain/shots: cannot be made: @plain: Not a directory"},
        ShotPlace{"a headless run does not look at it", false, {"--shots", "@plain/shots", "--end", "2"}, false, 0, ""},
        ShotPlace{
            "a window that takes no shot makes no directory", true, {"--shots", "@shots", "--end", "2"}, false, 0, ""},
        ShotPlace{"a headless run in a directory it cannot write plays", false, {"--end", "2"}, true, 0, ""},
        ShotPlace{"so does a window there", true, {"--end", "2"}, true, 0, ""}));

// --start and --end follow the show of the pack in use: one whose first animation holds its key
// frame longer has frames past the built-in show's last, and a run can start at its last.
TEST(StartedRun, FollowsTheShowOfThePackInUse) {
    test::ScratchDirectory dir;
    std::string pack = test::readFile(ZARNO_BUILD_DIR "/zarno2.pak");
    const uint32_t hold = recordOffset(FirstAnimation, 1) - 2;
    const unsigned longer = (uint8_t(pack[hold]) | uint8_t(pack[hold + 1]) << 8) + 600;
    pack[hold] = char(longer & 0xFF);
    pack[hold + 1] = char(longer >> 8);
    std::ofstream(dir / "long.pak", std::ios::binary) << pack;
    const auto whole = test::launch(
        {Program, "--headless", "--sound", "none", "--pack", dir / "long.pak", "--frame-log", dir / "whole.log"});
    ASSERT_EQ(whole.exitCode, 0) << test::report(whole);
    const auto frames = textLines(hashColumns(dir / "whole.log"));
    ASSERT_GT(frames.size(), 2291u + 50);
    const std::string last = std::to_string(frames.size());
    const auto r = test::launch({Program, "--headless", "--sound", "none", "--pack", dir / "long.pak", "--start", last,
                                 "--frame-log", dir / "last.log"});
    ASSERT_EQ(r.exitCode, 0) << test::report(r);
    EXPECT_EQ(textLines(hashColumns(dir / "last.log")), std::vector<std::string>{frames.back()});
}

// Seeking is exact: from any frame on, a run started there shows the frames of the whole show.
TEST(StartedRun, FromEveryPlaceOnTheFramesOfTheWholeShow) {
    const std::string golden = test::readFile(ZARNO_SOURCE_DIR "/tests/driver/golden_show.txt");
    struct Case {
        const char* start;
        uint32_t first;
    } cases[] = {{"2", 2},       {"300", 300},       {"title", 486}, {"1000", 1000},
                 {"1:30", 1639}, {"flight_4", 1838}, {"2291", 2291}};
    test::ScratchDirectory dir;
    for (const Case& c : cases) {
        const std::string log = dir / "start.log";
        const auto r = test::launch({Program, "--headless", "--sound", "none", "--start", c.start, "--frame-log", log});
        ASSERT_EQ(r.exitCode, 0) << c.start << "\n" << test::report(r);
        const std::string shown = hashColumns(log);
        const size_t from = golden.find("\n" + std::to_string(c.first) + " ") + 1;
        EXPECT_EQ(shown, golden.substr(from)) << "--start " << c.start;
    }
}

TEST(Help, ListsTheOptionsTheKeysAndTheScenes) {
    const auto r = test::launch({Program, "--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* text : {"--pacing host|exact", "--scale fit|integer", "--aspect 4:3|square", "--crt",
                             "--start PLACE", "--end PLACE", "--shots DIR", "--volume 0..100", "Space", "Shift+F12",
                             "Page Down", "first_picture", "pan_at_rest", "flight_7", "the_end"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
}

// The program copied where no module lies beside it, and started there.
TEST(Module, AMissingModuleGivesTheGusErrorAndTheReason) {
    test::ScratchDirectory dir;
    const std::string program = dir / "zarno2";
    std::filesystem::copy_file(Program, program);
    const auto r = test::launch({.args = {program, "--headless", "--sound", "none"}, .workDir = dir.path.string()});
    EXPECT_EQ(r.exitCode, 0) << test::report(r);
    EXPECT_NE(r.out.find("\nGUS Error\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "zarno2: zarno2.s3m: No such file or directory\n");
    EXPECT_EQ(r.out.find("ZARNO 2:"), std::string::npos) << "no show, no farewell";
}

// Without an audio output to open, "GUS Error" ends the run as the original's did, and the lines
// after it say why and how to play the show silently.
TEST(Sound, NoAudioOutputSaysHowToPlaySilently) {
    const auto r = test::launch({.args = {Program, "--sound", "gus"},
                                 .setEnv = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "no-such-driver"}}});
    EXPECT_EQ(r.exitCode, 0) << test::report(r);
    EXPECT_NE(r.out.find("\nGUS Error\n"), std::string::npos) << r.out;
    const auto err = textLines(r.err);
    ASSERT_EQ(err.size(), 2u) << r.err;
    EXPECT_EQ(err[0].rfind("zarno2: no audio", 0), 0u) << err[0];
    EXPECT_EQ(err[1],
              "zarno2: to play the show silently, answer 2 to the first question or give --sound none "
              "(from the menu: Play silently)");
}

// Without XDG_RUNTIME_DIR, the sound server's client library makes a directory of its own in the
// temporary directory and a link to it in its configuration directory; found no server there,
// the run leaves neither.
TEST(Sound, WithoutARuntimeDirectoryNothingOfTheSoundLibrariesStays) {
    test::ScratchDirectory dir;
    for (const char* made : {"home", "tmp"}) std::filesystem::create_directory(dir.path / made);
    const auto r = test::launch({.args = {Program, "--sound", "gus"},
                                 .setEnv = {{"SDL_VIDEODRIVER", "dummy"},
                                            {"SDL_AUDIODRIVER", "pulseaudio"},
                                            {"HOME", dir / "home"},
                                            {"XDG_CONFIG_HOME", dir / "home/.config"},
                                            {"TMPDIR", dir / "tmp"}},
                                 .unsetEnv = {"XDG_RUNTIME_DIR", "PULSE_SERVER", "PULSE_RUNTIME_PATH"}});
    EXPECT_EQ(r.exitCode, 0) << test::report(r);
    EXPECT_NE(r.out.find("\nGUS Error\n"), std::string::npos) << r.out;
    EXPECT_EQ(test::entries(dir.path / "home"), std::vector<std::string>{});
    EXPECT_EQ(test::entries(dir.path / "tmp"), std::vector<std::string>{});
}

// Where no display is to be found, SDL's look for one wakes the window systems' libraries, which
// have their own words for what is missing (no XDG_RUNTIME_DIR): only the program's line shows.
TEST(NoDisplay, OnlyTheProgramsLineShows) {
    test::ScratchDirectory dir;
    std::filesystem::create_directories(dir.path / "zarno2");
    std::ofstream(dir / "zarno2/zarno2.conf") << "sound = loud\n";
    struct Case {
        bool badSettings;
        int exitCode;
        std::string err;
    } cases[] = {
        {false, 1,
         "zarno2: no display to open a window on (no X11 or Wayland display was found, only SDL's offscreen driver); "
         "try --headless or --record FILE.mp4\n"},
        {true, 2, "zarno2: " + dir / "zarno2/zarno2.conf" + ":1: sound takes ask, none or gus, not loud\n"}};
    for (const Case& c : cases) {
        test::Launch run;
        run.args = {Program, "--sound", "none"};
        run.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"};
        if (c.badSettings) run.setEnv = {{"XDG_CONFIG_HOME", dir.path.string()}};
        const test::Outcome r = test::launch(run);
        EXPECT_EQ(r.exitCode, c.exitCode) << test::report(r);
        EXPECT_EQ(r.err, c.err);
    }
}

// The hash of the whole mixed audio, after the farewell: the same on every run, and that of no
// samples at all when the show is silent.
TEST(AudioHash, ComesAfterTheFarewellAndIsTheSameEveryRun) {
    const auto gusA = test::launch({Program, "--sound", "gus", "--audio-hash"});
    const auto gusB = test::launch({Program, "--sound", "gus", "--audio-hash"});
    const auto silent = test::launch({Program, "--sound", "none", "--audio-hash"});
    ASSERT_EQ(gusA.exitCode, 0) << test::report(gusA);
    const auto a = textLines(gusA.out), s = textLines(silent.out);
    ASSERT_GE(a.size(), 2u);
    EXPECT_EQ(a[a.size() - 2].rfind("ZARNO 2:", 0), 0u) << "the farewell comes first";
    EXPECT_TRUE(std::regex_match(a.back(), std::regex("audio [0-9a-f]{16}"))) << a.back();
    EXPECT_EQ(a.back(), textLines(gusB.out).back());
    EXPECT_EQ(s.back(), "audio cbf29ce484222325");
}

// Standard output that fails: where it is what was asked for, the run fails with a line that
// says so; where it only carries the start-up lines, the run goes on and finishes its outputs.
struct Printing {
    const char* name;
    std::vector<std::string> args;  // "@" is the scratch directory
    test::StandardOutput output;
    int exitCode;
    std::string errLine;  // all of standard error, "" for nothing
    std::string made;     // a file the run must have written, "@" as in args
};

void PrintTo(const Printing& c, std::ostream* os) { *os << c.name; }

class FailingStandardOutput : public ::testing::TestWithParam<Printing> {};

TEST_P(FailingStandardOutput, FailsTheRunOnlyWhereItIsThePoint) {
    const Printing& c = GetParam();
    test::ScratchDirectory dir;
    test::Launch run;
    for (const std::string& a : c.args) run.args.push_back(dir.expand(a));
    run.output = c.output;
    run.boundSeconds = 120;
    const test::Outcome r = test::launch(run);
    ASSERT_FALSE(r.hung) << test::report(r);
    EXPECT_EQ(r.endSignal, 0) << test::report(r);
    EXPECT_EQ(r.exitCode, c.exitCode) << test::report(r);
    EXPECT_EQ(r.err, c.errLine.empty() ? "" : c.errLine + "\n");
    if (!c.made.empty()) {
        EXPECT_GT(std::filesystem::file_size(dir.expand(c.made)), 0u);
    }
}

const std::string PackTool = ZARNO_BUILD_DIR "/zarno2-pack";
const std::string Full = ": cannot write to standard output: No space left on device";
const std::string Gone = ": cannot write to standard output: Broken pipe";

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingStandardOutput,
    ::testing::Values(Printing{"PrintConfigOnAFullDisk",
                               {Program, "--no-config", "--print-config"},
                               test::StandardOutput::Full,
                               1,
                               "zarno2" + Full,
                               ""},
                      Printing{"PrintConfigToAReaderGone",
                               {Program, "--no-config", "--print-config"},
                               test::StandardOutput::ReaderGone,
                               1,
                               "zarno2" + Gone,
                               ""},
                      Printing{
                          "HelpOnAFullDisk", {Program, "--help"}, test::StandardOutput::Full, 1, "zarno2" + Full, ""},
                      Printing{"AudioHashOnAFullDisk",
                               {Program, "--sound", "gus", "--audio-hash", "--end", "50"},
                               test::StandardOutput::Full,
                               1,
                               "zarno2" + Full,
                               ""},
                      Printing{"PackInfoOnAFullDisk",
                               {PackTool, "info", Program},
                               test::StandardOutput::Full,
                               1,
                               "zarno2-pack" + Full,
                               ""},
                      Printing{"PackInfoToAReaderGone",
                               {PackTool, "info", Program},
                               test::StandardOutput::ReaderGone,
                               1,
                               "zarno2-pack" + Gone,
                               ""},
                      Printing{"ShowWithItsReaderGone",
                               {Program, "--headless", "--sound", "none", "--frame-log", "@show.log", "--end", "300"},
                               test::StandardOutput::ReaderGone,
                               0,
                               "",
                               "@show.log"},
                      Printing{"ShowOnAFullDisk",
                               {Program, "--headless", "--sound", "none", "--frame-log", "@show.log"},
                               test::StandardOutput::Full,
                               0,
                               "",
                               "@show.log"},
                      Printing{"PackBuildWithItsReaderGone",
                               {PackTool, "build", "@new.pak"},
                               test::StandardOutput::ReaderGone,
                               0,
                               "",
                               "@new.pak"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Prompts, EndOfInputBeforeAnAnswerEndsCleanly) {
    const auto r = test::launch({.args = {Program, "--headless"}, .input = "3"});
    EXPECT_EQ(r.exitCode, 0) << test::report(r);
    EXPECT_NE(r.out.find("Sound..."), std::string::npos);
    EXPECT_EQ(r.out.find("ZARNO 2:"), std::string::npos);
}

}  // namespace
}  // namespace zarno

namespace zarno {
namespace {

// On the desktop the show can be ended: SIGTERM runs the normal shutdown, farewell included.
TEST(DesktopRun, TerminationSignalEndsTheShowThroughTheNormalShutdown) {
    test::ScratchDirectory dir;
    const auto r = test::launch({.args = {"/usr/bin/timeout", "--preserve-status", "-s", "TERM", "3", Program,
                                          "--sound", "none", "--frame-log", dir / "desktop.log"},
                                 .setEnv = {{"SDL_VIDEODRIVER", "dummy"}}});
    EXPECT_EQ(r.exitCode, 0) << test::report(r);
    EXPECT_NE(r.out.find("ZARNO 2: Los Rulomes de la Zarno"), std::string::npos) << r.out;
    const auto frames = textLines(test::readFile(dir / "desktop.log"));
    // About two seconds of real time after the start-up: far fewer frames than the show has.
    EXPECT_GT(frames.size(), 5u);
    EXPECT_LT(frames.size(), 100u);
}

}  // namespace
}  // namespace zarno
