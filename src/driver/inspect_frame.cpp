/*
 * Writes one studied frame as PNG and JSON files in two passes. A list is built first, each entry
 * a file name and a function that writes the content; the first pass runs these functions to make
 * temporaries, the second renames them to their places, and only if no error came up before. The
 * first error is the one reported, and it leads to a clean-up of temporaries and new directories.
 * Most entries only point at their pixels, so the study and the local buffers must live until the
 * first pass is over.
 */
#include "driver/inspect_frame.h"

#include <filesystem>
#include <functional>
#include <vector>

#include "driver/how_it_works.h"
#include "driver/study_json.h"
#include "export/png_writer.h"
#include "platform/whole_file.h"

namespace zarno {

namespace {

// One file of the inspection, written under a temporary name beside its place.
struct Item {
    std::string name;
    // Has to fill `temporary` when it returns true and `error` when it returns false: the caller
    // stops on a message that is not empty, not on the result.
    std::function<bool(const std::string& path, std::string& temporary, std::string& error)> stage;
};

// The 256 colours as 16 by 16 swatches of 16 by 16 pixels, index 0 top left, 15 top right.
std::vector<uint8_t> paletteSwatches() {
    std::vector<uint8_t> pixels(256 * 256);
    // Both divisions drop the remainder, so 16 neighbours share an index: x 40, y 20 gives 16 + 2
    // = 18, the third swatch of the second row.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            pixels[static_cast<size_t>(y * 256 + x)] = static_cast<uint8_t>(y / 16 * 16 + x / 16);
    return pixels;
}

// Heights as greys, 0 black and 255 white.
std::vector<uint8_t> greys(const std::vector<uint8_t>& heights) {
    std::vector<uint8_t> rgb;
    rgb.reserve(3 * heights.size());
    for (uint8_t h : heights) rgb.insert(rgb.end(), {h, h, h});
    return rgb;
}

Item indexed(std::string name, const uint8_t* pixels, int width, int height, const uint8_t* dac,
             exports::PixelShape shape = exports::PixelShape::Square) {
    // The capture copies the pointers and not the pixels, so what they point at must stay in place
    // until the entry is staged.
    return {std::move(name), [=](const std::string& path, std::string& temporary, std::string& error) {
                return exports::stageIndexedPng(path, pixels, width, height, dac, temporary, error, shape);
            }};
}

Item text(std::string name, std::string content) {
    // Unlike the pictures, the text moves into the function, since the JSON strings are
    // temporaries that end with the statement that made them.
    return {std::move(name),
            [content = std::move(content)](const std::string& path, std::string& temporary, std::string& error) {
                platform::WholeFile file;
                if (!file.open(path, error)) return false;
                file.write(content.data(), content.size());
                return file.closeAsTemporary(temporary, error);
            }};
}

// The directories made for the files, the deepest first, so that a failure can take them away.
std::vector<std::filesystem::path> makeDirectory(const std::filesystem::path& dir, std::string& error) {
    // Climbs from dir to the first directory that exists. With /a there and /a/b/c asked for, the
    // list is /a/b/c, /a/b, so each can be removed once the one inside it is gone.
    std::vector<std::filesystem::path> made;
    std::error_code failure;
    for (std::filesystem::path missing = std::filesystem::absolute(dir, failure);
         !failure && missing.has_relative_path() && !std::filesystem::exists(missing, failure);
         missing = missing.parent_path())
        made.push_back(missing);
    failure.clear();
    std::filesystem::create_directories(dir, failure);
    // Success is judged by the directory being there, because create_directories also returns
    // false when it had nothing to make.
    if (!std::filesystem::is_directory(dir, failure))
        error = "cannot make the directory " + dir.string() + ": " +
                (failure ? failure.message() : std::string("not a directory"));
    return made;
}

}  // namespace

bool checkInspectionDirectory(const std::string& dir, std::string& error) {
    std::string reason;
    if (platform::checkOutputDirectory(dir, reason)) return true;
    error = "cannot write the inspection in " + reason;
    return false;
}

bool writeInspection(const std::string& dir, const FrameStudy& study, std::string& error) {
    const uint8_t* dac = study.dac.data();
    const std::vector<uint8_t> swatches = paletteSwatches();
    const std::vector<uint8_t> heights = greys(study.heightMap);
    const int width = pictureBufferWidth(study.scene);
    std::vector<Item> items;
    // Stage files are numbered from 1, as the panel numbers its thumbnails.
    for (size_t i = 0; i < study.stages.size(); ++i)
        items.push_back(indexed(stageFileName(i + 1, study.stages[i].stage), study.stages[i].pixels.data(), 320, 200,
                                dac, exports::PixelShape::Vga));
    items.push_back(indexed("palette.png", swatches.data(), 256, 256, dac));
    items.push_back(text("palette.json", paletteJson(study)));
    items.push_back(text("state.json", stateJson(study)));
    items.push_back(indexed("source-half-frame.png", study.halfFrame.data(), 160, 100, dac));
    items.push_back(indexed("source-held-frame.png", study.heldFrame.data(), 160, 100, dac));
    items.push_back(indexed("source-picture-buffer.png", study.pictureBuffer.data(), width, 65536 / width, dac));
    items.push_back({"source-height-map.png", [&](const std::string& path, std::string& temporary, std::string& why) {
                         return exports::stageRgbPng(path, heights.data(), 256, 256, temporary, why);
                     }});
    items.push_back(indexed("source-shade-map.png", study.shadeMap.data(), 256, 256, dac));

    const std::vector<std::filesystem::path> made = makeDirectory(dir, error);
    std::vector<std::pair<std::string, std::string>> staged;  // (temporary, place)
    // The test at the top also covers makeDirectory: if that failed, nothing is staged.
    for (const Item& item : items) {
        if (!error.empty()) break;
        const std::string path = (std::filesystem::path(dir) / item.name).string();
        std::string temporary;
        if (item.stage(path, temporary, error)) staged.emplace_back(temporary, path);
    }
    // Once a rename fails, the later ones are skipped and, their own `failure` being clear, leave
    // the first message as it is.
    for (const auto& [temporary, path] : staged) {
        std::error_code failure;
        if (error.empty()) std::filesystem::rename(temporary, path, failure);
        if (failure) error = "cannot write " + path + ": " + failure.message();
    }
    if (error.empty()) return true;
    std::error_code ignored;
    for (const auto& [temporary, path] : staged) std::filesystem::remove(temporary, ignored);
    // Removes only empty directories, so one that still holds something stays.
    for (const std::filesystem::path& d : made) std::filesystem::remove(d, ignored);
    return false;
}

}  // namespace zarno
