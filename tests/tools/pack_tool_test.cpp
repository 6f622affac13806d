/*
 * Runs the built pack tool as a child process and judges it by exit code, output and the files it
 * leaves. The expected text of info comes from the same layout table the pack follows, and the
 * pack in the build directory is the reference for rebuilt and extracted copies. Both the tool and
 * that pack must therefore be built before these tests run. Tests that write files do so in a
 * scratch directory of their own, so the reference pack is only read. The colour matching test is
 * the exception that calls the PNG reader directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/palette.h"
#include "export/png_writer.h"
#include "pack/png_io.h"
#include "platform/dac.h"
#include "store/pack_layout.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/spawn.h"

namespace zarno::test {
namespace {

const std::string Tool = ZARNO_BUILD_DIR "/zarno2-pack";
const std::string Pack = ZARNO_BUILD_DIR "/zarno2.pak";

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before a child process opens it.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What the walk of the built pack finds, resource by resource and record by record, is what the
// layout table says.
TEST(PackTool, InfoOnTheBuiltPackFollowsTheLayoutTable) {
    const Outcome r = launch({Tool, "info", Pack});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> want;
    for (size_t i = 0; i < PackLayout.size(); ++i) {
        // Resources are numbered from 1 in the text but from 0 in the table: FirstAnimation, at
        // index 2, prints as resource 3. A picture gives one line, while an animation gives a
        // heading and then one line per record.
        const ResourceLayout& layout = PackLayout[i];
        std::string line = "resource " + std::to_string(i + 1) + " " + layout.name + ": offset " +
                           std::to_string(layout.offset) + ", packed " + std::to_string(layout.packed);
        if (layout.form == ResourceForm::Picture) {
            want.push_back(line + ", decoded " + std::to_string(layout.decoded));
            continue;
        }
        want.push_back(line + ", DeltaFrameCount " + std::to_string(layout.deltaFrameCount));
        // The table index doubles as the Resource value, so the table and the enumeration must
        // keep the same order. Record 0 is the key frame, and delta frames count from 1.
        const auto records = animationFrames(Resource(i));
        for (size_t k = 0; k < records.size(); ++k)
            want.push_back("  " + (k == 0 ? std::string("key frame") : "delta frame " + std::to_string(k)) +
                           ": offset " + std::to_string(recordOffset(Resource(i), k)) + ", L " +
                           std::to_string(records[k].length) + ", decoded " + std::to_string(layout.decoded) +
                           ", hold " + std::to_string(records[k].hold));
    }
    want.push_back("end of pack: " + std::to_string(PackSize));
    EXPECT_EQ(textLines(r.out), want);
}

TEST(PackTool, InfoFindsThePackAtTheEndOfAProgram) {
    ScratchDirectory dir;
    const std::string program = dir / "program";
    // The filler in front moves every byte of the pack by 12345. Equal output therefore means that
    // the tool finds where the pack begins and prints offsets from there, not from the start of
    // the file.
    writeBytes(program, std::string(12345, '\x7F') + readFile(Pack));
    const Outcome appended = launch({Tool, "info", program});
    const Outcome plain = launch({Tool, "info", Pack});
    EXPECT_EQ(appended.exitCode, 0) << appended.err;
    EXPECT_EQ(appended.out, plain.out);
}

TEST(PackTool, BuildReportsTheDetailEachResourceGaveUp) {
    ScratchDirectory dir;
    const Outcome r = launch({Tool, "build", dir / "again.pak"}, 120);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> report = textLines(r.out);
    // These names are in pack order, because the report is matched line by line. The pattern's
    // open end lets a line say more after the count.
    const char* names[9] = {"OpeningPicture", "ScrollPicture",  "FirstAnimation", "WidePicture",   "SecondAnimation",
                            "VersePicture_1", "VersePicture_2", "VersePicture_3", "VersePicture_4"};
    ASSERT_EQ(report.size(), 9u) << r.out;
    for (int i = 0; i < 9; ++i)
        EXPECT_THAT(report[size_t(i)], ::testing::MatchesRegex(std::string(names[i]) + ": [0-9]+ pixels changed.*"));
    EXPECT_EQ(readFile(dir / "again.pak"), readFile(Pack)) << "every build gives the same pack";
}

TEST(PackTool, ExtractedPicturesBuildTheSamePackAgain) {
    ScratchDirectory dir;
    const Outcome extract = launch({Tool, "extract", Pack, dir / "art"});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    // The iterator does not descend into subdirectories, so this counts the direct entries of art;
    // a missing picture and a stray extra file both fail here.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path / "art"), {}), 61);
    const Outcome build = launch({Tool, "build", dir / "again.pak", "--from", dir / "art"}, 120);
    ASSERT_EQ(build.exitCode, 0) << build.err;
    // The extracted pictures already show what the pack holds after any detail was given up, so
    // encoding them again has nothing left to lose. A count above zero would mean that extraction
    // or reading altered a pixel.
    for (const std::string& line : textLines(build.out)) EXPECT_THAT(line, ::testing::EndsWith(": 0 pixels changed"));
    // Comparing inside EXPECT_TRUE keeps a failure from printing both packs, 290824 bytes each, as
    // EXPECT_EQ would.
    EXPECT_TRUE(readFile(dir / "again.pak") == readFile(Pack)) << "the round trip changed the pack";
}

TEST(PackTool, ColourPicturesTakeTheNearestPaletteEntry) {
    ScratchDirectory dir;
    const auto widen = platform::dacComponentTo8Bit;
    // Palette is a flat table of three components per entry, so 600 to 602 are entry 200 and 330
    // to 332 are entry 110. The last colour is entry 110 with its green raised by one, which
    // matches no component exactly but should still land on that entry.
    const uint8_t colours[4][3] = {{0, 0, 0},
                                   {widen(Palette[600]), widen(Palette[601]), widen(Palette[602])},
                                   {255, 255, 255},
                                   {widen(Palette[330]), uint8_t(widen(Palette[331]) + 1), widen(Palette[332])}};
    std::string error;
    ASSERT_TRUE(exports::writeRgbPng(dir / "rgb.png", &colours[0][0], 4, 1, error)) << error;
    const std::vector<uint8_t> got = pack::readPalettePng(dir / "rgb.png", 4, 1).indices;
    EXPECT_EQ(got[0], 0) << "black is the first black entry";
    // The components are compared and not the index, so another entry of the same colour would
    // also pass.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Palette[got[1] * 3 + c], Palette[600 + c]) << "an exact colour";
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Palette[got[3] * 3 + c], Palette[330 + c]) << "a colour one step off";
    EXPECT_GE(got[2], 140) << "white is one of the light tints";
}

TEST(PackTool, HelpAndVersionGoToStandardOutput) {
    const Outcome help = launch({Tool, "--help"}), version = launch({Tool, "-V"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: zarno2-pack build OUT", 0), 0u) << help.out;
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "zarno2-pack " ZARNO_VERSION "\n");
}

// One run of the tool that has to fail. The name becomes part of the test's name, so it must be
// unique and made of letters, digits and underscores; the message needs to be only a part of the
// line on standard error.
struct BadInput {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the scratch directory
    int exitCode;
    const char* message;
};

// GoogleTest finds this overload by argument type and prints the case's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class PackToolBadInput : public ::testing::TestWithParam<BadInput> {};

// Every case gets the full set of awkward files, whichever of them it names. That lets the checks
// at the end ask after each run whether the FIFOs, the link and the directory are still what they
// were.
TEST_P(PackToolBadInput, OneLineOnStandardErrorAndACleanExit) {
    ScratchDirectory dir;
    writeBytes(dir / "short.pak", std::string(100, '\0'));
    std::string damaged = readFile(Pack);
    // The first byte of an animation is its DeltaFrameCount. The copy keeps its full size, so the
    // tool gets past the length check and stops at this count.
    damaged[PackLayout[FirstAnimation].offset] = 17;
    writeBytes(dir / "damaged.pak", damaged);
    std::filesystem::create_directories(dir.path / "art");
    const std::vector<uint8_t> small(50 * 50, 0);
    std::string error;
    ASSERT_TRUE(exports::writeIndexedPng(dir / "art/OpeningPicture.png", small.data(), 50, 50, Palette, error))
        << error;
    // Opening a FIFO for reading blocks until a writer comes, and none does here. A tool that
    // opened it without looking at its type first would hang, which the time limit below turns
    // into a failure.
    mkfifo((dir / "fifo.pak").c_str(), 0644);
    std::filesystem::create_directories(dir.path / "fifo-art");
    mkfifo((dir / "fifo-art/OpeningPicture.png").c_str(), 0644);
    // The target is relative and resolves from the link's own directory, so the link leads to the
    // FIFO made above.
    std::filesystem::create_symlink("fifo.pak", dir.path / "link.pak");
    std::filesystem::create_directories(dir.path / "taken.pak");

    Launch run;
    run.args = {Tool};
    for (std::string a : GetParam().args) {
        // Only a leading @ is replaced: @nowhere/new.pak becomes nowhere/new.pak under the scratch
        // directory, while words such as build and --from pass through unchanged.
        if (a.rfind('@', 0) == 0) a = (dir.path / a.substr(1)).string();
        run.args.push_back(a);
    }
    run.boundSeconds = 10;
    const Outcome r = launch(run);
    ASSERT_FALSE(r.hung) << "still running after 10 s";
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err;
    const std::vector<std::string> err = textLines(r.err);
    ASSERT_EQ(err.size(), 1u) << r.err;
    EXPECT_THAT(err[0], ::testing::HasSubstr(GetParam().message));
    // symlink_status looks at the name itself and does not follow links, so a link swapped for a
    // regular file would show, as would a FIFO replaced by a finished pack.
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(dir.path / "fifo.pak"))) << "replaced";
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(dir.path / "fifo-art/OpeningPicture.png")));
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(dir.path / "link.pak"))) << "replaced";
    EXPECT_TRUE(std::filesystem::is_directory(dir.path / "taken.pak"));
}

// A damaged pack ends info with 1 but extract with 2, so the exit code belongs to the command as
// well as to the fault. For the link to a FIFO, the message names the target and not the link.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackToolBadInput,
    ::testing::Values(
        BadInput{"MissingFile", {"info", "@nothing.pak"}, 2, "cannot open"},
        BadInput{"ShortFile", {"info", "@short.pak"}, 2, "has 100 bytes, fewer than a pack's 290824"},
        BadInput{"ShortFileToExtract", {"extract", "@short.pak", "@out"}, 2, "fewer than a pack's"},
        BadInput{"DamagedPack", {"info", "@damaged.pak"}, 1, "resource 3 (FirstAnimation) has DeltaFrameCount 17"},
        BadInput{"DamagedPackToExtract", {"extract", "@damaged.pak", "@out"}, 2, "DeltaFrameCount 17"},
        BadInput{"PictureOfTheWrongSize", {"build", "@out.pak", "--from", "@art"}, 2, "is 50 x 50, expected 160 x 100"},
        BadInput{"MissingPicture", {"build", "@out.pak", "--from", "@nothing"}, 2, "is not a directory"},
        BadInput{"PackThatIsAFifo", {"info", "@fifo.pak"}, 2, "fifo.pak: not a regular file"},
        BadInput{"PackThatIsAFifoToExtract", {"extract", "@fifo.pak", "@out"}, 2, "fifo.pak: not a regular file"},
        BadInput{"PackThatIsADirectory", {"info", "@art"}, 2, "art: is a directory"},
        BadInput{"PictureThatIsAFifo",
                 {"build", "@out.pak", "--from", "@fifo-art"},
                 2,
                 "OpeningPicture.png: not a regular file"},
        BadInput{"BuildOverAFifo", {"build", "@fifo.pak"}, 2, "fifo.pak: not a regular file"},
        BadInput{"BuildOverALinkToAFifo", {"build", "@link.pak"}, 2, "fifo.pak: not a regular file"},
        BadInput{"BuildOverADirectory", {"build", "@taken.pak"}, 2, "taken.pak: is a directory"},
        BadInput{"BuildIntoAMissingDirectory", {"build", "@nowhere/new.pak"}, 2, "nowhere: No such file or directory"},
        BadInput{"ExtractOverAPictureThatIsAFifo",
                 {"extract", ZARNO_BUILD_DIR "/zarno2.pak", "@fifo-art"},
                 2,
                 "OpeningPicture.png: not a regular file"},
        BadInput{"ExtractUnderAPlainFile",
                 {"extract", ZARNO_BUILD_DIR "/zarno2.pak", "@short.pak/art"},
                 2,
                 "Not a directory"},
        BadInput{"Usage", {"pack"}, 2, "usage: zarno2-pack"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarno::test
