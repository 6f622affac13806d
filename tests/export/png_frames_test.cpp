#include "export/exports.h"
#include "export/png_writer.h"
#include "export/scratch.h"
#include "platform/dac.h"
#include "support/png_read.h"

#include <gtest/gtest.h>

#include <png.h>

namespace zarno::exports {
namespace {

using test::ScratchDirectory;

TEST(PngFrames, EveryFrameRoundTripsAsAnIndexedPicture) {
    ScratchDirectory dir;
    std::string framesDir = dir / "new/frames";
    std::string error;
    ASSERT_TRUE(openSinks(test::only(test::Sink::Frames, framesDir), error)) << error;
    auto dac = test::rampDac();
    std::vector<std::vector<uint8_t>> frames = {test::patternFrame(0), test::patternFrame(3)};
    for (size_t i = 0; i < frames.size(); ++i) framePresented(frames[i].data(), dac.data(), 0, uint32_t(i + 1), 0);
    ASSERT_TRUE(closeSinks(error)) << error;

    std::array<uint8_t, 768> palette = platform::dacTo8Bit(dac.data());
    for (int i = 0; i < 2; ++i) {
        std::string name = framesDir + (i == 0 ? "/00001.png" : "/00002.png");
        test::ReadPng png = test::readPng(name);
        ASSERT_TRUE(png.ok) << name;
        EXPECT_EQ(png.width, 320);
        EXPECT_EQ(png.height, 200);
        EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(png.bitDepth, 8);
        EXPECT_EQ(png.palette, std::vector<uint8_t>(palette.begin(), palette.end()));
        EXPECT_EQ(png.pixels, frames[i]);
    }
    EXPECT_FALSE(std::filesystem::exists(framesDir + "/00003.png"));
}

}  // namespace
}  // namespace zarno::exports
