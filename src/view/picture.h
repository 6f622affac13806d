// The one way the 320x200 picture becomes a picture of a given size: in the window, in the
// screenshots as shown, in the video and in the page, so the same frame at the same size and
// look gives the same pixels everywhere.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "view/crt_look.h"
#include "view/sharp_scale.h"
#include "view/viewport.h"

namespace zarno::view {

// Deviation: the PC's monitor had one look; the screen offers sharp pixels and a few CRT looks.
enum class Look {
    Sharp,   // even, sharp pixels
    Vga,     // a VGA monitor's scan lines
    Soft,    // a softer, glowing monitor
    Grille,  // the VGA look behind an aperture grille
};

inline constexpr Look DefaultCrtLook = Look::Vga;

// "sharp", "vga", "soft", "grille".
std::string_view lookName(Look look);
std::optional<Look> findLook(std::string_view name);
// The names joined as "sharp, vga, soft or grille".
std::string lookNames();

CrtSettings crtSettings(Look look);

// The look a picture height gets: below three screen lines per picture line, sharp pixels.
Look lookAt(Look look, int pictureHeight);

// A frame's size for the video and the screenshots.
struct FrameSize {
    int width = 0, height = 0;
    friend bool operator==(const FrameSize&, const FrameSize&) = default;
};
// "1080", "1200", "1440" or "2160" (4:3 at that many lines), or "WIDTHxHEIGHT", both even,
// from 320x200 to 7680x4320; nothing otherwise.
std::optional<FrameSize> parseFrameSize(std::string_view text);
inline constexpr std::string_view FrameSizeForms =
    "1080, 1200, 1440, 2160 or WIDTHxHEIGHT (even, 320x200 to 7680x4320)";

class PicturePipeline {
public:
    // picture: 320x200 pixels 0x00RRGGBB. out: width x height pixels 0x00RRGGBB, rows
    // pitchPixels apart, the picture filling them all; nothing outside them is written.
    void draw(const uint32_t* picture, Look look, uint32_t* out, int width, int height, int pitchPixels);

    // The picture at its rectangle in a frame of width x height, black around it: rows of
    // width pixels.
    void drawFrame(const uint32_t* picture, Look look, Scale scale, Aspect aspect, uint32_t* out, int width,
                   int height);

private:
    SharpScaler sharp_;
    CrtLook crt_;
};

// 0x00RRGGBB pixels as bytes: red, green, blue; or red, green, blue and an opaque alpha, in
// place if rgba is the pixels themselves.
void toRgb(const uint32_t* pixels, size_t count, uint8_t* rgb);
void toRgba(const uint32_t* pixels, size_t count, uint8_t* rgba);

}  // namespace zarno::view
