#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "display/palette.h"
#include "pack/png_io.h"
#include "support/process.h"
#include "support/spawn.h"

namespace zarno::test {
namespace {

const std::string Tool = ZARNO_BUILD_DIR "/zarno2-pack";
const std::string Pack = ZARNO_BUILD_DIR "/zarno2.pak";

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

struct Scratch {
    std::filesystem::path path;
    explicit Scratch(const std::string& name) : path(tempPath(name)) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(PackTool, InfoOnTheBuiltPackFollowsTheLayoutTables) {
    const ProcessResult r = runProcess({Tool, "info", Pack});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> got = lines(r.out);

    std::vector<std::string> want = {
        "resource 1 OpeningPicture: offset 0, packed 9257, decoded 15968",
        "resource 2 ScrollPicture: offset 9257, packed 24735, decoded 31996",
        "resource 3 FirstAnimation: offset 33992, packed 61749, DeltaFrameCount 16",
    };
    const int firstOffsets[17] = {33993, 41904, 45718, 49443, 52932, 56495, 58536, 63519, 68449,
                                  73844, 79439, 81783, 84663, 87568, 90380, 92704, 94495};
    const int firstLengths[17] = {7907, 3810, 3721, 3485, 3559, 2037, 4979, 4926, 5391,
                                  5591, 2340, 2876, 2901, 2808, 2320, 1787, 1242};
    for (int k = 0; k < 17; ++k)
        want.push_back("  " + (k == 0 ? std::string("key frame") : "delta frame " + std::to_string(k)) +
                       ": offset " + std::to_string(firstOffsets[k]) + ", L " + std::to_string(firstLengths[k]) +
                       ", decoded 15947, hold " +
                       (k == 0 ? "400" : k == 4 ? "150" : "15"));
    want.push_back("resource 4 WidePicture: offset 95741, packed 28442, decoded 61926");
    want.push_back("resource 5 SecondAnimation: offset 124183, packed 125970, DeltaFrameCount 36");
    ASSERT_EQ(got.size(), want.size() + 37 + 5);
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]);

    // The second animation's records: a few are fixed, the rest must fit between them.
    const std::map<int, std::pair<int, int>> fixed = {
        {0, {124184, 765}}, {1, {124953, 922}}, {26, {180008, 4433}}, {30, {192470, 8062}}, {36, {242198, 7951}}};
    for (int k = 0; k <= 36; ++k) {
        const std::string& line = got[want.size() + size_t(k)];
        const std::string label = k == 0 ? "key frame" : "delta frame " + std::to_string(k);
        ASSERT_EQ(line.rfind("  " + label + ": ", 0), 0u) << line;
        int offset = 0, length = 0, decoded = 0, hold = 0;
        ASSERT_EQ(std::sscanf(line.c_str() + label.size() + 4, "offset %d, L %d, decoded %d, hold %d", &offset,
                              &length, &decoded, &hold),
                  4)
            << line;
        if (fixed.count(k)) {
            EXPECT_EQ(offset, fixed.at(k).first) << line;
            EXPECT_EQ(length, fixed.at(k).second) << line;
        } else {
            EXPECT_GE(length, 922) << line;
            EXPECT_LE(length, 8916) << line;
        }
        EXPECT_EQ(hold, k == 26 ? 255 : 15) << line;
        if (k == 0) {
            EXPECT_EQ(decoded, 15947);
        }
    }
    const std::vector<std::string> tail = {
        "resource 6 VersePicture_1: offset 250153, packed 1957, decoded 15975",
        "resource 7 VersePicture_2: offset 252110, packed 3359, decoded 15966",
        "resource 8 VersePicture_3: offset 255469, packed 16518, decoded 15999",
        "resource 9 VersePicture_4: offset 271987, packed 18837, decoded 15999",
        "end of pack: 290824",
    };
    EXPECT_EQ(std::vector<std::string>(got.end() - 5, got.end()), tail);
}

TEST(PackTool, InfoFindsThePackAtTheEndOfAProgram) {
    Scratch dir("pack-appended");
    const std::string program = dir / "program";
    writeBytes(program, std::string(12345, '\x7F') + readFile(Pack));
    const ProcessResult appended = runProcess({Tool, "info", program});
    const ProcessResult plain = runProcess({Tool, "info", Pack});
    EXPECT_EQ(appended.exitCode, 0) << appended.err;
    EXPECT_EQ(appended.out, plain.out);
}

TEST(PackTool, BuildReportsTheDetailEachResourceGaveUp) {
    Scratch dir("pack-build");
    const ProcessResult r = runProcess({Tool, "build", dir / "again.pak"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> report = lines(r.out);
    const char* names[9] = {"OpeningPicture", "ScrollPicture", "FirstAnimation", "WidePicture", "SecondAnimation",
                            "VersePicture_1", "VersePicture_2", "VersePicture_3", "VersePicture_4"};
    ASSERT_EQ(report.size(), 9u) << r.out;
    for (int i = 0; i < 9; ++i)
        EXPECT_THAT(report[size_t(i)], ::testing::MatchesRegex(std::string(names[i]) + ": [0-9]+ pixels changed.*"));
    EXPECT_EQ(readFile(dir / "again.pak"), readFile(Pack)) << "every build gives the same pack";
}

TEST(PackTool, ExtractedPicturesBuildTheSamePackAgain) {
    Scratch dir("pack-roundtrip");
    const ProcessResult extract = runProcess({Tool, "extract", Pack, dir / "art"});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path / "art"), {}), 61);
    const ProcessResult build = runProcess({Tool, "build", dir / "again.pak", "--from", dir / "art"});
    ASSERT_EQ(build.exitCode, 0) << build.err;
    for (const std::string& line : lines(build.out)) EXPECT_THAT(line, ::testing::EndsWith(": 0 pixels changed"));
    EXPECT_TRUE(readFile(dir / "again.pak") == readFile(Pack)) << "the round trip changed the pack";
}

