// The program facing what an unlucky user or a hostile machine hands it: files that are no
// files, a module too large for memory, no display. Each run ends by itself within seconds,
// with one clear line, its exit code, no show and nothing left in the temp directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sound_kit.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/spawn.h"

namespace zarno {
namespace {

namespace fs = std::filesystem;

const std::string Program = ZARNO_BUILD_DIR "/zarno2";
// Copied into the scratch directories by paddedModule, so the built module itself is never
// changed.
const std::string Module = ZARNO_BUILD_DIR "/zarno2.s3m";

// The project's module, then nothing but a hole up to size bytes: whole and valid to the check.
void paddedModule(const std::string& path, uintmax_t size) {
    // Throws if the path already exists, so each case needs a scratch directory of its own.
    fs::copy_file(Module, path);
    // Growing a file this way fills it with zero bytes after the module's own data. A size below
    // the module's would cut it instead, so callers must pass a larger one.
    fs::resize_file(path, size);
}

// One case of RefusalTest. The cases below fill it by position, so a field added or moved here
// must be added or moved in each of them.
struct Refusal {
    const char* name;
    void (*prepare)(const test::ScratchDirectory& dir);  // the fixture, in the run's directory
    std::vector<std::string> args;                       // "@name" is that name in the run's directory
    // Environment variables taken away from the run; empty for the cases that don't depend on the
    // environment.
    std::vector<std::string> unsetEnv;
    // Limit in bytes on the run's data memory, -1 where the case sets none. A value above zero
    // makes the test skip under a sanitizer.
    long long dataLimit;
    // The cases expect 2 for a bad pack or inspection argument, 1 for a missing display, and 0 for
    // an unusable module, which is reported without failing the run.
    int exitCode;
    std::string outLine;  // a line of standard output starts with this ("" for none)
    std::string errLine;  // a line of standard error starts with this, "@" as in args
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Refusal.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class RefusalTest : public ::testing::TestWithParam<Refusal> {};

// Builds the fixture in a fresh directory, runs the program there, then checks how it ended, what
// it printed and what it left behind. The fixture must be complete before the launch, since the
// program looks at the files as it starts.
TEST_P(RefusalTest, EndsAtOnceWithOneClearLine) {
    const Refusal& c = GetParam();
    if (c.dataLimit > 0 && test::underSanitizer()) GTEST_SKIP() << "the sanitizer cannot start under a data limit";
    test::ScratchDirectory dir;
    // Must exist before the run, because TMPDIR points at it and the last check lists it.
    fs::create_directory(dir.path / "tmp");
    c.prepare(dir);
    test::Launch run;
    run.args = {Program};
    for (const std::string& a : c.args) run.args.push_back(dir.expand(a));
    // The module cases depend on this: they pass no path, and the program picks up the zarno2.s3m
    // that the fixture put in its working directory.
    run.workDir = dir.path.string();
    run.setEnv = {{"TMPDIR", (dir.path / "tmp").string()}};
    run.unsetEnv = c.unsetEnv;
    run.dataLimit = c.dataLimit;
    // Opening a FIFO for reading blocks until a writer comes, and here none does. The bound turns
    // such a wait into a failure instead of a stuck test run.
    run.boundSeconds = 15;
    const test::Outcome r = test::launch(run);

    // Stops here when the run hung, as its exit code and output would then say nothing about the
    // refusal.
    ASSERT_FALSE(r.hung) << "still running after 15 s\n" << r.out << r.err;
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    // An empty outLine skips the check; it does not demand that standard output be empty.
    if (!c.outLine.empty()) {
        EXPECT_TRUE(test::hasLine(r.out, c.outLine)) << r.out;
    }
    EXPECT_TRUE(test::hasLine(r.err, dir.expand(c.errLine))) << r.err;
    EXPECT_EQ(r.out.find("ZARNO 2:"), std::string::npos) << "no show, no farewell";
    // The C++ runtime prints these words when an exception goes uncaught, so the refusal must come
    // from handled errors.
    EXPECT_EQ(r.err.find("terminate called"), std::string::npos) << r.err;
    EXPECT_TRUE(test::entries(dir.path / "tmp").empty()) << "left in the temp directory";
}

// For cases that need no file. The test calls prepare without a null check, so the field must hold
// a function.
void nothing(const test::ScratchDirectory&) {}
void fifoPack(const test::ScratchDirectory& d) { mkfifo((d / "fifo.pak").c_str(), 0644); }
void directoryPack(const test::ScratchDirectory& d) { fs::create_directory(d.path / "dir.pak"); }
// The expected message quotes these 100 bytes. The inspection cases reuse the file as a plain file
// standing where a directory is needed.
void shortPack(const test::ScratchDirectory& d) {
    std::ofstream(d / "short.pak", std::ios::binary) << std::string(100, 'x');
}
void fifoModule(const test::ScratchDirectory& d) { mkfifo((d / "zarno2.s3m").c_str(), 0644); }
// One byte past the limit, the smallest size refused. The expected message spells out both
// numbers, 27000833 and 27000832, so it must follow any change of the constant.
void hugeModule(const test::ScratchDirectory& d) { paddedModule(d / "zarno2.s3m", platform::LargestModuleBytes + 1); }
// 20 << 20 is 20,971,520 bytes: under the 27,000,832 allowed, so the size check passes, but over
// the case's data limit of 16 << 20, or 16,777,216, so the memory runs out instead.
void bigModule(const test::ScratchDirectory& d) { paddedModule(d / "zarno2.s3m", 20 << 20); }

const std::vector<std::string> Headless = {"--headless", "--sound", "none"};

// Puts the common arguments first: {"--pack", "@fifo.pak"} becomes --headless --sound none --pack
// @fifo.pak.
std::vector<std::string> headless(std::vector<std::string> more) {
    more.insert(more.begin(), Headless.begin(), Headless.end());
    return more;
}

// The lambda at the end names each test after its case, so names must be unique and hold only
// letters, digits and underscores. Expected lines are matched as beginnings, which lets some stop
// before a reason worded by the system.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    ::testing::Values(Refusal{"PackThatIsAFifo",
                              fifoPack,
                              headless({"--pack", "@fifo.pak"}),
                              {},
                              -1,
                              2,
                              "",
                              "zarno2: cannot open the pack file @fifo.pak: not a regular file"},
                      Refusal{"PackThatIsADirectory",
                              directoryPack,
                              headless({"--pack", "@dir.pak"}),
                              {},
                              -1,
                              2,
                              "",
                              "zarno2: cannot open the pack file @dir.pak: is a directory"},
                      Refusal{"PackThatIsADevice",
                              nothing,
                              headless({"--pack", "/dev/null"}),
                              {},
                              -1,
                              2,
                              "",
                              "zarno2: cannot open the pack file /dev/null: not a regular file"},
                      Refusal{
                          "PackShorterThanAPack",
                          shortPack,
                          headless({"--pack", "@short.pak"}),
                          {},
                          -1,
                          2,
                          "No file encontrado...",
                          "zarno2: no pack in @short.pak: holds 100 bytes, fewer than the 290824 to read from its end"},
                      Refusal{"ModuleThatIsAFifo",
                              fifoModule,
                              Headless,
                              {},
                              -1,
                              0,
                              "GUS Error",
                              "zarno2: zarno2.s3m: not a regular file"},
                      Refusal{"ModuleLargerThanAnyModule",
                              hugeModule,
                              Headless,
                              {},
                              -1,
                              0,
                              "GUS Error",
                              "zarno2: zarno2.s3m: holds 27000833 bytes, more than the 27000832 allowed"},
                      Refusal{"ModuleLargerThanTheMemoryLeft",
                              bigModule,
                              Headless,
                              {},
                              16 << 20,
                              0,
                              "GUS Error",
                              "zarno2: zarno2.s3m: not enough memory"},
                      Refusal{"InspectionIntoAFile",
                              shortPack,
                              {"--inspect-frame", "5", "--to", "@short.pak"},
                              {},
                              -1,
                              2,
                              "",
                              "zarno2: cannot write the inspection in @short.pak: Not a directory"},
                      Refusal{"InspectionUnderAFile",
                              shortPack,
                              {"--inspect-frame", "5", "--to", "@short.pak/frame"},
                              {},
                              -1,
                              2,
                              "",
                              "zarno2: cannot write the inspection in @short.pak/frame: cannot be made: "},
                      Refusal{"InspectionOfFrameZero",
                              nothing,
                              {"--inspect-frame", "0", "--to", "@frame"},
                              {},
                              -1,
                              2,
                              "",
                              "zarno2: --inspect-frame takes a frame number from 1 to 2291, not 0"},
                      Refusal{"NoDisplay",
                              nothing,
                              {"--sound", "none"},
                              {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
                              -1,
                              1,
                              "",
                              "zarno2: no display to open a window on (no X11 or Wayland display was found"}),
    [](const auto& info) { return std::string(info.param.name); });

// A program cut short or stripped of the pack on its end would play minutes of garbage: it is
// refused before the show, at once.
TEST(DamagedProgram, CarriesNoWholePackAndSaysSo) {
    test::ScratchDirectory dir;
    // Works on copies because the damage is done in place, and the built program serves the other
    // tests.
    const auto copy = [&](const char* name) {
        const std::string path = dir / name;
        fs::copy_file(Program, path);
        return path;
    };
    std::vector<std::string> programs;
    // One missing byte is the least damage a cut can do; 1000 stands for a larger one.
    for (int cut : {1, 1000}) {
        programs.push_back(copy(cut == 1 ? "cut-by-one" : "cut-by-more"));
        // The length comes from the intact program, so each copy loses exactly cut bytes from its
        // end.
        fs::resize_file(programs.back(), fs::file_size(Program) - uintmax_t(cut));
    }
    // Without strip on the machine, the two cut copies are still tested.
    if (fs::exists("/usr/bin/strip")) {
        programs.push_back(copy("stripped"));
        // A failed strip could leave the copy whole, and the checks below would then blame the
        // program for playing.
        ASSERT_EQ(test::launch({"/usr/bin/strip", programs.back()}).exitCode, 0);
    }
    for (const std::string& program : programs) {
        const test::Outcome r = test::launch({program, "--headless", "--sound", "none"}, 20);
        ASSERT_FALSE(r.hung) << program << " played on";
        EXPECT_EQ(r.exitCode, 2) << program << "\n" << test::report(r);
        // rfind from position 0 matches only at the very start, so nothing may come before this
        // message on standard error.
        EXPECT_EQ(r.err.rfind("zarno2: the program carries no whole pack at its end (", 0), 0u) << r.err;
        EXPECT_EQ(r.out.find("ZARNO 2:"), std::string::npos) << "no show, no farewell";
    }
}

}  // namespace
}  // namespace zarno
