#include "pack/png_io.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <stdexcept>

#include "display/palette.h"
#include "platform/file.h"
#include "platform/whole_file.h"

namespace zarno::pack {

namespace {

// No picture of the pack is larger than this many pixels a side, nor its file this large.
constexpr png_uint_32 LargestSide = 4096;
constexpr uint64_t LargestFile = 64 << 20;

uint8_t widen(uint8_t six) { return uint8_t((six << 2) | (six >> 4)); }

// libpng reports an error by a long jump; the message is kept here and warnings are dropped,
// so that a bad file gives one line of our own and nothing from the library.
struct Errors {
    std::string message;
};

void onError(png_structp png, png_const_charp message) {
    static_cast<Errors*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

struct Input {
    const uint8_t* bytes;
    size_t size, at;
};

void readInput(png_structp png, png_bytep out, png_size_t count) {
    auto* in = static_cast<Input*>(png_get_io_ptr(png));
    if (count > in->size - in->at) png_error(png, "the file ends early");
    std::copy_n(in->bytes + in->at, count, out);
    in->at += count;
}

struct RawPicture {
    png_uint_32 width = 0, height = 0;
    bool indexed = false;
    std::vector<png_color> palette;
    std::vector<uint8_t> data;  // one byte per pixel when indexed, else three
};

// Everything with a destructor lives outside, since libpng leaves by a long jump. Stops after
// the header when the picture is not wantWidth x wantHeight (the caller reports the size).
bool readRaw(png_structp png, png_infop info, Input& in, png_uint_32 wantWidth, png_uint_32 wantHeight,
             RawPicture& out, std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &in, readInput);
    png_read_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    if (out.width != wantWidth || out.height != wantHeight || out.width > LargestSide || out.height > LargestSide)
        return true;
    const int type = png_get_color_type(png, info);
    out.indexed = type == PNG_COLOR_TYPE_PALETTE;
    if (out.indexed) {
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count) == 0) png_error(png, "no palette");
        out.palette.assign(entries, entries + count);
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
    if (png_get_rowbytes(png, info) != stride) png_error(png, "an unexpected row layout");
    out.data.resize(stride * out.height);
    rows.resize(out.height);
    for (png_uint_32 y = 0; y < out.height; ++y) rows[y] = out.data.data() + y * stride;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
}

struct Output {
    platform::WholeFile file;
};

void writeOutput(png_structp png, png_bytep data, png_size_t count) {
    if (!static_cast<Output*>(png_get_io_ptr(png))->file.write(data, count)) png_error(png, "write failed");
}

void flushOutput(png_structp) {}

bool writeRaw(png_structp png, png_infop info, Output& out, int width, int height, std::vector<png_bytep>& rows,
              png_colorp colours) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &out, writeOutput, flushOutput);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    return true;
}

uint8_t nearestEntry(const uint8_t* rgb) {
    int best = 0;
    long bestDistance = -1;
    for (int c = 0; c < 256; ++c) {
        long d = 0;
        for (int k = 0; k < 3; ++k) {
            const long diff = long(rgb[k]) - long(widen(Palette[c * 3 + k]));
            d += diff * diff;
        }
        if (bestDistance < 0 || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return uint8_t(best);
}

// The file's own palette, entry by entry, in the show's palette.
SourcePicture throughPalette(const RawPicture& raw, const std::string& name) {
    std::array<uint8_t, 256> entry{};
    for (size_t i = 0; i < raw.palette.size(); ++i) {
        const uint8_t rgb[3] = {raw.palette[i].red, raw.palette[i].green, raw.palette[i].blue};
        const std::array<uint8_t, 3> same = showColour(uint8_t(i));
        entry[i] = std::equal(rgb, rgb + 3, same.begin()) ? uint8_t(i) : nearestEntry(rgb);
    }
    SourcePicture p;
    p.indices.resize(raw.data.size());
    p.rgb.resize(raw.data.size() * 3);
    for (size_t i = 0; i < raw.data.size(); ++i) {
        const uint8_t index = raw.data[i];
        if (index >= raw.palette.size())
            throw std::runtime_error(name + " uses palette entry " + std::to_string(index) + ", which its palette of " +
                                     std::to_string(raw.palette.size()) + " does not have");
        p.indices[i] = entry[index];
        p.rgb[3 * i] = raw.palette[index].red;
        p.rgb[3 * i + 1] = raw.palette[index].green;
        p.rgb[3 * i + 2] = raw.palette[index].blue;
    }
    return p;
}

SourcePicture nearestColours(RawPicture& raw) {
    SourcePicture p;
    p.indices.resize(raw.data.size() / 3);
    for (size_t i = 0; i < p.indices.size(); ++i) p.indices[i] = nearestEntry(raw.data.data() + i * 3);
    p.rgb = std::move(raw.data);
    return p;
}

}  // namespace

std::array<uint8_t, 3> showColour(uint8_t index) {
    return {widen(Palette[index * 3]), widen(Palette[index * 3 + 1]), widen(Palette[index * 3 + 2])};
}

void writeIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels) {
    png_color colours[256];
    for (int c = 0; c < 256; ++c) {
        const std::array<uint8_t, 3> rgb = showColour(uint8_t(c));
        colours[c] = {rgb[0], rgb[1], rgb[2]};
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) rows[size_t(y)] = const_cast<png_bytep>(pixels + size_t(y) * width);
    Output out;
    std::string error;
    if (!out.file.open(path, error)) throw WriteError(error);
    Errors errors;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool encoded = info && writeRaw(png, info, out, width, height, rows, colours);
    png_destroy_write_struct(&png, &info);
    if (!encoded) {
        const std::string why = out.file.writeFailure();
        out.file.discard();
        throw WriteError("cannot write " + path + ": " + (why.empty() ? errors.message : why));
    }
    if (!out.file.commit(error)) throw WriteError(error);
}

SourcePicture decodePalettePng(const std::vector<uint8_t>& file, int width, int height, const std::string& name) {
    Input in{file.data(), file.size(), 0};
    RawPicture raw;
    std::vector<png_bytep> rows;
    Errors errors;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool read = info && readRaw(png, info, in, png_uint_32(width), png_uint_32(height), raw, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read) throw std::runtime_error(name + " is not a readable PNG: " + errors.message);
    if (raw.width != png_uint_32(width) || raw.height != png_uint_32(height))
        throw std::runtime_error(name + " is " + std::to_string(raw.width) + " x " + std::to_string(raw.height) +
                                 ", expected " + std::to_string(width) + " x " + std::to_string(height));
    return raw.indexed ? throughPalette(raw, name) : nearestColours(raw);
}

SourcePicture readPalettePng(const std::string& path, int width, int height) {
    std::vector<uint8_t> bytes;
    if (!platform::readWholeFile(path, LargestFile, bytes))
        throw std::runtime_error("cannot open " + path + ": " + platform::fileError());
    return decodePalettePng(bytes, width, height, path);
}

}  // namespace zarno::pack
