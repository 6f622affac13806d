/*
 * Decodes a PNG into a plain struct for the tests to inspect. The outer function owns the file and
 * libpng's structures, and the inner one does the reading, so an error at any point in it still
 * comes back to one clean-up path.
 */
#include "support/png_read.h"

#include <csetjmp>
#include <cstdio>
#include <png.h>

namespace zarno::test {

namespace {

// Kept free of objects with destructors, since libpng leaves it by longjmp on errors.
bool readInto(std::FILE* file, png_structp png, png_infop info, ReadPng& out) {
    // The first pass returns 0 and goes on; a libpng error jumps back here with a nonzero value.
    // Fields filled before the error stay filled, so ok must be checked first.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_read_info(png, info);
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    out.colourType = png_get_color_type(png, info);
    out.bitDepth = png_get_bit_depth(png, info);
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &entries, &count) != 0)
        for (int i = 0; i < count; ++i)
            out.palette.insert(out.palette.end(), {entries[i].red, entries[i].green, entries[i].blue});
    png_uint_32 across = 0, down = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &across, &down, &unit) != 0) {
        out.pixelsAcross = across;
        out.pixelsDown = down;
        out.unit = unit;
    }
    size_t rowBytes = png_get_rowbytes(png, info);
    // An 8-bit RGB picture 320 pixels wide has 960 bytes a row, so row 2 starts at byte 1920.
    out.pixels.resize(rowBytes * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y) png_read_row(png, &out.pixels[rowBytes * static_cast<size_t>(y)], nullptr);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

ReadPng readPng(const std::string& path) {
    ReadPng out;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png && info) out.ok = readInto(file, png, info, out);
    // Also copes with a null png or info, when creating either one failed.
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return out;
}

}  // namespace zarno::test
