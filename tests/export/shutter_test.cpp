// Screenshots: named by frame, the exact indexed picture, written whole, failures told.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <tuple>

#include "export/png_writer.h"
#include "export/shutter.h"
#include "scratch.h"
#include "support/files.h"
#include "support/png_read.h"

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
    test::ScratchDirectory dir;
    std::string error;
    openShutter(dir / "new/shots");
    EXPECT_FALSE(std::filesystem::exists(dir / "new")) << "made with the first shot, not before";
    const auto dac = test::rampDac();
    const auto frame = test::patternFrame(7);
    takeShot(42, frame.data(), dac.data());
    std::vector<uint8_t> rgb(4 * 3 * 2);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 10);
    takeShownShot(42, rgb, 4, 2);
    ASSERT_TRUE(closeShutter(error)) << error;

    EXPECT_EQ(namesIn(dir / "new/shots"), (std::vector<std::string>{"zarno2-00042-shown.png", "zarno2-00042.png"}));
    ASSERT_TRUE(writeIndexedPng(dir / "expected.png", frame.data(), 320, 200, dac.data(), error, PixelShape::Vga))
        << error;
    EXPECT_EQ(test::readFile(dir / "new/shots/zarno2-00042.png"), test::readFile(dir / "expected.png"));
    // The frame's pixels are the VGA's, 5/6 as wide as tall; the picture as shown is at its shape.
    const test::ReadPng raw = test::readPng(dir / "new/shots/zarno2-00042.png");
    ASSERT_TRUE(raw.ok);
    EXPECT_EQ(raw.pixels, frame);
    EXPECT_EQ(std::tuple(raw.pixelsAcross, raw.pixelsDown, raw.unit), std::tuple(6u, 5u, 0));
    const test::ReadPng shown = test::readPng(dir / "new/shots/zarno2-00042-shown.png");
    ASSERT_TRUE(shown.ok);
    EXPECT_EQ(shown.width, 4);
    EXPECT_EQ(shown.height, 2);
    EXPECT_EQ(shown.pixels, rgb);
    EXPECT_EQ(shown.unit, -1) << "no pHYs";
    struct stat info {};
    ASSERT_EQ(stat((dir / "new/shots/zarno2-00042.png").c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IRGRP, 0u) << "an ordinary file's permissions, not a temporary file's";
}

// A shot that cannot be written is one line and the show goes on; the directory is made when a
// shot finds it missing.
TEST(Shutter, AShotThatCannotBeWrittenIsOneLineAndTheNextOneStillIs) {
    test::ScratchDirectory dir;
    openShutter(dir / "shots");
    std::ofstream(dir / "shots") << "x";  // a file where the directory should be
    const auto dac = test::rampDac();
    ::testing::internal::CaptureStderr();
    takeShot(1, test::uniformFrame(3).data(), dac.data());
    std::string error;
    EXPECT_FALSE(closeShutter(error));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "zarno2: " + error + "\n");
    EXPECT_EQ(error.rfind("cannot make the screenshot directory " + (dir / "shots") + ": ", 0), 0u) << error;

    std::filesystem::remove(dir / "shots");
    takeShot(2, test::uniformFrame(3).data(), dac.data());
    EXPECT_TRUE(closeShutter(error)) << error;
    EXPECT_EQ(namesIn(dir / "shots"), std::vector<std::string>{"zarno2-00002.png"});
}

// In the current directory a shot is named by its whole path.
TEST(Shutter, AShotInTheCurrentDirectoryIsNamedByItsPath) {
    test::ScratchDirectory dir;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    openShutter("");
    const auto dac = test::rampDac();
    ::testing::internal::CaptureStderr();
    takeShot(3, test::uniformFrame(1).data(), dac.data());
    std::string error;
    const bool written = closeShutter(error);
    const std::string said = ::testing::internal::GetCapturedStderr();
    std::filesystem::current_path(before);
    EXPECT_TRUE(written) << error;
    EXPECT_EQ(said, "zarno2: screenshot " + (dir / "zarno2-00003.png") + "\n");
}

}  // namespace
}  // namespace zarno::exports