TEST(PackTool, ColourPicturesTakeTheNearestPaletteEntry) {
    Scratch dir("pack-rgb");
    auto widen = [](uint8_t v) { return uint8_t((v << 2) | (v >> 4)); };
    const uint8_t colours[4][3] = {{0, 0, 0}, {widen(Palette[600]), widen(Palette[601]), widen(Palette[602])},
                                   {255, 255, 255}, {widen(Palette[330]) , uint8_t(widen(Palette[331]) + 1), widen(Palette[332])}};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 4;
    image.height = 1;
    image.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&image, (dir / "rgb.png").c_str(), 0, colours, 0, nullptr));
    const std::vector<uint8_t> got = pack::readPalettePng(dir / "rgb.png", 4, 1).indices;
    EXPECT_EQ(got[0], 0) << "black is the first black entry";
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Palette[got[1] * 3 + c], Palette[600 + c]) << "an exact colour";
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Palette[got[3] * 3 + c], Palette[330 + c]) << "a colour one step off";
    EXPECT_GE(got[2], 140) << "white is one of the light tints";
}

TEST(PackTool, HelpAndVersionGoToStandardOutput) {
    const ProcessResult help = runProcess({Tool, "--help"}), version = runProcess({Tool, "-V"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: zarno2-pack build OUT", 0), 0u) << help.out;
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "zarno2-pack " ZARNO_VERSION "\n");
}

struct BadInput {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the scratch directory
    int exitCode;
    const char* message;
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class PackToolBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(PackToolBadInput, OneLineOnStandardErrorAndACleanExit) {
    Scratch dir("pack-bad");
    writeBytes(dir / "short.pak", std::string(100, '\0'));
    std::string damaged = readFile(Pack);
    damaged[33992] = 17;
    writeBytes(dir / "damaged.pak", damaged);
    std::filesystem::create_directories(dir.path / "art");
    const std::vector<uint8_t> small(50 * 50, 0);
    pack::writeIndexedPng(dir / "art/OpeningPicture.png", 50, 50, small.data());
    mkfifo((dir / "fifo.pak").c_str(), 0644);
    std::filesystem::create_directories(dir.path / "fifo-art");
    mkfifo((dir / "fifo-art/OpeningPicture.png").c_str(), 0644);

    Launch run;
    run.args = {Tool};
    for (std::string a : GetParam().args) {
        if (a.rfind('@', 0) == 0) a = (dir.path / a.substr(1)).string();
        run.args.push_back(a);
    }
    run.boundSeconds = 10;
    const Outcome r = launch(run);
    ASSERT_FALSE(r.hung) << "still running after 10 s";
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err;
    const std::vector<std::string> err = lines(r.err);
    ASSERT_EQ(err.size(), 1u) << r.err;
    EXPECT_THAT(err[0], ::testing::HasSubstr(GetParam().message));
}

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
        BadInput{"PictureThatIsAFifo", {"build", "@out.pak", "--from", "@fifo-art"}, 2,
                 "OpeningPicture.png: not a regular file"},
        BadInput{"Usage", {"pack"}, 2, "usage: zarno2-pack"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarno::test
