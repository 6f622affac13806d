// What the pack tool writes appears whole or not at all: a failed write leaves the old file as
// it was and nothing beside it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "display/palette.h"
#include "export/png_writer.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/spawn.h"

namespace zarno::test {
namespace {

namespace fs = std::filesystem;

const std::string Tool = ZARNO_BUILD_DIR "/zarno2-pack";
const std::string Pack = ZARNO_BUILD_DIR "/zarno2.pak";

// Every file under a directory with its bytes, for "nothing changed here".
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        files[fs::relative(e.path(), root).string()] = e.is_regular_file() ? readFile(e.path().string()) : "<dir>";
    return files;
}

struct FailedWrite {
    const char* name;
    std::vector<std::string> args;  // "@name" is that name in the scratch directory
    long long fileSizeLimit;
    std::string message;  // the one line on standard error contains it, "@" as in args
};

void PrintTo(const FailedWrite& c, std::ostream* os) { *os << c.name; }

std::string expand(std::string text, const ScratchDirectory& dir) {
    for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir.path.string() + "/");
    return text;
}

class PackToolFailedWrite : public ::testing::TestWithParam<FailedWrite> {};

TEST_P(PackToolFailedWrite, KeepsTheOldFileAndLeavesNothingBeside) {
    const FailedWrite& c = GetParam();
    ScratchDirectory dir;
    // What a failed run must leave exactly as it found: an old pack, old pictures, a directory.
    std::ofstream(dir / "old.pak", std::ios::binary) << "an old pack of some other show";
    fs::create_directories(dir.path / "art");
    const std::vector<uint8_t> black(160 * 100, 0);
    std::string error;
    ASSERT_TRUE(exports::writeIndexedPng(dir / "art/OpeningPicture.png", black.data(), 160, 100, Palette, error));
    fs::create_directories(dir.path / "taken.pak");
    const auto before = snapshot(dir.path);

    Launch run;
    run.args = {Tool};
    for (const std::string& a : c.args) run.args.push_back(expand(a, dir));
    run.fileSizeLimit = c.fileSizeLimit;
    // Building a whole pack under the sanitizers on a loaded machine takes a while; a hang is
    // still told from a slow run.
    run.boundSeconds = 180;
    const Outcome r = launch(run);
    ASSERT_FALSE(r.hung);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.endSignal, 0) << "ended by a signal, not by its own error path";
    std::istringstream err(r.err);
    std::string line, more;
    std::getline(err, line);
    EXPECT_FALSE(std::getline(err, more)) << r.err;
    EXPECT_THAT(line, ::testing::HasSubstr(expand(c.message, dir)));
    EXPECT_EQ(snapshot(dir.path), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, PackToolFailedWrite,
                         ::testing::Values(FailedWrite{"BuildOverAnOldPackOnAFullDisk",
                                                       {"build", "@old.pak"},
                                                       100000,
                                                       "cannot write @old.pak: File too large"},
                                           FailedWrite{"ExtractOverOldPicturesOnAFullDisk",
                                                       {"extract", Pack, "@art"},
                                                       3000,
                                                       "cannot write @art/OpeningPicture.png: File too large"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarno::test
