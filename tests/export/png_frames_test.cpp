/*
 * Presents synthetic frames to the frames sink, closes it, then reads the PNG files back and
 * compares them with expectations built separately. Without a size, the files must be 320x200
 * palette pictures that hold the presented indices unchanged. With a size, they must equal what a
 * fresh picture pipeline draws from the same pixels and palette. The files are read only after
 * closeSinks has reported success.
 */
#include "export/exports.h"
#include "export/png_writer.h"
#include "export/scratch.h"
#include "platform/dac.h"
#include "support/png_read.h"
#include "view/picture.h"

#include <gtest/gtest.h>

#include <png.h>

#include <tuple>

namespace zarno::exports {
namespace {

using test::ScratchDirectory;

TEST(PngFrames, EveryFrameRoundTripsAsAnIndexedPicture) {
    ScratchDirectory dir;
    // Nothing in the test makes either level of this path, so opening the sink has to create both.
    std::string framesDir = dir / "new/frames";
    std::string error;
    ASSERT_TRUE(openSinks(test::only(test::Sink::Frames, framesDir), error)) << error;
    auto dac = test::rampDac();
    std::vector<std::vector<uint8_t>> frames = {test::patternFrame(0), test::patternFrame(3)};
    for (size_t i = 0; i < frames.size(); ++i) framePresented(frames[i].data(), dac.data(), 0, uint32_t(i + 1), 0);
    ASSERT_TRUE(closeSinks(error)) << error;

    // The ramp palette has 6-bit components and a PNG palette has 8-bit ones, so the expected
    // colours are widened first.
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
        // A 320x200 picture shown at 4:3 has pixels (4/3) / (320/200) = 5/6 as wide as tall. pHYs
        // counts pixels per unit of length, so that becomes 6 across to 5 down, and unit 0 gives a
        // ratio without a real size.
        EXPECT_EQ(std::tuple(png.pixelsAcross, png.pixelsDown, png.unit), std::tuple(6u, 5u, 0)) << "VGA pixels, 5:6";
    }
    EXPECT_FALSE(std::filesystem::exists(framesDir + "/00003.png"));
}

// With a size, every frame is the picture pipeline's at that size and in the chosen look: the
// video's frame, as red, green and blue.
TEST(PngFrames, AtASizeEveryFrameIsThePipelinesPicture) {
    ScratchDirectory dir;
    const std::string framesDir = dir / "frames";
    SinkOptions options = test::only(test::Sink::Frames, framesDir);
    options.framesSize = {1600, 1200};
    options.picture.look = view::Look::Soft;
    std::string error;
    ASSERT_TRUE(openSinks(options, error)) << error;
    const auto dac = test::rampDac();
    const std::vector<uint8_t> frame = test::patternFrame(5);
    framePresented(frame.data(), dac.data(), 0, 1, 0);
    ASSERT_TRUE(closeSinks(error)) << error;

    std::vector<uint8_t> rgb(3 * 64000);
    platform::indexedToRgb(frame.data(), 64000, dac.data(), rgb.data());
    std::vector<uint32_t> picture(64000), drawn(1600 * 1200);
    // The pipeline takes one 32-bit word per pixel, with red in bits 16 to 23, green in 8 to 15
    // and blue in 0 to 7.
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    view::PicturePipeline pipeline;
    pipeline.draw(picture.data(), view::Look::Soft, drawn.data(), 1600, 1200, 1600);
    std::vector<uint8_t> expected(drawn.size() * 3);
    view::toRgb(drawn.data(), drawn.size(), expected.data());

    const test::ReadPng png = test::readPng(framesDir + "/00001.png");
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 1600);
    EXPECT_EQ(png.height, 1200);
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_TRUE(png.pixels == expected);
    EXPECT_EQ(png.unit, -1) << "square pixels: no pHYs";
}

}  // namespace
}  // namespace zarno::exports
