/*
 * Picks the middle frame of each scene that has frames and lays the picks out as one labelled
 * picture. Indexed frames gather in the shared Current; endScene, run by the next scene or by
 * contactSheetEntries, turns the chosen one into an RGB entry. composeContactSheet works from the
 * entries passed to it alone, while writeContactSheet ends the current scene, composes and saves.
 * Entries pile up until resetContactSheet clears them.
 */
#include "export/contact_sheet.h"

#include "export/png_writer.h"
#include "platform/dac.h"
#include "platform/font.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <new>

namespace zarno::exports {

namespace {

constexpr int SheetColumns = 6;
constexpr int SheetCellWidth = 320;
constexpr int SheetPictureHeight = 200;
constexpr int SheetLabelHeight = 12;
constexpr int SheetCellHeight = SheetPictureHeight + SheetLabelHeight;
constexpr int SheetGap = 1;
constexpr uint8_t GapGrey = 96;
constexpr int LabelLeft = 2;
constexpr int LabelTop = 2;

struct KeptFrame {
    std::vector<uint8_t> pixels;
    std::array<uint8_t, 768> dac;
};

struct Collection {
    std::string scene = "-";
    std::deque<KeptFrame> held;  // frames from index `first` on: only these can still be the middle
    int first = 0;
    int count = 0;
    std::vector<SheetEntry> entries;
};

Collection Current;

// contactSheetFrame keeps first equal to count / 2, so the front of held is the middle frame. The
// scene name stays, so later frames without a new scene would form another entry under it.
void endScene() {
    if (Current.count > 0) {
        const KeptFrame& middle = Current.held.front();
        SheetEntry entry{Current.scene, std::vector<uint8_t>(3 * 64000)};
        platform::indexedToRgb(middle.pixels.data(), 64000, middle.dac.data(), entry.rgb.data());
        Current.entries.push_back(std::move(entry));
    }
    Current.held.clear();
    Current.first = 0;
    Current.count = 0;
}

void setPixel(SheetImage& image, int x, int y, uint8_t value) {
    uint8_t* pixel = &image.rgb[3 * (static_cast<size_t>(y) * image.width + x)];
    pixel[0] = pixel[1] = pixel[2] = value;
}

void drawCharacter(SheetImage& image, int left, int top, unsigned char c) {
    // A glyph is 8 bytes, one per row, with the leftmost pixel in the top bit; codes from 128 up
    // are drawn as '?'.
    const uint8_t* glyph = platform::characterSet8x8() + 8 * (c < 128 ? c : '?');
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            if (glyph[row] & (0x80 >> column)) setPixel(image, left + column, top + row, 255);
}

void drawLabel(SheetImage& image, int left, int top, const std::string& name) {
    // (320 - 2) / 8 gives 39 characters; a longer name is cut there so that it stays inside its
    // cell.
    size_t fits = (SheetCellWidth - LabelLeft) / 8;
    for (size_t i = 0; i < std::min(fits, name.size()); ++i)
        drawCharacter(image, left + LabelLeft + 8 * static_cast<int>(i), top + LabelTop,
                      static_cast<unsigned char>(name[i]));
}

void drawCell(SheetImage& image, const SheetEntry& entry, int left, int top) {
    for (int y = 0; y < SheetPictureHeight; ++y)
        std::memcpy(&image.rgb[3 * (static_cast<size_t>(top + y) * image.width + left)],
                    &entry.rgb[3 * static_cast<size_t>(y) * SheetCellWidth], 3 * SheetCellWidth);
    // The strip is blackened first, because the label sets white pixels and leaves the others as
    // they are.
    for (int y = SheetPictureHeight; y < SheetCellHeight; ++y)
        for (int x = 0; x < SheetCellWidth; ++x) setPixel(image, left + x, top + y, 0);
    drawLabel(image, left, top + SheetPictureHeight, entry.scene);
}

}  // namespace

void resetContactSheet() { Current = Collection{}; }

void contactSheetScene(const char* name) {
    // Must come before the name changes: endScene labels its entry with Current.scene.
    endScene();
    Current.scene = name && *name ? name : "-";
}

void contactSheetFrame(const uint8_t* pixels64000, const uint8_t* dac768) {
    KeptFrame frame{std::vector<uint8_t>(pixels64000, pixels64000 + 64000), {}};
    std::memcpy(frame.dac.data(), dac768, frame.dac.size());
    Current.held.push_back(std::move(frame));
    ++Current.count;
    // Drops frames that can no longer be the middle: at count 5 first becomes 2, leaving frames 2,
    // 3 and 4. About half a scene is held at once.
    while (Current.first < Current.count / 2) {
        Current.held.pop_front();
        ++Current.first;
    }
}

const std::vector<SheetEntry>& contactSheetEntries() {
    // A repeated call without new frames adds nothing, since endScene sets count back to 0.
    endScene();
    return Current.entries;
}

SheetImage composeContactSheet(const std::vector<SheetEntry>& entries) {
    SheetImage image;
    if (entries.empty()) return image;
    int count = static_cast<int>(entries.size());
    int columns = std::min(count, SheetColumns);
    // Rounds up: 7 entries give (7 + 5) / 6 = 2 rows, and the unused cells keep the grey fill.
    int rows = (count + SheetColumns - 1) / SheetColumns;
    // Gaps lie between cells and not at the edges: six columns take 6 * 320 + 5 = 1925 pixels.
    image.width = columns * SheetCellWidth + (columns - 1) * SheetGap;
    image.height = rows * SheetCellHeight + (rows - 1) * SheetGap;
    image.rgb.assign(3 * static_cast<size_t>(image.width) * image.height, GapGrey);
    for (int i = 0; i < count; ++i)
        drawCell(image, entries[i], (i % SheetColumns) * (SheetCellWidth + SheetGap),
                 (i / SheetColumns) * (SheetCellHeight + SheetGap));
    return image;
}

// The try spans the whole body, so running out of memory while ending the scene, composing or
// saving becomes a message.
bool writeContactSheet(const std::string& path, std::string& error) try {
    SheetImage image = composeContactSheet(contactSheetEntries());
    if (image.rgb.empty()) {
        error = "no frames for the contact sheet " + path;
        return false;
    }
    return writeRgbPng(path, image.rgb.data(), image.width, image.height, error);
} catch (const std::bad_alloc&) {
    error = "not enough memory for the contact sheet " + path;
    return false;
}

}  // namespace zarno::exports
