// The program as installed (cmake --install --strip, as the package installs it): the pack still
// on the end of the stripped program, the module found beside bin/ under share/zarno2/, and the
// desktop entry, metainfo and icons naming each other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/spawn.h"

namespace zarno {
namespace {

namespace fs = std::filesystem;

// Installs the build into scratch prefixes and checks the result from outside, by running the
// installed programs and by reading the files laid down. The InstalledModule cases install afresh
// each time, since they add and remove files under the prefix. The InstalledFiles tests share one
// installation for the whole suite, as their own code changes nothing in it. Both look at the
// outcome of the install step before they use a path under the prefix.
const std::string AppId = ZARNO_APP_ID;

// The build installed into a scratch prefix, stripped.
struct Installation {
    // Has to stay declared before install: members are initialised in the order they are declared,
    // and the install command is built from prefix.path.
    test::ScratchDirectory prefix;
    // Kept for the tests to check, as a constructor cannot use the ASSERT_ macros, which return
    // from the function they stand in.
    test::Outcome install;
    Installation()
        : install(test::launch(
              {ZARNO_CMAKE_COMMAND, "--install", ZARNO_BUILD_DIR, "--prefix", prefix.path.string(), "--strip"}, 120)) {}
    std::string operator/(const std::string& name) const { return prefix / name; }
};

// Cuts each log line down to its first three fields, one space apart, which is the form of the
// golden file: "12 34 ab more" becomes "12 34 ab". The getline takes what is left of the line, so
// the next round starts on a new one.
std::string frameHashes(const std::string& frameLog) {
    std::istringstream in(frameLog);
    std::string hashes;
    for (std::string frame, tick, hash, rest; in >> frame >> tick >> hash && std::getline(in, rest);)
        hashes += frame + " " + tick + " " + hash + "\n";
    return hashes;
}

struct ModulePlace {
    const char* what;
    bool ownInWorkingDirectory;  // a module of the user's own (here a broken one) where the program starts
    bool besideProgram;          // a broken one in bin/
    bool sharedRemoved;          // share/zarno2/zarno2.s3m taken away
    // Tells which module was picked: the one under share plays, while a broken one, or none at
    // all, gives the error.
    bool gusError;
};

// Found by GoogleTest through the argument's type, so a failure shows the case's name instead of
// the bytes of the struct.
void PrintTo(const ModulePlace& c, std::ostream* os) { *os << c.what; }

class InstalledModule : public ::testing::TestWithParam<ModulePlace> {};

TEST_P(InstalledModule, IsLookedForInTheWorkingDirectoryBesideTheProgramThenUnderShare) {
    const ModulePlace& c = GetParam();
    const Installation installed;
    ASSERT_EQ(installed.install.exitCode, 0) << installed.install.out << installed.install.err;
    const test::ScratchDirectory work;
    // An S3M file carries the letters SCRM at byte 44 of its header. This text is shorter than
    // that, so it cannot load as a module.
    const std::string broken = "SCRM is not enough to make a module";
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // program is launched.
    if (c.ownInWorkingDirectory) std::ofstream(work / "zarno2.s3m") << broken;
    if (c.besideProgram) std::ofstream(installed / "bin/zarno2.s3m") << broken;
    if (c.sharedRemoved) fs::remove(installed / "share/zarno2/zarno2.s3m");

    const std::string log = installed / "show.log";
    // The working directory is a fresh scratch directory, so a module found there can only be the
    // one this case wrote.
    const auto r = test::launch(
        {.args = {installed / "bin/zarno2", "--headless", "--sound", "gus", "--frame-log", log}, .workDir = work.path});
    // Holds for every case: a module that is broken or missing is reported in the output, not by
    // the exit status.
    EXPECT_EQ(r.exitCode, 0) << test::report(r);
    EXPECT_EQ(r.out.find("GUS Error") != std::string::npos, c.gusError) << r.out << r.err;
    if (!c.gusError) {
        EXPECT_NE(r.out.find("ZARNO 2: Los Rulomes de la Zarno"), std::string::npos) << r.out;
        EXPECT_EQ(frameHashes(test::readFile(log)), test::readFile(ZARNO_SOURCE_DIR "/tests/driver/golden_show.txt"))
            << "the stripped program still carries its whole pack";
    }
}

// In the second and third cases the good module is still under share, yet the error is expected:
// the search stops at the first file it finds and does not go on when that one fails to load.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstalledModule,
    ::testing::Values(ModulePlace{"the installed module under share", false, false, false, false},
                      ModulePlace{"a module in the working directory wins", true, false, false, true},
                      ModulePlace{"one beside the program comes before share", false, true, false, true},
                      ModulePlace{"no module anywhere", false, false, true, true}));

class InstalledFiles : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the install step is not repeated for each
    // test.
    static void SetUpTestSuite() { Installed = new Installation; }
    static void TearDownTestSuite() {
        delete Installed;
        Installed = nullptr;
    }
    // A failed assertion here keeps the test body from running, so no test reads files from an
    // install that failed.
    void SetUp() override {
        ASSERT_EQ(Installed->install.exitCode, 0) << Installed->install.out << Installed->install.err;
    }
    static inline Installation* Installed = nullptr;
    // Valid only between SetUpTestSuite and TearDownTestSuite, as it follows the pointer without a
    // check.
    static std::string path(const std::string& name) { return *Installed / name; }
};

