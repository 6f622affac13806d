#include "pack/png_io.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <stdexcept>

#include "display/palette.h"
#include "platform/dac.h"

namespace zarno::pack {

namespace {

struct File {
    std::FILE* f;
    ~File() {
        if (f) std::fclose(f);
    }
};

struct RawPicture {
    png_uint_32 width = 0, height = 0;
    bool indexed = false;
    std::vector<uint8_t> data;  // one byte per pixel when indexed, else three
};

// libpng reports errors by a long jump back here; everything with a destructor lives outside.
bool readRaw(std::FILE* f, RawPicture& out, std::vector<png_bytep>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    const int type = png_get_color_type(png, info);
    out.indexed = type == PNG_COLOR_TYPE_PALETTE;
    if (out.width == 0 || out.height == 0 || out.width > 4096 || out.height > 4096) {
        png_destroy_read_struct(&png, &info, nullptr);
        return true;  // the caller reports the size
    }
    if (out.indexed) {
        png_set_packing(png);
    } else {
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_strip_alpha(png);
        if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t stride = out.indexed ? out.width : size_t(out.width) * 3;
    if (png_get_rowbytes(png, info) != stride) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    out.data.resize(stride * out.height);
    rows.resize(out.height);
    for (png_uint_32 y = 0; y < out.height; ++y) rows[y] = out.data.data() + y * stride;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

uint8_t nearestEntry(const uint8_t* rgb) {
    int best = 0;
    long bestDistance = -1;
    for (int c = 0; c < 256; ++c) {
        long d = 0;
        for (int k = 0; k < 3; ++k) {
            const long diff = long(rgb[k]) - long(platform::dacComponentTo8Bit(Palette[c * 3 + k]));
            d += diff * diff;
        }
        if (bestDistance < 0 || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return uint8_t(best);
}

}  // namespace

std::vector<uint8_t> readPalettePng(const std::string& path, int width, int height) {
    File file{std::fopen(path.c_str(), "rb")};
    if (!file.f) throw std::runtime_error("cannot open " + path);
    RawPicture raw;
    std::vector<png_bytep> rows;
    if (!readRaw(file.f, raw, rows)) throw std::runtime_error(path + " is not a readable PNG");
    if (raw.width != png_uint_32(width) || raw.height != png_uint_32(height))
        throw std::runtime_error(path + " is " + std::to_string(raw.width) + " x " + std::to_string(raw.height) +
                                 ", expected " + std::to_string(width) + " x " + std::to_string(height));
    if (raw.indexed) return raw.data;
    std::vector<uint8_t> pixels(size_t(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = nearestEntry(raw.data.data() + i * 3);
    return pixels;
}

}  // namespace zarno::pack
