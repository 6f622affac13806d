// Writes every default picture as PNG files in the show's palette, as drawn and as seen through
// the engine's own film copy and decay blur, so that they can be looked at.
//   zarno2-art-preview OUTDIR
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "art/art.h"
#include "art/draw.h"
#include "core/buffers.h"
#include "display/film_look.h"
#include "display/palette.h"
#include "display/present.h"
#include "export/png_writer.h"
#include "store/pack_layout.h"

namespace {

using zarno::art::Picture;

// An indexed image scaled up by an integer factor.
void writeIndexed(const std::string& path, int w, int h, const std::vector<uint8_t>& px, int scale) {
    std::vector<uint8_t> scaled(size_t(w) * scale * h * scale);
    for (int y = 0; y < h * scale; ++y)
        for (int x = 0; x < w * scale; ++x) scaled[size_t(y) * w * scale + x] = px[size_t(y / scale) * w + x / scale];
    std::string error;
    if (!zarno::exports::writeIndexedPng(path, scaled.data(), w * scale, h * scale, zarno::Palette, error))
        std::fprintf(stderr, "zarno2-art-preview: %s\n", error.c_str());
}

// A new strip of film: the frame buffer black.
void startFilm() { std::memset(zarno::FrameBuffer, 0, zarno::BlockSize); }

// A few frames of the copy with a small shake, as the picture settles on screen: the 160x100
// window at (left, top) of the picture goes through the doubled copy and the decay blur.
std::vector<uint8_t> filmOf(const Picture& p, int presents, int left = 0, int top = 0) {
    static const int shake[8][2] = {{-2, -3}, {1, 1}, {3, -1}, {0, 2}, {-1, 0}, {2, 3}, {-3, 1}, {1, -2}};
    for (int r = 0; r < zarno::HalfHeight; ++r)
        for (int c = 0; c < zarno::HalfWidth; ++c)
            zarno::HalfFrame[r * zarno::HalfWidth + c] = p.pixels[size_t(top + r) * p.width + left + c];
    for (int i = 0; i < presents; ++i) {
        zarno::copyHalfFrameAt(int16_t(shake[i % 8][0] / 2 * 2), int16_t(shake[i % 8][1] / 2 * 2));
        zarno::decayBlur();
    }
    const uint8_t* frame = zarno::FrameBuffer;
    return std::vector<uint8_t>(frame, frame + zarno::ScreenSize);
}

// Frames side by side in a grid, for the animations.
std::vector<uint8_t> sheet(const std::vector<std::vector<uint8_t>>& frames, int w, int h, int cols, int& sw, int& sh) {
    int rows = int((frames.size() + cols - 1) / cols);
    sw = cols * (w + 2);
    sh = rows * (h + 2);
    std::vector<uint8_t> out(size_t(sw) * sh, 0);
    for (size_t i = 0; i < frames.size(); ++i) {
        int ox = int(i % cols) * (w + 2), oy = int(i / cols) * (h + 2);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out[size_t(oy + y) * sw + ox + x] = frames[i][size_t(y) * w + x];
    }
    return out;
}

void still(const std::string& dir, const std::string& name, const Picture& p) {
    writeIndexed(dir + "/" + name + ".png", p.width, p.height, p.pixels, 4);
    if (p.width == 160 && p.height == 100) {
        startFilm();
        writeIndexed(dir + "/" + name + "_film.png", 320, 200, filmOf(p, 8), 2);
    }
    std::printf("%-16s %dx%d tokens %zu\n", name.c_str(), p.width, p.height,
                zarno::art::tokenSize(p.pixels.data(), p.pixels.size()));
}

void animation(const std::string& dir, const std::string& name, const std::vector<Picture>& frames,
               zarno::Resource resource) {
    const auto records = zarno::animationFrames(resource);
    const size_t pixels = zarno::PackLayout[resource].decoded;
    std::vector<std::vector<uint8_t>> raw, film;
    startFilm();
    for (size_t i = 0; i < frames.size(); ++i) {
        raw.push_back(frames[i].pixels);
        film.push_back(filmOf(frames[i], std::min(8, records[i].hold / 6 + 1)));
        size_t size = i == 0 ? zarno::art::tokenSize(frames[i].pixels.data(), pixels)
                             : zarno::art::deltaTokenSize(frames[i - 1].pixels.data(), frames[i].pixels.data(), pixels);
        std::printf("%s %2zu tokens %zu\n", name.c_str(), i, size);
    }
    int sw, sh;
    auto a = sheet(raw, 160, 100, 6, sw, sh);
    writeIndexed(dir + "/" + name + "_sheet.png", sw, sh, a, 2);
    auto b = sheet(film, 320, 200, 4, sw, sh);
    writeIndexed(dir + "/" + name + "_film_sheet.png", sw, sh, b, 1);
    for (size_t i = 0; i < frames.size(); ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "/%s_%02zu.png", name.c_str(), i);
        writeIndexed(dir + buf, 160, 100, frames[i].pixels, 3);
    }
}

// The window where a zoom ends: source point (64, 64) of a 160-wide window at (left, top),
// magnified 8 times.
void zoomEnd(const std::string& path, const Picture& p, int left, int top) {
    Picture z{160, 100, std::vector<uint8_t>(16000)};
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x)
            z.pixels[size_t(y) * 160 + x] = p.pixels[size_t(top + 58 + y / 8) * p.width + left + 54 + x / 8];
    writeIndexed(path, 160, 100, z.pixels, 3);
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : ".";
    using namespace zarno::art;
    zarno::resetBuffers();
    still(dir, "opening", openingPicture());

    Picture scroll = scrollPicture();
    still(dir, "scroll", scroll);
    startFilm();
    writeIndexed(dir + "/scroll_film_bottom.png", 320, 200, filmOf(scroll, 8, 0, 98), 2);
    writeIndexed(dir + "/scroll_film_top.png", 320, 200, filmOf(scroll, 8, 0, 0), 2);

    animation(dir, "first", firstAnimation(), zarno::FirstAnimation);

    Picture wide = widePicture();
    still(dir, "wide", wide);
    startFilm();
    writeIndexed(dir + "/wide_film_start.png", 320, 200, filmOf(wide, 8, 198, 73), 2);
    writeIndexed(dir + "/wide_film_top.png", 320, 200, filmOf(wide, 8, 62, 0), 2);
    writeIndexed(dir + "/wide_film_rest.png", 320, 200, filmOf(wide, 8, 0, 44), 2);
    zoomEnd(dir + "/wide_zoom.png", wide, 0, 44);

    auto second = secondAnimation();
    animation(dir, "second", second, zarno::SecondAnimation);
    zoomEnd(dir + "/second_zoom.png", second.back(), 0, 0);

    auto verses = versePictures();
    for (int i = 0; i < 4; ++i) still(dir, "verse" + std::to_string(i + 1), verses[size_t(i)]);
    zarno::releaseBlocks();
    return 0;
}
