// Arbitrary streams through the token loop and the five decoders: nothing may be written
// outside a destination, and every decoder must come back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_block.h"
#include "store/codec.h"
#include "store/pack.h"
#include "store/token_loop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarno;
    static const uint32_t start = fuzz::lockedBlock();
    static std::vector<uint8_t> zeros(327680, 0);
    static size_t previous = zeros.size();
    if (size < 4) return 0;
    const uint16_t length = uint16_t(data[0] | (data[1] << 8));
    const uint32_t room = 1 + (uint32_t(data[2] | (data[3] << 8)) % 70000);
    const bool transparent = data[2] & 1;
    data += 4;
    size -= 4;
    const size_t stored = size < zeros.size() ? size : zeros.size();
    platform::writeBytes(start, zeros.data(), uint32_t(previous));
    platform::writeBytes(start, data, uint32_t(stored));
    previous = stored;

    // A destination of exactly room bytes on the heap, so a write past it is caught.
    std::vector<uint8_t> destination(room);
    const TokenRun run = runTokens(start, start + length, destination.data(), room, transparent);
    if (run.source <= start || run.source > start + uint32_t(length) + 2) std::abort();
    if (run.clipped != (run.reached > room)) std::abort();

    PackStart = PackBase = PackCursor = start;
    PictureLength = length;
    decodePicture();
    decodeFirstFrame();
    decodeDeltaFrame();
    decodeWidePicture();
    PackCursor = start;
    decodeScrollPicture();
    return 0;
}
