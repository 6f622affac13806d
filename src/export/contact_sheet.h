// The contact sheet: the middle frame of every scene in one picture, each named under it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zarno::exports {

struct SheetEntry {
    std::string scene;
    std::vector<uint8_t> rgb;  // 320x200, three bytes per pixel
};

struct SheetImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// Collection: frames belong to the scene most recently begun (before the first, to "-").
void resetContactSheet();
void contactSheetScene(const char* name);
void contactSheetFrame(const uint8_t* pixels64000, const uint8_t* dac768);
// Ends the current scene and returns the chosen frames: of n frames the one at index n / 2.
const std::vector<SheetEntry>& contactSheetEntries();

// The grid: up to six cells a row, each the frame over a strip with the scene's name in white
// on black (the 8x8 character set), cells parted by one grey pixel.
SheetImage composeContactSheet(const std::vector<SheetEntry>& entries);
bool writeContactSheet(const std::string& path, std::string& error);

}  // namespace zarno::exports
