/*
 * Maps looks to names and CRT settings, reads frame sizes from text, and draws the picture through
 * one of two scalers. A whole frame starts in drawFrame, which blackens the border around the
 * picture's rectangle and hands the inside to draw. There the height of that rectangle, not of the
 * frame, decides whether a CRT look is kept or sharp pixels are used. The byte conversions at the
 * end work on finished pixels and need no pipeline.
 */
#include "view/picture.h"

#include <algorithm>

namespace zarno::view {

namespace {

struct Named {
    Look look;
    std::string_view name;
};
// Both lookups and the joined list read this table, and its order is the order of the list. A look
// without a row here would be named "sharp" and could not be found by name.
constexpr Named Looks[] = {{Look::Sharp, "sharp"}, {Look::Vga, "vga"}, {Look::Soft, "soft"}, {Look::Grille, "grille"}};

}  // namespace

std::string_view lookName(Look look) {
    for (const Named& n : Looks)
        if (n.look == look) return n.name;
    return "sharp";
}

std::optional<Look> findLook(std::string_view name) {
    for (const Named& n : Looks)
        if (n.name == name) return n.look;
    return std::nullopt;
}

std::string lookNames() {
    std::string out;
    const size_t count = std::size(Looks);
    for (size_t i = 0; i < count; ++i) {
        // With four names, the second and third are preceded by a comma and the last by " or ".
        if (i > 0) out += i + 1 == count ? " or " : ", ";
        out += Looks[i].name;
    }
    return out;
}

CrtSettings crtSettings(Look look) {
    switch (look) {
        case Look::Soft: return {.darkBeam = 0.3, .brightBeam = 0.46, .softness = 0.8, .glow = 0.12, .grille = 0.0};
        case Look::Grille: return {.darkBeam = 0.2, .brightBeam = 0.36, .softness = 0.5, .glow = 0.0, .grille = 0.25};
        case Look::Sharp:
        case Look::Vga: break;
    }
    return {};
}

namespace {

// A whole number of one to four digits, and nothing else.
std::optional<int> number(std::string_view text) {
    // Four digits keep the value at 9999 or less, so the sum below cannot overflow.
    if (text.empty() || text.size() > 4) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::optional<FrameSize> parseFrameSize(std::string_view text) {
    // All four line counts divide by 3, so the widths are exact: 1080 gives 1440x1080.
    for (const int lines : {1080, 1200, 1440, 2160})
        if (text == std::to_string(lines)) return FrameSize{lines * 4 / 3, lines};
    const size_t by = text.find('x');
    if (by == std::string_view::npos) return std::nullopt;
    // Only the first x splits the text; a second one falls into the height and is refused there as
    // a non-digit.
    const auto width = number(text.substr(0, by)), height = number(text.substr(by + 1));
    if (!width || !height || *width % 2 || *height % 2) return std::nullopt;
    if (*width < 320 || *width > 7680 || *height < 200 || *height > 4320) return std::nullopt;
    return FrameSize{*width, *height};
}

Look lookAt(Look look, int pictureHeight) { return crtFits(pictureHeight) ? look : Look::Sharp; }

void PicturePipeline::draw(const uint32_t* picture, Look look, uint32_t* out, int width, int height, int pitchPixels) {
    if (lookAt(look, height) == Look::Sharp)
        sharp_.draw(picture, out, width, height, pitchPixels);
    else
        crt_.draw(picture, out, width, height, pitchPixels, crtSettings(look));
}

void PicturePipeline::drawFrame(const uint32_t* picture, Look look, Scale scale, Aspect aspect, uint32_t* out,
                                int width, int height) {
    const Rect r = pictureRect(width, height, scale, aspect);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = out + size_t(y) * size_t(width);
        // Rows crossing the picture are blackened only at its sides, since draw fills the rest.
        if (y < r.y || y >= r.y + r.h) {
            std::fill_n(row, width, 0);
            continue;
        }
        std::fill_n(row, r.x, 0);
        std::fill(row + r.x + r.w, row + width, 0);
    }
    // The pitch stays the frame's width, so each picture row starts exactly one frame row below
    // the last.
    draw(picture, look, out + size_t(r.y) * size_t(width) + size_t(r.x), r.w, r.h, width);
}

void toRgb(const uint32_t* pixels, size_t count, uint8_t* rgb) {
    for (size_t i = 0; i < count; ++i) {
        rgb[3 * i] = uint8_t(pixels[i] >> 16);
        rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
        rgb[3 * i + 2] = uint8_t(pixels[i]);
    }
}

void toRgba(const uint32_t* pixels, size_t count, uint8_t* rgba) {
    for (size_t i = 0; i < count; ++i) {
        // Read whole before any byte is written: rgba may be the pixels themselves.
        const uint32_t p = pixels[i];
        // Pixel i and its four bytes share the same place, so writing in place never touches a
        // pixel still to be read.
        rgba[4 * i] = uint8_t(p >> 16);
        rgba[4 * i + 1] = uint8_t(p >> 8);
        rgba[4 * i + 2] = uint8_t(p);
        rgba[4 * i + 3] = 255;
    }
}

}  // namespace zarno::view
