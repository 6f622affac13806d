// The CRT look: where the light of a line and of a column lands, the scan lines and their gaps,
// colours kept apart, and nothing written outside the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "view/crt_look.h"

namespace zarno::view {
namespace {

constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Grey = 0x808080;
constexpr uint32_t DarkGrey = 0x404040;

struct Picture {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(320 * 200, 0);
    uint32_t& at(int x, int y) { return pixels[size_t(y * 320 + x)]; }
};

struct Screen {
    int width, height, pitch;
    std::vector<uint32_t> pixels;
    Screen(int w, int h, int p = 0) : width(w), height(h), pitch(p ? p : w), pixels(size_t(pitch) * size_t(h), 0) {}
    uint32_t at(int x, int y) const { return pixels[size_t(y * pitch + x)]; }
    double light(int x, int y) const {
        const uint32_t p = at(x, y);
        return ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
    }
    double rowLight(int y) const {
        double sum = 0;
        for (int x = 0; x < width; ++x) sum += light(x, y);
        return sum;
    }
};

Screen drawn(Picture& picture, int width, int height, int pitch = 0) {
    Screen screen(width, height, pitch);
    CrtLook look;
    look.draw(picture.pixels.data(), screen.pixels.data(), width, height, screen.pitch);
    return screen;
}

TEST(CrtLook, NeedsThreeScreenLinesPerPictureLine) {
    EXPECT_FALSE(crtFits(0));
    EXPECT_FALSE(crtFits(599));
    EXPECT_TRUE(crtFits(600));
    EXPECT_TRUE(crtFits(1080));
}

// A flat field: every picture line gets the same light whatever the phase of the screen rows
// against the scan lines, about as much as the picture has, and a dark field shows dark gaps.
TEST(CrtLook, ScanLinesWithDarkGapsAndEvenLightPerLine) {
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{800, 600}, {1440, 1080}, {1600, 1200}, {997, 743}}) {
        for (const uint32_t field : {Grey, DarkGrey}) {
            Picture picture;
            std::fill(picture.pixels.begin(), picture.pixels.end(), field);
            const Screen s = drawn(picture, w, h);
            std::vector<double> rows(static_cast<size_t>(h));
            for (int y = 0; y < h; ++y) rows[size_t(y)] = s.rowLight(y) / (3.0 * (field & 255) * w);
            // The middle lines, away from the picture's top and bottom edges.
            double least = 1e9, most = 0;
            for (int line = 20; line < 180; ++line) {
                double sum = 0;
                for (int y = line * h / 200; y < (line + 1) * h / 200; ++y) sum += rows[size_t(y)];
                const double perRow = sum / ((line + 1) * h / 200 - line * h / 200);
                least = std::min(least, perRow);
                most = std::max(most, perRow);
            }
            // Lines that get a row more or less than their neighbours still differ only a little.
            EXPECT_LT(most / least, 1.25) << w << "x" << h;
            if (field == DarkGrey) {
                const auto [darkest, brightest] = std::minmax_element(rows.begin() + h / 10, rows.end() - h / 10);
                // The rows fall anywhere against the scan lines: the darkest is near a gap, seldom in it.
                EXPECT_LT(*darkest, 0.7 * *brightest) << w << "x" << h << ": gaps between scan lines";
            }
        }
    }
}

// How much darker the gaps between a field's scan lines are than the beams, at eight rows per
// picture line (four per scan line), where rows 1-2 and 5-6 lie on the beams, 3-4 between them.
double gapDepth(uint32_t field) {
    Picture picture;
    std::fill(picture.pixels.begin(), picture.pixels.end(), field);
    const Screen s = drawn(picture, 1200, 1600);
    double beams = 0, gaps = 0;
    for (int line = 50; line < 53; ++line) {
        const int top = line * 8;
        beams += s.rowLight(top + 1) + s.rowLight(top + 2) + s.rowLight(top + 5) + s.rowLight(top + 6);
        gaps += 2 * (s.rowLight(top + 3) + s.rowLight(top + 4));
    }
    return 1.0 - gaps / beams;
}

