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

// The picture encoded once into a buffer large enough for any encoding of it, then written whole
// or not at all: in place, or (with temporary) under the temporary name for the caller to place.
bool writePng(png_image& image, const std::string& path, const void* pixels, int stride, const void* colours,
              std::string* temporary, std::string& error) {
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
    platform::WholeFile file;
    if (!file.open(path, error)) return false;
    file.write(bytes.data(), size);
    return temporary ? file.closeAsTemporary(*temporary, error) : file.commit(error);
}

png_image indexedHeader(int width, int height) {
    png_image image = imageHeader(width, height, PNG_FORMAT_RGB_COLORMAP);
    image.colormap_entries = 256;
    return image;
}

}  // namespace

bool writeIndexedPng(const std::string& path, const uint8_t* indices, int width, int height, const uint8_t* palette768,
                     std::string& error) {
    png_image image = indexedHeader(width, height);
    const std::array<uint8_t, 768> palette = platform::dacTo8Bit(palette768);
    return writePng(image, path, indices, width, palette.data(), nullptr, error);
}

bool stageIndexedPng(const std::string& path, const uint8_t* indices, int width, int height, const uint8_t* palette768,
                     std::string& temporary, std::string& error) {
    png_image image = indexedHeader(width, height);
    const std::array<uint8_t, 768> palette = platform::dacTo8Bit(palette768);
    return writePng(image, path, indices, width, palette.data(), &temporary, error);
}

bool writeRgbPng(const std::string& path, const uint8_t* rgb, int width, int height, std::string& error) {
    png_image image = imageHeader(width, height, PNG_FORMAT_RGB);
    return writePng(image, path, rgb, 3 * width, nullptr, nullptr, error);
}

bool stageRgbPng(const std::string& path, const uint8_t* rgb, int width, int height, std::string& temporary,
                 std::string& error) {
    png_image image = imageHeader(width, height, PNG_FORMAT_RGB);
    return writePng(image, path, rgb, 3 * width, nullptr, &temporary, error);
}

}  // namespace zarno::exports
