#include "export/png_writer.h"

#include <array>
#include <cstring>
#include <png.h>

#include "platform/dac.h"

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

bool finishWrite(png_image& image, int ok, const std::string& path, std::string& error) {
    if (!ok) error = "cannot write " + path + ": " + image.message;
    png_image_free(&image);
    return ok != 0;
}

}  // namespace

bool writeIndexedPng(const std::string& path, const uint8_t* indices, int width, int height,
                     const uint8_t* palette768, std::string& error) {
    png_image image = imageHeader(width, height, PNG_FORMAT_RGB_COLORMAP);
    image.colormap_entries = 256;
    std::array<uint8_t, 768> palette = platform::dacTo8Bit(palette768);
    int ok = png_image_write_to_file(&image, path.c_str(), 0, indices, width, palette.data());
    return finishWrite(image, ok, path, error);
}

bool writeRgbPng(const std::string& path, const uint8_t* rgb, int width, int height, std::string& error) {
    png_image image = imageHeader(width, height, PNG_FORMAT_RGB);
    int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb, 3 * width, nullptr);
    return finishWrite(image, ok, path, error);
}

}  // namespace zarno::exports
