// Arbitrary files through the pack tool's PNG reader at a picture's size: it gives a picture
// of exactly that size, every pixel with its colour, or one line of reason; never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "pack/png_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    try {
        const zarno::pack::SourcePicture p = zarno::pack::decodePalettePng(file, 160, 100, "picture.png");
        if (p.indices.size() != 160 * 100 || p.rgb.size() != 3 * p.indices.size()) std::abort();
    } catch (const std::runtime_error& e) {
        if (std::string(e.what()).find('\n') != std::string::npos) std::abort();
    }
    return 0;
}
