/*
 * Reads a PNG into entries of the show's palette and keeps the colours the file gave, so that
 * changes can be counted later. decodePalettePng owns the buffers and the libpng structures, and
 * readRaw makes the calls that may leave by a long jump. The raw rows then go through the file's
 * own palette, or each pixel is matched by colour.
 */
#include "pack/png_io.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <stdexcept>

#include "display/palette.h"
#include "platform/dac.h"
#include "platform/file.h"

namespace zarno::pack {

namespace {

// No picture of the pack is larger than this many pixels a side, nor its file this large.
constexpr png_uint_32 LargestSide = 4096;
// 64 MiB, passed to readWholeFile as its limit.
constexpr uint64_t LargestFile = 64 << 20;

// libpng reports an error by a long jump; the message is kept here and warnings are dropped,
// so that a bad file gives one line of our own and nothing from the library.
struct Errors {
    // Stays empty when libpng fails without calling onError.
    std::string message;
};

// libpng requires that an error handler does not return. The jump lands at the setjmp in readRaw,
// so errors can be raised only while that call is active.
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
    // at never passes size, so the subtraction cannot wrap. With 10 bytes left, a request for 20
    // ends in onError and nothing is copied.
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
bool readRaw(png_structp png, png_infop info, Input& in, png_uint_32 wantWidth, png_uint_32 wantHeight, RawPicture& out,
             std::vector<png_bytep>& rows) {
    // A libpng error in any call below comes back here and makes the function return false, so
    // this must come before them.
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
        // Spreads indices of 1, 2 or 4 bits to one byte each without scaling their values.
        png_set_packing(png);
    } else {
        // Expanding brings small grey samples to 8 bits and can turn a transparency chunk into an
        // alpha channel, which the strip below removes. With grey widened to three channels, every
        // pixel ends as three bytes.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_strip_alpha(png);
        if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    }
    png_set_interlace_handling(png);
    // Must follow the transformations: the row size read below is then that of the converted rows.
    png_read_update_info(png, info);
    const size_t stride = out.indexed ? out.width : size_t(out.width) * 3;
    // libpng writes whole rows through the pointers, so a row longer than stride would run over
    // the next one. A width of 320 means 320 bytes when indexed and 960 otherwise.
    if (png_get_rowbytes(png, info) != stride) png_error(png, "an unexpected row layout");
    out.data.resize(stride * out.height);
    rows.resize(out.height);
    // The rows point into out.data, which must not be resized from here on.
    for (png_uint_32 y = 0; y < out.height; ++y) rows[y] = out.data.data() + y * stride;
    png_read_image(png, rows.data());
    // Reads on to the end of the PNG, so damage after the image data is an error too.
    png_read_end(png, nullptr);
    return true;
}

// Tries all 256 entries for the smallest sum of squared differences: components off by 3, 0 and 4
// give 25. On a tie the lowest index wins, because only a smaller distance replaces the best.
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

// The file's own palette, entry by entry, in the show's palette.
SourcePicture throughPalette(const RawPicture& raw, const std::string& name) {
    std::array<uint8_t, 256> entry{};
    for (size_t i = 0; i < raw.palette.size(); ++i) {
        const uint8_t rgb[3] = {raw.palette[i].red, raw.palette[i].green, raw.palette[i].blue};
        const std::array<uint8_t, 3> same = showColour(uint8_t(i));
        // The palette may hold one colour twice. If entries 4 and 9 were equal, a search would
        // turn 9 into 4; testing the same index first keeps 9.
        entry[i] = std::equal(rgb, rgb + 3, same.begin()) ? uint8_t(i) : nearestEntry(rgb);
    }
    SourcePicture p;
    p.indices.resize(raw.data.size());
    p.rgb.resize(raw.data.size() * 3);
    for (size_t i = 0; i < raw.data.size(); ++i) {
        const uint8_t index = raw.data[i];
        // Pixel values come from the file and may exceed its palette, so each is checked before it
        // is used as an index.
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
    // The move empties raw.data, so it has to come after the matching.
    p.rgb = std::move(raw.data);
    return p;
}

}  // namespace

std::array<uint8_t, 3> showColour(uint8_t index) {
    const auto widen = platform::dacComponentTo8Bit;
    return {widen(Palette[index * 3]), widen(Palette[index * 3 + 1]), widen(Palette[index * 3 + 2])};
}

SourcePicture decodePalettePng(const std::vector<uint8_t>& file, int width, int height, const std::string& name) {
    Input in{file.data(), file.size(), 0};
    RawPicture raw;
    std::vector<png_bytep> rows;
    Errors errors;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A failed creation leaves info null, which skips the reading and is reported as an unreadable
    // file.
    const bool read = info && readRaw(png, info, in, png_uint_32(width), png_uint_32(height), raw, rows);
    // Runs before any throw below, so the structures are released on failure as well.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read) throw std::runtime_error(name + " is not a readable PNG: " + errors.message);
    if (raw.width != png_uint_32(width) || raw.height != png_uint_32(height))
        throw std::runtime_error(name + " is " + std::to_string(raw.width) + " x " + std::to_string(raw.height) +
                                 ", expected " + std::to_string(width) + " x " + std::to_string(height));
    return raw.indexed ? throughPalette(raw, name) : nearestColours(raw);
}

SourcePicture readPalettePng(const std::string& path, int width, int height) {
    std::vector<uint8_t> bytes;
    if (platform::readWholeFile(path, LargestFile, bytes) != platform::FileRead::Read)
        throw std::runtime_error("cannot open " + path + ": " + platform::fileError());
    return decodePalettePng(bytes, width, height, path);
}

}  // namespace zarno::pack
