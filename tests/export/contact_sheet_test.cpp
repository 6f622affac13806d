/*
 * Checks the contact sheet, a grid with one frame per scene and the scene's name beneath it.
 * Scenes are fed as runs of single-colour frames, each one palette index above the last, so the
 * colour in a cell tells which frame was kept. The tests cover the collected entries, the layout
 * composed from hand-made entries, and the PNG written when the sinks are closed. The collected
 * entries are shared state, so direct use is bracketed by resetContactSheet.
 */
#include "export/contact_sheet.h"
#include "export/exports.h"
#include "export/scratch.h"
#include "platform/dac.h"
#include "platform/font.h"
#include "support/png_read.h"

#include <bit>
#include <gtest/gtest.h>
#include <png.h>

namespace zarno::exports {
namespace {

using test::ScratchDirectory;

struct SceneRun {
    const char* name;  // nullptr: frames before the first scene
    int frames;
    int firstIndex;  // frame k is uniformly palette index firstIndex + k
};

std::vector<uint8_t> colourOf(int index) {
    auto palette = platform::dacTo8Bit(test::rampDac().data());
    return {palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]};
}

// Pixels are three bytes each, stored row by row. x and y are not checked against the picture.
std::vector<uint8_t> pixelAt(const std::vector<uint8_t>& rgb, int width, int x, int y) {
    auto at = rgb.begin() + 3 * (static_cast<ptrdiff_t>(y) * width + x);
    return {at, at + 3};
}

// mark and frame are parameters so that the same runs can drive the collector directly or go
// through the sinks. A scene is marked before its frames.
void present(const std::vector<SceneRun>& runs, void (*mark)(const char*),
             void (*frame)(const uint8_t*, const uint8_t*)) {
    auto dac = test::rampDac();
    for (const SceneRun& run : runs) {
        if (run.name) mark(run.name);
        // The pixels are a temporary that dies after the call, so the receiver must copy what it
        // keeps. Indices wrap past 255, as happens late in the run of 301 that starts at 50.
        for (int k = 0; k < run.frames; ++k)
            frame(test::uniformFrame(static_cast<uint8_t>(run.firstIndex + k)).data(), dac.data());
    }
}

TEST(ContactSheet, KeepsTheMiddleFrameOfEveryScene) {
    resetContactSheet();
    present({{nullptr, 2, 10}, {"five", 5, 20}, {"four", 4, 30}, {"empty", 0, 0}, {"one", 1, 40}, {"long", 301, 50}},
            contactSheetScene, contactSheetFrame);
    const std::vector<SheetEntry>& entries = contactSheetEntries();
    struct Expected {
        const char* name;
        int index;
    };
    // A scene of n frames keeps frame n / 2, counted from 0: five frames give 20 + 2 = 22, four
    // give 30 + 2 = 32, and 301 give 50 + 150 = 200. Frames before the first scene are filed under
    // "-", and a scene without frames gets no entry.
    const Expected expected[] = {{"-", 11}, {"five", 22}, {"four", 32}, {"one", 40}, {"long", 200}};
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].scene, expected[i].name);
        ASSERT_EQ(entries[i].rgb.size(), 3u * 64000);
        EXPECT_EQ(pixelAt(entries[i].rgb, 320, 0, 0), colourOf(expected[i].index)) << expected[i].name;
        EXPECT_EQ(pixelAt(entries[i].rgb, 320, 319, 199), colourOf(expected[i].index)) << expected[i].name;
    }
    resetContactSheet();
}

SheetEntry entryOf(const std::string& name, int index) {
    SheetEntry entry{name, {}};
    for (int i = 0; i < 64000; ++i) {
        auto colour = colourOf(index);
        entry.rgb.insert(entry.rgb.end(), colour.begin(), colour.end());
    }
    return entry;
}

// Each set bit of an 8 by 8 glyph is one white pixel, so this is the number of white pixels a
// label must show. The unsigned char keeps codes above 127 from becoming negative indices.
int glyphBits(const std::string& text) {
    int bits = 0;
    for (unsigned char c : text)
        for (int row = 0; row < 8; ++row) bits += std::popcount(platform::characterSet8x8()[8 * c + row]);
    return bits;
}

