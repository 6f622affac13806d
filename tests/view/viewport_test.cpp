// The picture's rectangle in windows of many sizes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "view/viewport.h"

namespace zarno::view {
namespace {

// Checks where the picture is placed in a window, first against a table of exact rectangles, then
// by rules over a sweep of window sizes. The table fixes the rounding and the special cases; the
// sweep checks bounds, centring and shape, and that whole scales are as large as they can be.
struct RectCase {
    int width, height;
    Scale scale;
    Aspect aspect;
    Rect rect;
};

// Names the window, scale and shape in a failure, since the table rows carry no description.
void PrintTo(const RectCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << (c.scale == Scale::Fit ? " fit" : " integer")
        << (c.aspect == Aspect::Crt ? " 4:3" : " square");
}

class PictureRectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(PictureRectTest, PlacesThePicture) {
    const RectCase& c = GetParam();
    const Rect r = pictureRect(c.width, c.height, c.scale, c.aspect);
    EXPECT_EQ(r.x, c.rect.x);
    EXPECT_EQ(r.y, c.rect.y);
    EXPECT_EQ(r.w, c.rect.w);
    EXPECT_EQ(r.h, c.rect.h);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureRectTest,
    ::testing::Values(RectCase{960, 720, Scale::Fit, Aspect::Crt, {0, 0, 960, 720}},
                      RectCase{1920, 1080, Scale::Fit, Aspect::Crt, {240, 0, 1440, 1080}},
                      RectCase{1000, 1000, Scale::Fit, Aspect::Crt, {0, 125, 1000, 750}},
                      RectCase{1920, 1080, Scale::Integer, Aspect::Crt, {293, 40, 1333, 1000}},
                      RectCase{1280, 720, Scale::Integer, Aspect::Crt, {240, 60, 800, 600}},
                      RectCase{640, 480, Scale::Integer, Aspect::Crt, {53, 40, 533, 400}},
                      RectCase{1000, 250, Scale::Integer, Aspect::Crt, {366, 25, 267, 200}},
                      RectCase{400, 1000, Scale::Integer, Aspect::Crt, {66, 400, 267, 200}},  // the width decides
                      RectCase{300, 180, Scale::Integer, Aspect::Crt, {30, 0, 240, 180}},     // not even 1x: fit
                      RectCase{1920, 1080, Scale::Fit, Aspect::Square, {96, 0, 1728, 1080}},
                      RectCase{1920, 1200, Scale::Fit, Aspect::Square, {0, 0, 1920, 1200}},
                      RectCase{1920, 1080, Scale::Integer, Aspect::Square, {160, 40, 1600, 1000}},
                      RectCase{1599, 1199, Scale::Integer, Aspect::Square, {159, 199, 1280, 800}},  // the width decides
                      RectCase{0, 0, Scale::Fit, Aspect::Crt, {0, 0, 0, 0}},
                      RectCase{-5, 100, Scale::Integer, Aspect::Crt, {0, 0, 0, 0}}));

// Over a sweep of window sizes the picture stays inside the window, centred, at its aspect.
TEST(PictureRect, StaysInsideTheWindowAtItsShape) {
    // The odd steps of 37 and 29 bring in both even and odd window sizes.
    for (Scale scale : {Scale::Fit, Scale::Integer})
        for (Aspect aspect : {Aspect::Crt, Aspect::Square})
            for (int w = 40; w <= 2600; w += 37)
                for (int h = 30; h <= 1700; h += 29) {
                    const Rect r = pictureRect(w, h, scale, aspect);
                    ASSERT_GE(r.x, 0);
                    ASSERT_GE(r.y, 0);
                    ASSERT_LE(r.x + r.w, w);
                    ASSERT_LE(r.y + r.h, h);
                    // An odd remainder cannot be split evenly, so the two margins may differ by
                    // one pixel.
                    ASSERT_LE(std::abs((w - r.w) - 2 * r.x), 1) << w << "x" << h;
                    ASSERT_LE(std::abs((h - r.h) - 2 * r.y), 1) << w << "x" << h;
                    const double shape = aspect == Aspect::Crt ? 4.0 / 3.0 : 1.6;
                    ASSERT_NEAR(r.w, r.h * shape, 1.0) << w << "x" << h;
                    // Windows too small for one screen line per picture line are fitted instead,
                    // and their heights need not be multiples of 200.
                    if (scale == Scale::Integer && r.h >= 200 && h >= 200) {
                        ASSERT_EQ(r.h % 200, 0) << w << "x" << h;
                        // One more line per picture line would not fit.
                        const int next = r.h + 200;
                        // The half pixel allows for the rounded width: 1000 lines at 4:3 need
                        // 1333.33 pixels and count as fitting a window 1333 wide.
                        ASSERT_TRUE(next > h || next * shape > w + 0.5) << w << "x" << h;
                    }
                }
}

}  // namespace
}  // namespace zarno::view
