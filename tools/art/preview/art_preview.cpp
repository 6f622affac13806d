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

namespace {

using zarno::art::Picture;

// The show's palette, 6-bit components.
const uint8_t Palette6[768] = {
     0, 0, 0,  0, 0, 0,  0, 0, 0,  0, 0, 0,  // 0-3
     0, 0, 0,  0, 0, 0,  0, 0, 0,  0, 0, 0,  // 4-7
     0, 0, 0,  0, 0, 0,  0, 0, 0,  0, 0, 0,  // 8-11
     0, 0, 0,  0, 0, 0,  0, 0, 0,  0, 0, 0,  // 12-15
     0, 0, 0,  0, 0, 0,  0, 0, 0,  0, 0, 0,  // 16-19
     0, 0, 0,  0, 0, 0,  0, 0, 0,  0, 0, 0,  // 20-23
     0, 0, 0,  0, 0, 0,  0, 0, 0,  0, 0, 0,  // 24-27
     0, 0, 0,  0, 0, 0,  0, 0, 0,  0, 0, 0,  // 28-31
     0, 0, 0,  0, 0, 0,  0, 0, 0,  0, 0, 0,  // 32-35
     0, 0, 0,  0, 0, 0,  0, 0, 0,  2, 0, 0,  // 36-39
     0, 0, 0,  0, 0, 0,  2, 0, 0,  0, 0, 0,  // 40-43
     2, 0, 0,  4, 0, 0,  2, 0, 0,  2, 0, 0,  // 44-47
     2, 0, 2,  2, 0, 2,  2, 0, 2,  4, 0, 4,  // 48-51
     4, 0, 2,  4, 0, 2,  4, 0, 4,  4, 0, 2,  // 52-55
     4, 0, 2,  6, 0, 4,  6, 0, 4,  6, 0, 6,  // 56-59
     6, 0, 6,  6, 0, 4,  6, 0, 6,  8, 0, 8,  // 60-63
    10, 0, 6,  8, 0, 8,  8, 0, 6,  8, 0, 6,  // 64-67
    12, 0, 8,  8, 0, 6, 10, 0, 6,  8, 1, 8,  // 68-71
    10, 0, 8, 10, 0,10, 10, 0, 4, 10, 3, 8,  // 72-75
    10, 1,10, 12, 0,12, 14, 0,10, 12, 1,10,  // 76-79
    12, 3,10, 12, 5,10, 14, 3,12, 14, 1,14,  // 80-83
    16, 0,14, 14, 1,10, 14, 5,12, 14, 3, 8,  // 84-87
    16, 7,12, 16, 5,14, 16, 3,12, 16, 7,14,  // 88-91
    16, 5,12, 16, 9,16, 18, 5,18, 18, 5,14,  // 92-95
    18, 9,20, 22, 3,16, 20, 9,18, 20, 7,16,  // 96-99
    20,11,20, 22, 7,18, 22,11,16, 22,15,20,  // 100-103
    24,11,22, 22,11,20, 24,13,16, 26,15,24,  // 104-107
    26, 9,20, 24,15,24, 29,11,22, 26,17,18,  // 108-111
    29,19,24, 26,17,22, 29,17,24, 29,15,27,  // 112-115
    31,13,24, 31,19,27, 31,17,29, 31,17,29,  // 116-119
    31,21,27, 33,21,24, 35,26,31, 35,22,33,  // 120-123
    37,19,29, 35,26,35, 37,19,33, 35,26,33,  // 124-127
    39,26,35, 39,28,39, 41,24,37, 41,30,39,  // 128-131
    41,28,39, 41,32,43, 45,30,39, 45,36,41,  // 132-135
    49,40,47, 49,34,47, 49,40,49, 53,40,49,  // 136-139
    53,48,53, 55,50,53, 55,50,53, 55,50,53,  // 140-143
    55,51,54, 56,51,54, 56,52,54, 56,52,54,  // 144-147
    56,52,55, 56,53,55, 57,53,55, 57,53,55,  // 148-151
    57,54,56, 57,54,56, 58,54,56, 58,55,57,  // 152-155
    58,55,57, 58,56,57, 59,56,58, 59,56,58,  // 156-159
    59,56,58, 59,56,58, 59,56,58, 59,56,58,  // 160-163
    59,56,59, 59,56,59, 59,56,59, 59,56,59,  // 164-167
    59,56,60, 59,56,60, 59,56,60, 59,56,60,  // 168-171
    59,56,60, 59,56,60, 59,56,60, 58,56,60,  // 172-175
    58,56,61, 58,56,61, 58,56,61, 58,56,61,  // 176-179
    58,56,61, 57,56,61, 57,56,61, 57,56,61,  // 180-183
    57,56,62, 57,56,62, 56,57,62, 56,57,62,  // 184-187
    57,57,62, 56,57,62, 57,58,62, 56,58,62,  // 188-191
    57,59,63, 57,58,63, 56,58,63, 56,58,62,  // 192-195
    56,57,62, 56,57,62, 56,57,62, 56,56,62,  // 196-199
    56,56,62, 56,56,62, 56,55,62, 56,55,62,  // 200-203
    56,55,62, 56,55,62, 56,55,62, 56,55,62,  // 204-207
    57,55,62, 57,55,62, 57,55,62, 57,54,62,  // 208-211
    57,54,62, 58,54,62, 58,54,62, 58,54,62,  // 212-215
    58,54,61, 58,54,61, 59,54,61, 59,54,61,  // 216-219
    59,54,61, 59,53,61, 59,53,61, 60,53,61,  // 220-223
    60,53,61, 60,53,61, 61,53,61, 61,53,61,  // 224-227
    61,53,61, 61,53,61, 61,53,60, 61,52,60,  // 228-231
    61,52,59, 61,52,59, 61,52,59, 61,52,58,  // 232-235
    61,52,58, 60,52,57, 60,52,57, 60,51,57,  // 236-239
    60,51,56, 60,51,56, 60,51,56, 60,51,55,  // 240-243
    60,51,55, 60,51,54, 60,51,54, 60,51,54,  // 244-247
    60,51,53, 60,51,53, 60,50,52, 60,50,52,  // 248-251
    60,50,51, 60,50,51, 60,50,50, 60,50,50,  // 252-255
};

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
            for (int k = 0; k < 3; ++k) rgb[(size_t(y) * w * scale + x) * 3 + k] = to8(Palette6[v * 3 + k]);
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