TEST(ContactSheet, GridOfSixColumnsWithLabelsAndGaps) {
    std::vector<SheetEntry> entries;
    const std::string names[] = {"1.1 first", "", "x", "3.2 discs", "M", "W", "last row"};
    for (int i = 0; i < 7; ++i) entries.push_back(entryOf(names[i], 100 + i));
    SheetImage sheet = composeContactSheet(entries);
    // A cell is 320 by 212, a picture of 200 rows over a label of 12, with one pixel between
    // cells. Cells therefore start every 321 columns and 213 rows, and the seventh entry opens the
    // second row.
    ASSERT_EQ(sheet.width, 6 * 320 + 5);
    ASSERT_EQ(sheet.height, 2 * 212 + 1);
    ASSERT_EQ(sheet.rgb.size(), 3u * sheet.width * sheet.height);
    const std::vector<uint8_t> black{0, 0, 0}, white{255, 255, 255};
    for (int i = 0; i < 7; ++i) {
        int left = (i % 6) * 321, top = (i / 6) * 213;
        EXPECT_EQ(pixelAt(sheet.rgb, sheet.width, left, top), colourOf(100 + i)) << i;
        EXPECT_EQ(pixelAt(sheet.rgb, sheet.width, left + 319, top + 199), colourOf(100 + i)) << i;
        int whites = 0, others = 0;
        for (int y = top + 200; y < top + 212; ++y)
            for (int x = left; x < left + 320; ++x) {
                auto p = pixelAt(sheet.rgb, sheet.width, x, y);
                whites += p == white;
                others += p != white && p != black;
            }
        EXPECT_EQ(whites, glyphBits(names[i])) << names[i];
        EXPECT_EQ(others, 0) << names[i];
    }
    auto gap = pixelAt(sheet.rgb, sheet.width, 320, 0);
    EXPECT_NE(gap, black);
    EXPECT_NE(gap, colourOf(100));
    EXPECT_EQ(pixelAt(sheet.rgb, sheet.width, 0, 211), black);
    EXPECT_EQ(pixelAt(sheet.rgb, sheet.width, 0, 212), gap);
    EXPECT_EQ(pixelAt(sheet.rgb, sheet.width, 321 + 5, 213 + 5), gap) << "the empty cells of the last row";
}

TEST(ContactSheet, LongNamesAreCutAtTheCellEdge) {
    std::string longName(60, 'W');
    SheetImage sheet = composeContactSheet({entryOf(longName, 100)});
    ASSERT_EQ(sheet.width, 320);
    int whites = 0;
    for (int y = 200; y < 212; ++y)
        for (int x = 0; x < 320; ++x) whites += pixelAt(sheet.rgb, 320, x, y) == std::vector<uint8_t>{255, 255, 255};
    // Forty glyphs would take all 320 columns; only 39 of them, 312 columns, are expected.
    EXPECT_EQ(whites, glyphBits(std::string(39, 'W')));
}

TEST(ContactSheet, WrittenBySinksAtTheEnd) {
    ScratchDirectory dir;
    std::string error;
    ASSERT_TRUE(openSinks(test::only(test::Sink::ContactSheet, dir / "sheet.png"), error)) << error;
    present({{"a", 3, 10}, {"b", 0, 0}, {"c", 2, 20}}, markScene, [](const uint8_t* pixels, const uint8_t* dac) {
        // Only a lambda without captures converts to the plain function pointer that present
        // takes, so the counter has to be static.
        static uint32_t number = 0;
        framePresented(pixels, dac, 0, ++number, 0);
    });
    ASSERT_TRUE(closeSinks(error)) << error;
    test::ReadPng png = test::readPng(dir / "sheet.png");
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_RGB);
    // The scene without frames gets no cell, which leaves two cells and one gap: 641 columns.
    ASSERT_EQ(png.width, 2 * 320 + 1);
    ASSERT_EQ(png.height, 212);
    EXPECT_EQ(pixelAt(png.pixels, png.width, 100, 100), colourOf(11));
    EXPECT_EQ(pixelAt(png.pixels, png.width, 321 + 100, 100), colourOf(21));
}

TEST(ContactSheet, ShowWithoutFramesIsReported) {
    ScratchDirectory dir;
    std::string error;
    ASSERT_TRUE(openSinks(test::only(test::Sink::ContactSheet, dir / "sheet.png"), error)) << error;
    markScene("nothing shown");
    EXPECT_FALSE(closeSinks(error));
    EXPECT_NE(error.find("contact sheet"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "sheet.png"));
}

}  // namespace
}  // namespace zarno::exports
