// Writes every default picture as PNG files in the show's palette, as drawn and as seen through a
// simulation of the doubled, blurred and darkened film copy, so that they can be looked at.
//   zarno2-art-preview OUTDIR
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "art/art.h"
#include "art/draw.h"
#include "display/palette.h"

namespace {

using zarno::art::Picture;

uint8_t to8(uint8_t v6) { return uint8_t((v6 << 2) | (v6 >> 4)); }

bool writeRgb(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, uint32_t(w), uint32_t(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, rgb.data() + size_t(y) * w * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

// Indexed image scaled up by an integer factor.
void writeIndexed(const std::string& path, int w, int h, const std::vector<uint8_t>& px, int scale) {
    std::vector<uint8_t> rgb(size_t(w) * scale * h * scale * 3);
    for (int y = 0; y < h * scale; ++y)
        for (int x = 0; x < w * scale; ++x) {
            uint8_t v = px[size_t(y / scale) * w + x / scale];
            for (int k = 0; k < 3; ++k) rgb[(size_t(y) * w * scale + x) * 3 + k] = to8(zarno::Palette[v * 3 + k]);
        }
    writeRgb(path, w * scale, h * scale, rgb);
}

// The film copy: every other pixel of every other row written, then the in-place decay blur.
struct Film {
    std::vector<uint8_t> fb = std::vector<uint8_t>(65536, 0);
    void copy(const Picture& p, int left, int top, int dx = 0, int dy = 0) {
        for (int r = 0; r < 99; ++r)
            for (int c = 0; c < 159; ++c)
                fb[size_t(((2 * r + dy) * 320 + dx + 2 * c) & 0xffff)] = p.pixels[size_t(top + r) * p.width + left + c];
    }
    void present() {
        for (int i = 0; i < 64319; ++i) {
            int up = i < 320 ? fb[size_t(i)] : fb[size_t(i - 320)];
            int s = fb[size_t((i - 1) & 0xffff)] + fb[size_t(i + 1)] + fb[size_t(i + 320)] + up;
            int q = s / 4;
            fb[size_t(i)] = uint8_t(q > 5 ? q - 5 : 0);
        }
    }
    std::vector<uint8_t> screen() const { return std::vector<uint8_t>(fb.begin(), fb.begin() + 64000); }
};

// A few frames of the copy with a small shake, as the picture settles on screen.
std::vector<uint8_t> filmOf(Film& film, const Picture& p, int presents, int left = 0, int top = 0) {
    static const int shake[8][2] = {{-2, -3}, {1, 1}, {3, -1}, {0, 2}, {-1, 0}, {2, 3}, {-3, 1}, {1, -2}};
    for (int i = 0; i < presents; ++i) {
        film.copy(p, left, top, shake[i % 8][0] / 2 * 2, shake[i % 8][1] / 2 * 2);
        film.present();
    }
    return film.screen();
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
        Film film;
        writeIndexed(dir + "/" + name + "_film.png", 320, 200, filmOf(film, p, 8), 2);
    }
    std::printf("%-16s %dx%d tokens %zu\n", name.c_str(), p.width, p.height,
                zarno::art::tokenSize(p.pixels.data(), p.pixels.size()));
}

void animation(const std::string& dir, const std::string& name, const std::vector<Picture>& frames, const std::vector<int>& holds) {
    std::vector<std::vector<uint8_t>> raw, film;
    Film f;
    for (size_t i = 0; i < frames.size(); ++i) {
        raw.push_back(frames[i].pixels);
        film.push_back(filmOf(f, frames[i], std::min(8, holds[i] / 6 + 1)));
        size_t size = i == 0 ? zarno::art::tokenSize(frames[i].pixels.data(), 15947)
                             : zarno::art::deltaTokenSize(frames[i - 1].pixels.data(), frames[i].pixels.data(), 15947);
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

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : ".";
    using namespace zarno::art;
    still(dir, "opening", openingPicture());

    Picture scroll = scrollPicture();
    still(dir, "scroll", scroll);
    {
        Film f;
        writeIndexed(dir + "/scroll_film_bottom.png", 320, 200, filmOf(f, scroll, 8, 0, 98), 2);
        writeIndexed(dir + "/scroll_film_top.png", 320, 200, filmOf(f, scroll, 8, 0, 0), 2);
    }

    animation(dir, "first", firstAnimation(),
              {400, 15, 15, 15, 150, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15});

    Picture wide = widePicture();
    still(dir, "wide", wide);
    {
        Film f;
        writeIndexed(dir + "/wide_film_start.png", 320, 200, filmOf(f, wide, 8, 198, 73), 2);
        writeIndexed(dir + "/wide_film_top.png", 320, 200, filmOf(f, wide, 8, 62, 0), 2);
        writeIndexed(dir + "/wide_film_rest.png", 320, 200, filmOf(f, wide, 8, 0, 44), 2);
        // The window where the zoom ends: source point (64, 64) of the rest window, magnified 8 times.
        Picture z{160, 100, std::vector<uint8_t>(16000)};
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 160; ++x) z.pixels[size_t(y) * 160 + x] = wide.pixels[size_t(44 + 58 + y / 8) * 358 + 54 + x / 8];
        writeIndexed(dir + "/wide_zoom.png", 160, 100, z.pixels, 3);
    }

    std::vector<int> holds(37, 15);
    holds[0] = 15;
    holds[26] = 255;
    auto second = secondAnimation();
    animation(dir, "second", second, holds);
    {
        Picture z{160, 100, std::vector<uint8_t>(16000)};
        const Picture& last = second.back();
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 160; ++x) z.pixels[size_t(y) * 160 + x] = last.pixels[size_t(58 + y / 8) * 160 + 54 + x / 8];
        writeIndexed(dir + "/second_zoom.png", 160, 100, z.pixels, 3);
    }

    auto verses = versePictures();
    for (int i = 0; i < 4; ++i) still(dir, "verse" + std::to_string(i + 1), verses[size_t(i)]);
    return 0;
}