// Each picture line is scanned twice: within a line's rows there are two bright bands, with a
// gap between them that a brighter beam, being wider, fills more.
TEST(CrtLook, EachPictureLineIsScannedTwiceByABeamThatWidensWithItsLight) {
    const double dark = gapDepth(0x202020), grey = gapDepth(Grey), white = gapDepth(White);
    EXPECT_GT(dark, 0.5);
    EXPECT_GT(dark, grey + 0.1);
    EXPECT_GT(grey, white + 0.05);
    EXPECT_GT(white, 0.02) << "even white lines show their scan lines";
}

double centroid(const std::vector<double>& light) {
    double sum = 0, moment = 0;
    for (size_t i = 0; i < light.size(); ++i) sum += light[i], moment += light[i] * (double(i) + 0.5);
    return moment / sum;
}

TEST(CrtLook, ALineAndAColumnStayWhereTheyAre) {
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{800, 600}, {1440, 1080}, {1333, 1000}}) {
        Picture row;
        for (int x = 0; x < 320; ++x) row.at(x, 120) = White;
        const Screen rs = drawn(row, w, h);
        std::vector<double> rows(static_cast<size_t>(h));
        for (int y = 0; y < h; ++y) rows[size_t(y)] = rs.rowLight(y);
        EXPECT_NEAR(centroid(rows), 120.5 * h / 200, 1.0) << w << "x" << h;
        double inside = 0, all = 0;
        for (int y = 0; y < h; ++y) {
            all += rows[size_t(y)];
            if (y >= 120 * h / 200 && y < 121 * h / 200) inside += rows[size_t(y)];
        }
        EXPECT_GT(inside / all, 0.7) << w << "x" << h << ": a line's light stays mostly on its rows";

        Picture column;
        for (int y = 0; y < 200; ++y) column.at(77, y) = White;
        const Screen cs = drawn(column, w, h);
        std::vector<double> columns(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) columns[size_t(x)] += cs.light(x, y);
        EXPECT_NEAR(centroid(columns), 77.5 * w / 320, 1.0) << w << "x" << h;
        // Softness: the column's edges are neither hard steps nor a wide smear.
        const double peak = *std::max_element(columns.begin(), columns.end());
        int partial = 0, lit = 0;
        for (double c : columns) {
            if (c > 0.05 * peak && c < 0.95 * peak) ++partial;
            if (c > 0.5 * peak) ++lit;
        }
        EXPECT_GE(partial, 2) << w << "x" << h;
        EXPECT_NEAR(lit, double(w) / 320, 1.5) << w << "x" << h;
    }
}

TEST(CrtLook, ColoursStayApart) {
    for (uint32_t colour : {0xFF0000u, 0x00FF00u, 0x0000FFu}) {
        Picture picture;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) picture.at(x, y) = (x / 8 + y / 8) % 2 ? colour : 0;
        const Screen s = drawn(picture, 960, 720);
        for (uint32_t p : s.pixels) ASSERT_EQ(p & ~colour, 0u) << std::hex << colour << " gave " << p;
    }
}

// Rows wider than the picture: the bytes past it belong to someone else.
TEST(CrtLook, WritesOnlyItsOwnPixelsAndFollowsSizeChanges) {
    Picture picture;
    std::fill(picture.pixels.begin(), picture.pixels.end(), White);
    CrtLook look;
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{800, 600}, {640, 900}, {801, 601}}) {
        const int pitch = w + 13;
        std::vector<uint32_t> out(size_t(pitch) * size_t(h) + 7, 0xDEADBEEF);
        look.draw(picture.pixels.data(), out.data(), w, h, pitch);
        for (int y = 0; y < h; ++y) {
            for (int x = w; x < pitch; ++x) ASSERT_EQ(out[size_t(y * pitch + x)], 0xDEADBEEFu) << w << "x" << h;
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(out[size_t(y * pitch + x)] >> 24, 0u) << w << "x" << h << " row " << y;
        }
        for (size_t i = size_t(pitch) * size_t(h); i < out.size(); ++i) ASSERT_EQ(out[i], 0xDEADBEEFu);
    }
}

}  // namespace
}  // namespace zarno::view
