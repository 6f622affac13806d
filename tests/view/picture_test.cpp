// The picture at any size: even sharp pixels, plain copies at whole scales, every look keeping
// the picture's light, the looks by name, and the frame around the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "view/picture.h"

namespace zarno::view {
namespace {

// Draws 320 by 200 test pictures through the pipeline and checks the pixels that come out. The
// sharp look is measured first by its coverage weights, then by the light in drawn pictures, and
// it serves as the yardstick for the other looks. The remaining tests cover look names, frame
// sizes, byte order and the black border. Pixels are 0xRRGGBB words with a zero top byte.
struct Size {
    int width, height;
};

// A new pipeline for each call keeps one size or look from affecting the next. The last argument
// is the row length in pixels, here without a gap between rows.
std::vector<uint32_t> drawn(const std::vector<uint32_t>& picture, Look look, Size size) {
    std::vector<uint32_t> out(size_t(size.width) * size_t(size.height));
    PicturePipeline pipeline;
    pipeline.draw(picture.data(), look, out.data(), size.width, size.height, size.width);
    return out;
}

// Every source pixel covers screen / source pixels, within a rounding; the pixels it covers
// whole number the same for all of them, or one fewer.
TEST(SharpPixels, EverySourcePixelCoversTheSameShareOfTheScreen) {
    for (const int source : {200, 320})
        for (const int screen :
             {200, 320, 400, 480, 600, 720, 743, 800, 960, 997, 1080, 1200, 1440, 1600, 2160, 2880}) {
            if (screen < source) continue;
            std::vector<double> share(size_t(source), 0.0);
            std::vector<int> whole(size_t(source), 0);
            // Each entry stands for one screen pixel: the first source pixel it touches and the
            // weights, in 256ths, of that one and those after it.
            for (const Cover& c : coverage(source, screen)) {
                int sum = 0;
                for (size_t i = 0; i < c.weights.size(); ++i) {
                    share[size_t(c.first) + i] += c.weights[i] / 256.0;
                    sum += c.weights[i];
                }
                // An exact sum keeps flat areas at their own value; 255 would darken them and 257
                // could overflow a byte.
                ASSERT_EQ(sum, 256) << source << " to " << screen;
                if (c.weights.size() == 1) ++whole[size_t(c.first)];
            }
            const double expected = double(screen) / source;
            for (double s : share) ASSERT_NEAR(s, expected, 0.02) << source << " to " << screen;
            const auto [fewest, most] = std::minmax_element(whole.begin(), whole.end());
            // From 200 to 720 each source pixel covers 3.6 screen pixels. The first spans 0 to 3.6
            // and has three whole ones, the third spans 7.2 to 10.8 and has only 8 and 9.
            EXPECT_LE(*most - *fewest, 1) << source << " to " << screen;
            if (screen % source == 0) {
                EXPECT_EQ(*fewest, screen / source) << "a whole scale copies";
            }
        }
}

// Drawn: columns and lines in turn red and green, so that each one's light is its own colour's.
// Each gets its share of the screen in light, its edges mixed, none dropped.
TEST(SharpPixels, EveryColumnAndLineGetsItsLight) {
    std::vector<uint32_t> columns(320 * 200), lines(320 * 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            columns[size_t(y * 320 + x)] = x % 2 ? 0x00FF00 : 0xFF0000;
            lines[size_t(y * 320 + x)] = y % 2 ? 0x00FF00 : 0xFF0000;
        }
    for (const Size size : {Size{960, 720}, Size{1440, 1080}, Size{997, 743}, Size{1600, 1200}, Size{2880, 2160}}) {
        const std::vector<uint32_t> across = drawn(columns, Look::Sharp, size);
        const std::vector<uint32_t> down = drawn(lines, Look::Sharp, size);
        // The bytes are added as they are, without undoing gamma, so a pixel mixed half and half
        // gives half to each colour.
        const auto lightOf = [](uint32_t pixel, bool red) {
            return double(red ? pixel >> 16 & 255 : pixel >> 8 & 255) / 255;
        };
        // A column's light lies between the middles of its neighbours.
        const double scaleX = size.width / 320.0, scaleY = size.height / 200.0;
        // The outermost columns are left out because their window would reach beyond the row.
        for (int i = 1; i < 319; ++i) {
            double light = 0;
            // At width 960, column 10 owns pixels 30 to 32 and the sum runs from 28 to 33. The
            // neighbours in that window have the other colour, and the next columns of the same
            // colour, 8 and 12, stay outside it.
            for (int x = int((i - 0.5) * scaleX); x < int((i + 1.5) * scaleX); ++x)
                light += lightOf(across[size_t(size.width * (size.height / 2) + x)], i % 2 == 0);
            ASSERT_NEAR(light, scaleX, 0.05) << size.width << "x" << size.height << " column " << i;
        }
        for (int j = 1; j < 199; ++j) {
            double light = 0;
            // The same window down one screen column; at height 720 each picture line should
            // collect 3.6.
            for (int y = int((j - 0.5) * scaleY); y < int((j + 1.5) * scaleY); ++y)
                light += lightOf(down[size_t(size.width * y + size.width / 2)], j % 2 == 0);
            ASSERT_NEAR(light, scaleY, 0.05) << size.width << "x" << size.height << " line " << j;
        }
    }
}

TEST(SharpPixels, AWholeScaleIsPlainCopiesAndSmallScreensStillGetThePicture) {
    std::vector<uint32_t> picture(320 * 200);
    // The multiplication gives neighbouring pixels very different colours, so a copy taken from
    // one pixel aside does not pass. The mask clears the top byte, as in the output.
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    // The last two sizes scale the axes differently: 5 by 6 and 4 by 6.
    for (const Size size : {Size{320, 200}, Size{640, 400}, Size{960, 600}, Size{1600, 1200}, Size{1280, 1200}}) {
        const std::vector<uint32_t> out = drawn(picture, Look::Sharp, size);
        const int sx = size.width / 320, sy = size.height / 200;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                ASSERT_EQ(out[size_t(y * size.width + x)], picture[size_t(y / sy * 320 + x / sx)])
                    << size.width << "x" << size.height << " at " << x << "," << y;
    }
    // Smaller than the picture: each screen pixel the mean of those it covers.
    std::vector<uint32_t> white(320 * 200, 0xFFFFFF);
    // White must stay exactly white, even at 1 by 1, where all 64,000 pixels fall into one; lost
    // rounding would show as 0xFE.
    for (const Size size : {Size{100, 70}, Size{1, 1}, Size{319, 199}})
        for (uint32_t p : drawn(white, Look::Sharp, size)) ASSERT_EQ(p, 0xFFFFFFu) << size.width << "x" << size.height;
}

// The sRGB curve turned back into light. Bytes are not proportional to light: 128 gives about
// 0.22, not 0.5, so averaging bytes would misjudge dark scan lines.
double linear(uint32_t value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights are those of Rec. 709 and add up to 1, so a white picture gives 1. The list must not
// be empty, as the sum is divided by its size.
double meanLuminance(const std::vector<uint32_t>& pixels) {
    double sum = 0;
    for (uint32_t p : pixels)
        sum += 0.2126 * linear(p >> 16 & 255) + 0.7152 * linear(p >> 8 & 255) + 0.0722 * linear(p & 255);
    return sum / double(pixels.size());
}

// Scan lines darken a picture unless the beams make up for the gaps: every look keeps at least
// nine tenths of the sharp picture's light, on flat fields and on detail.
TEST(Looks, KeepThePicturesLight) {
    std::vector<std::vector<uint32_t>> pictures;
    for (const uint32_t field : {0xFFFFFFu, 0x808080u, 0x202020u, 0xC04020u}) pictures.emplace_back(320 * 200, field);
    std::vector<uint32_t> detail(320 * 200);
    // Cells of 3 by 2 pixels alternate between near black and a colour whose red grows to the
    // right and green downwards.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            detail[size_t(y * 320 + x)] =
                (x / 3 + y / 2) % 2 ? uint32_t(x * 255 / 319) << 16 | uint32_t(y) << 8 | 0x60 : 0x101010;
    pictures.push_back(detail);
    // All heights are at least 600; below that the looks would fall back to sharp and the
    // comparison would prove nothing.
    for (const Size size : {Size{800, 600}, Size{1440, 1080}, Size{2880, 2160}})
        for (size_t p = 0; p < pictures.size(); ++p) {
            const double sharp = meanLuminance(drawn(pictures[p], Look::Sharp, size));
            for (const Look look : {Look::Vga, Look::Soft, Look::Grille})
                EXPECT_GE(meanLuminance(drawn(pictures[p], look, size)), 0.9 * sharp)
                    << lookName(look) << " at " << size.width << "x" << size.height << ", picture " << p;
        }
}

TEST(Looks, AreFoundByNameAndNeedThreeScreenLinesPerPictureLine) {
    for (const Look look : {Look::Sharp, Look::Vga, Look::Soft, Look::Grille})
        EXPECT_EQ(findLook(lookName(look)), look);
    EXPECT_EQ(findLook("VGA"), std::nullopt);
    EXPECT_EQ(findLook(""), std::nullopt);
    EXPECT_EQ(lookNames(), "sharp, vga, soft or grille");
    // 600 screen lines are exactly three for each of the 200 picture lines; 599 falls short and
    // gives the sharp look.
    EXPECT_EQ(lookAt(Look::Soft, 599), Look::Sharp);
    EXPECT_EQ(lookAt(Look::Soft, 600), Look::Soft);
    // Below that the CRT looks draw what the sharp look draws.
    std::vector<uint32_t> picture(320 * 200);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint32_t(i * 40503u) & 0xFFFFFF;
    EXPECT_EQ(drawn(picture, Look::Vga, {799, 599}), drawn(picture, Look::Sharp, {799, 599}));
    EXPECT_NE(drawn(picture, Look::Vga, {800, 600}), drawn(picture, Look::Sharp, {800, 600}));
}

TEST(FrameSizes, AreLinesAt4To3OrEvenWidthsAndHeightsWithinLimits) {
    struct Case {
        const char* text;
        std::optional<FrameSize> size;
    };
    // A lone height gets its width at 4:3, as 1080 * 4 / 3 = 1440. "720" is refused although 960
    // would be even, so not every height may stand alone. Both limits are inclusive: 320x200 and
    // 7680x4320 pass, two pixels beyond either fails. Leading zeros are accepted, a sign or a
    // capital X is not.
    const Case cases[] = {
        {"1080", FrameSize{1440, 1080}},
        {"1200", FrameSize{1600, 1200}},
        {"1440", FrameSize{1920, 1440}},
        {"2160", FrameSize{2880, 2160}},
        {"1920x1080", FrameSize{1920, 1080}},
        {"320x200", FrameSize{320, 200}},
        {"7680x4320", FrameSize{7680, 4320}},
        {"0640x0480", FrameSize{640, 480}},
        {"720", std::nullopt},
        {"318x200", std::nullopt},
        {"320x198", std::nullopt},
        {"7682x4320", std::nullopt},
        {"1921x1080", std::nullopt},
        {"1920x1081", std::nullopt},
        {"1920X1080", std::nullopt},
        {"x1080", std::nullopt},
        {"1920x", std::nullopt},
        {"", std::nullopt},
        {"19200x1080", std::nullopt},
        {"+640x480", std::nullopt},
        {"640x480x2", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseFrameSize(c.text), c.size) << '"' << c.text << '"';
}

TEST(PictureBytes, AreRedGreenBlueAndOpaqueAlsoInPlace) {
    const std::vector<uint32_t> pixels = {0x102030, 0xFF0080, 0x000000, 0xFFFFFF};
    std::vector<uint8_t> rgb(12);
    toRgb(pixels.data(), pixels.size(), rgb.data());
    EXPECT_EQ(rgb, (std::vector<uint8_t>{0x10, 0x20, 0x30, 0xFF, 0, 0x80, 0, 0, 0, 0xFF, 0xFF, 0xFF}));
    std::vector<uint32_t> inPlace = pixels;
    // Source and target are the same memory, four bytes for each pixel, so a pixel must be read
    // whole before its bytes are written.
    toRgba(inPlace.data(), inPlace.size(), reinterpret_cast<uint8_t*>(inPlace.data()));
    std::vector<uint8_t> rgba(16);
    // Compared as bytes in memory order, since the value of the words would depend on the
    // machine's byte order.
    std::memcpy(rgba.data(), inPlace.data(), rgba.size());
    EXPECT_EQ(rgba, (std::vector<uint8_t>{0x10, 0x20, 0x30, 255, 0xFF, 0, 0x80, 255, 0, 0, 0, 255, 0xFF, 0xFF, 0xFF, 255}));
}

// The frame: black around the picture's rectangle, the picture inside it as drawn alone.
TEST(PictureFrame, IsThePictureAtItsRectangleInBlack) {
    std::vector<uint32_t> picture(320 * 200, 0x336699);
    for (const Size size : {Size{1920, 1080}, Size{1440, 1080}, Size{1000, 1000}}) {
        PicturePipeline pipeline;
        // The filler is not black, so a border pixel that is never written fails the comparison.
        std::vector<uint32_t> frame(size_t(size.width) * size_t(size.height), 0xDEADBEEF);
        pipeline.drawFrame(picture.data(), Look::Vga, Scale::Fit, Aspect::Crt, frame.data(), size.width, size.height);
        const Rect r = pictureRect(size.width, size.height, Scale::Fit, Aspect::Crt);
        const std::vector<uint32_t> alone = drawn(picture, Look::Vga, {r.w, r.h});
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                // `alone` has rows of r.w pixels, the frame rows of the full width. At 1920 by
                // 1080 the picture starts at x = 240, so frame pixel (240, 0) is compared with the
                // first pixel of `alone`.
                const uint32_t expected = inside ? alone[size_t((y - r.y) * r.w + (x - r.x))] : 0;
                ASSERT_EQ(frame[size_t(y * size.width + x)], expected) << size.width << "x" << size.height;
            }
    }
}

}  // namespace
}  // namespace zarno::view