TEST_F(InstalledFiles, ProgramIsStrippedAndEndsWithTheWholePack) {
    const std::string program = test::readFile(path("bin/zarno2")),
                      pack = test::readFile(ZARNO_BUILD_DIR "/zarno2.pak");
    // An empty pack would match the end of any program.
    ASSERT_FALSE(pack.empty());
    // Keeps the subtraction below from wrapping round, as both sizes are unsigned.
    ASSERT_GT(program.size(), pack.size());
    EXPECT_EQ(program.substr(program.size() - pack.size()), pack);
    EXPECT_LT(program.size(), fs::file_size(ZARNO_BUILD_DIR "/zarno2")) << "the symbols are gone";
    // The mask also covers the setuid, setgid and sticky bits, so 0755 means that none of them is
    // set.
    for (const char* tool : {"bin/zarno2", "bin/zarno2-pack"})
        EXPECT_EQ(fs::status(path(tool)).permissions() & fs::perms::all, fs::perms(0755)) << tool;
}

TEST_F(InstalledFiles, DesktopEntryNamesTheIconAndEveryCommandIsOneTheProgramTakes) {
    const std::string entry = test::readFile(path("share/applications/" + AppId + ".desktop"));
    ASSERT_FALSE(entry.empty());
    EXPECT_NE(entry.find("\nIcon=" + AppId + "\n"), std::string::npos);
    std::istringstream lines(entry);
    int commands = 0;
    for (std::string line; std::getline(lines, line);) {
        // True only when the line starts with the key, so "TryExec=" is passed over.
        if (line.rfind("Exec=", 0) != 0) continue;
        ++commands;
        std::istringstream words(line.substr(5));
        std::string word;
        words >> word;
        ASSERT_EQ(word, "zarno2") << line;
        // The bare command name is replaced by the path of the installed program, and the entry's
        // remaining words follow as they stand, split at white space with no quotes undone.
        std::vector<std::string> args = {path("bin/zarno2"), "--no-config"};
        while (words >> word) args.push_back(word);
        args.push_back("--print-config");
        const auto r = test::launch(args);
        EXPECT_EQ(r.exitCode, 0) << line << "\n" << test::report(r);
    }
    // Without this an entry with no Exec line would pass, the loop having checked nothing.
    EXPECT_GE(commands, 1);
}

TEST_F(InstalledFiles, MetainfoLaunchesTheDesktopEntryAndShowsAFrameOfTheRepository) {
    const std::string metainfo = test::readFile(path("share/metainfo/" + AppId + ".metainfo.xml"));
    ASSERT_FALSE(metainfo.empty());
    EXPECT_NE(metainfo.find("<id>" + AppId + "</id>"), std::string::npos);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(metainfo, m, std::regex(R"(<launchable type="desktop-id">([^<]+)</launchable>)")));
    EXPECT_TRUE(fs::exists(path("share/applications/" + m[1].str()))) << m[1];
    // Takes the end of the image's address, from "docs/" on, and looks for it in the source tree.
    ASSERT_TRUE(std::regex_search(metainfo, m, std::regex(R"(<image[^>]*>[^<]*/(docs/[^/<]+\.png)</image>)")));
    EXPECT_TRUE(fs::exists(ZARNO_SOURCE_DIR "/" + m[1].str())) << m[1];
    EXPECT_NE(metainfo.find("<release version=\"" ZARNO_VERSION "\""), std::string::npos);
}

// Width and height from a PNG's header chunk.
std::pair<int, int> pngSize(const std::string& bytes) {
    // The signature takes 8 bytes and the chunk length 4, then come "IHDR" at 12, the width at 16
    // and the height at 20, 24 bytes in all. Anything else gives 0 by 0, which equals no real
    // icon's size.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
    // The numbers are stored high byte first: 00 00 00 30 is 48. The casts keep bytes from 0x80 up
    // from turning negative where char is signed.
    const auto word = [&](size_t at) {
        return int((uint8_t(bytes[at]) << 24) | (uint8_t(bytes[at + 1]) << 16) | (uint8_t(bytes[at + 2]) << 8) |
                   uint8_t(bytes[at + 3]));
    };
    return {word(16), word(20)};
}

TEST_F(InstalledFiles, EveryIconIsTheSizeOfItsDirectoryAndTheThemesSizeIsThere) {
    bool base = false;
    for (const auto& dir : fs::directory_iterator(path("share/icons/hicolor"))) {
        std::smatch m;
        const std::string name = dir.path().filename().string();
        // The \1 asks for the same number again, so 48x48 fits and 48x64 does not. Any other entry
        // in the directory fails the test too.
        ASSERT_TRUE(std::regex_match(name, m, std::regex(R"((\d+)x\1)"))) << name;
        const int side = std::stoi(m[1]);
        EXPECT_EQ(pngSize(test::readFile((dir.path() / "apps" / (AppId + ".png")).string())),
                  std::make_pair(side, side))
            << name;
        base = base || side == 48;
    }
    EXPECT_TRUE(base) << "the icon theme asks for 48x48 at least";
}

TEST_F(InstalledFiles, ManualPagesAndCopyrightAreWhereDebianKeepsThem) {
    // The bytes 1f 8b open every gzip file.
    for (const char* page :
         {"share/man/man6/zarno2.6.gz", "share/man/man6/zarno2-pack.6.gz", "share/doc/zarno2/changelog.gz"})
        EXPECT_EQ(test::readFile(path(page)).substr(0, 2), "\x1f\x8b") << page << " is compressed";
    EXPECT_NE(test::readFile(path("share/doc/zarno2/copyright")).find("License:"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(path("share/zarno2/zarno2.s3m")));
}

}  // namespace
}  // namespace zarno
