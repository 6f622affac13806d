#include "export/png_writer.h"

#include <array>
#include <cstring>
#include <png.h>
#include <vector>

#include "platform/dac.h"
#include "platform/whole_file.h"

namespace zarno::exports {

namespace {

png_image imageHeader(int width, int height, png_uint_32 format) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    return image;
}

uint32_t crc32(const uint8_t* data, size_t size) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

// A VGA pixel is 5/6 as wide as it is tall (320x200 shown at 4:3): six pixels a unit across and
// five down, in a pHYs chunk right after the header, which is always the first chunk.
void addVgaAspect(std::vector<uint8_t>& png) {
    constexpr size_t AfterHeader = 8 + 4 + 4 + 13 + 4;
    std::vector<uint8_t> chunk;
    put32(chunk, 9);
    chunk.insert(chunk.end(), {'p', 'H', 'Y', 's'});
    put32(chunk, 6);
    put32(chunk, 5);
    chunk.push_back(0);  // the unit is unknown: the numbers give the shape alone
    put32(chunk, crc32(chunk.data() + 4, chunk.size() - 4));
    png.insert(png.begin() + AfterHeader, chunk.begin(), chunk.end());
}

// The picture encoded once into a buffer large enough for any encoding of it, then written whole
// or not at all: in place, or (with temporary) under the temporary name for the caller to place.
bool writePng(png_image& image, const std::string& path, const void* pixels, int stride, const void* colours,
              std::string* temporary, PixelShape shape, std::string& error) {
    struct Freed {
        png_image& image;
        ~Freed() { png_image_free(&image); }
    } freed{image};
    std::vector<uint8_t> bytes(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = bytes.size();
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, stride, colours) == 0) {
        error = "cannot write " + path + ": " + image.message;
        return false;
    }
    bytes.resize(size);
    if (shape == PixelShape::Vga) addVgaAspect(bytes);
    platform::WholeFile file;
    if (!file.open(path, error)) return false;
    file.write(bytes.data(), bytes.size());
    return temporary ? file.closeAsTemporary(*temporary, error) : file.commit(error);
}

png_image indexedHeader(int width, int height) {
    png_image image = imageHeader(width, height, PNG_FORMAT_RGB_COLORMAP);
    image.colormap_entries = 256;
    return image;
}

}  // namespace

bool writeIndexedPng(const std::string& path, const uint8_t* indices, int width, int height, const uint8_t* palette768,
                     std::string& error, PixelShape shape) {
    png_image image = indexedHeader(width, height);
    const std::array<uint8_t, 768> palette = platform::dacTo8Bit(palette768);
    return writePng(image, path, indices, width, palette.data(), nullptr, shape, error);
}

bool stageIndexedPng(const std::string& path, const uint8_t* indices, int width, int height, const uint8_t* palette768,
                     std::string& temporary, std::string& error, PixelShape shape) {
    png_image image = indexedHeader(width, height);
    const std::array<uint8_t, 768> palette = platform::dacTo8Bit(palette768);
    return writePng(image, path, indices, width, palette.data(), &temporary, shape, error);
}

bool writeRgbPng(const std::string& path, const uint8_t* rgb, int width, int height, std::string& error) {
    png_image image = imageHeader(width, height, PNG_FORMAT_RGB);
    return writePng(image, path, rgb, 3 * width, nullptr, nullptr, PixelShape::Square, error);
}

bool stageRgbPng(const std::string& path, const uint8_t* rgb, int width, int height, std::string& temporary,
                 std::string& error) {
    png_image image = imageHeader(width, height, PNG_FORMAT_RGB);
    return writePng(image, path, rgb, 3 * width, nullptr, &temporary, PixelShape::Square, error);
}

}  // namespace zarno::exports
