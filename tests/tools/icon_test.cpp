// The icon: the show's eye, cut around its iris and resampled by area.
#include <gtest/gtest.h>

#include <numeric>

#include "art/icon/icon.h"

namespace zarno::art {
namespace {

struct Resample {
    const char* what;
    int width, height;
    std::vector<uint8_t> grey;  // one value per pixel, given to all three components
    int outWidth, outHeight;
    std::vector<uint8_t> expected;
};

void PrintTo(const Resample& c, std::ostream* os) { *os << c.what; }

class AreaResample : public ::testing::TestWithParam<Resample> {};

TEST_P(AreaResample, GivesTheMeanOfTheAreaEachPixelCovers) {
    const Resample& c = GetParam();
    std::vector<uint8_t> rgb;
    for (uint8_t v : c.grey) rgb.insert(rgb.end(), {v, uint8_t(v / 2), uint8_t(255 - v)});
    const std::vector<uint8_t> out = resampleRgb(rgb, c.width, c.height, c.outWidth, c.outHeight);
    ASSERT_EQ(out.size(), c.expected.size() * 3);
    for (size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ(out[3 * i], c.expected[i]) << "pixel " << i;
        // The components are resampled apart: the second and third follow from the first.
        EXPECT_NEAR(out[3 * i + 2], 255 - c.expected[i], 1) << "pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AreaResample,
    ::testing::Values(Resample{"same size", 2, 1, {10, 200}, 2, 1, {10, 200}},
                      Resample{"a checker to one pixel", 2, 2, {0, 200, 200, 0}, 1, 1, {100}},
                      Resample{"three to two: thirds shared", 3, 1, {0, 90, 180}, 2, 1, {30, 150}},
                      Resample{"rows and columns apart", 2, 2, {0, 0, 100, 100}, 1, 2, {0, 100}},
                      Resample{"one to three: the same colour", 1, 1, {77}, 3, 3, {77, 77, 77, 77, 77, 77, 77, 77, 77}},
                      Resample{"two to three: the middle shared", 2, 1, {0, 90}, 3, 1, {0, 45, 90}}));

int luminance(const std::vector<uint8_t>& rgb, int size, int x, int y) {
    const size_t at = (size_t(y) * size + x) * 3;
    return rgb[at] + rgb[at + 1] + rgb[at + 2];
}

// The pupil at the centre, darker than the iris and the white around it, at every size.
TEST(Icon, IsTheEyeWithItsPupilAtTheCentre) {
    for (int size : {16, 48, 256}) {
        const std::vector<uint8_t> icon = iconPixels(size);
        ASSERT_EQ(icon.size(), size_t(size) * size * 3);
        const int centre = luminance(icon, size, size / 2, size / 2);
        double mean = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) mean += luminance(icon, size, x, y);
        mean /= double(size) * size;
        EXPECT_LT(centre, mean / 3) << size;
        EXPECT_GT(luminance(icon, size, size / 2 - size * 2 / 5, size / 2), mean)
            << size << ": the white beside the iris";
    }
}

}  // namespace
}  // namespace zarno::art
