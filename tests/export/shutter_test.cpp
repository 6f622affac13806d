// Screenshots: named by frame, the exact indexed picture, written whole, failures told.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "export/png_writer.h"
#include "export/shutter.h"
#include "scratch.h"
#include "support/png_read.h"
#include "support/process.h"

namespace zarno::exports {
namespace {

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Shutter, WritesTheFrameAndThePictureAsShownWhole) {
    test::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(openShutter(dir / "new/shots", error)) << error;
    const auto dac = test::rampDac();
    const auto frame = test::patternFrame(7);
    takeShot(42, frame.data(), dac.data());
    std::vector<uint8_t> rgb(4 * 3 * 2);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 10);
    takeShownShot(42, rgb, 4, 2);
    ASSERT_TRUE(closeShutter(error)) << error;

    EXPECT_EQ(namesIn(dir / "new/shots"), (std::vector<std::string>{"zarno2-00042-shown.png", "zarno2-00042.png"}));
    ASSERT_TRUE(writeIndexedPng(dir / "expected.png", frame.data(), 320, 200, dac.data(), error)) << error;
    EXPECT_EQ(test::readFile(dir / "new/shots/zarno2-00042.png"), test::readFile(dir / "expected.png"));
    const test::ReadPng shown = test::readPng(dir / "new/shots/zarno2-00042-shown.png");
    ASSERT_TRUE(shown.ok);
    EXPECT_EQ(shown.width, 4);
    EXPECT_EQ(shown.height, 2);
    EXPECT_EQ(shown.pixels, rgb);
    struct stat info {};
    ASSERT_EQ(stat((dir / "new/shots/zarno2-00042.png").c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IRGRP, 0u) << "an ordinary file's permissions, not a temporary file's";
}

TEST(Shutter, AShotThatCannotBeWrittenIsToldAndTheNextOneStillIs) {
    test::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(openShutter(dir / "shots", error)) << error;
    std::filesystem::remove(dir / "shots");  // the directory goes away under the show
    const auto dac = test::rampDac();
    takeShot(1, test::uniformFrame(3).data(), dac.data());
    EXPECT_FALSE(closeShutter(error));
    EXPECT_NE(error.find("cannot write " + (dir / "shots/zarno2-00001.png")), std::string::npos) << error;

    std::filesystem::create_directory(dir / "shots");
    takeShot(2, test::uniformFrame(3).data(), dac.data());
    EXPECT_TRUE(closeShutter(error)) << error;
    EXPECT_EQ(namesIn(dir / "shots"), std::vector<std::string>{"zarno2-00002.png"});
}

TEST(Shutter, AFileWhereTheDirectoryShouldBeIsOneLine) {
    test::ScratchDir dir;
    std::ofstream(dir / "taken") << "x";
    std::string error;
    EXPECT_FALSE(openShutter(dir / "taken", error));
    EXPECT_NE(error.find("cannot make the screenshot directory"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace zarno::exports
