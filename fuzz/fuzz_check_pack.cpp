// Arbitrary packs (padded or cut to the pack's size) through the check's walk; a pack that
// passes is then walked by the show's own decoders.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_block.h"
#include "store/codec.h"
#include "store/pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarno;
    static const uint32_t start = fuzz::lockedBlock();
    std::vector<uint8_t> pack(data, data + (size < PackSize ? size : PackSize));
    pack.resize(PackSize, 0);
    platform::writeBytes(start, pack.data(), PackSize);
    PackStart = start;

    std::string reason;
    const bool ok = checkPack(reason);
    if (ok != reason.empty() || reason.find('\n') != std::string::npos) std::abort();
    if (!ok) return 0;

    // The walk of the show, as the driver and the player make it.
    PackCursor = PackBase = start;
    PictureLength = uint16_t(PackLayout[OpeningPicture].packed);
    decodePicture();
    PackBase = PackCursor = start + PackLayout[ScrollPicture].offset;
    decodeScrollPicture();
    PackBase = start + PackLayout[FirstAnimation].offset;
    for (uint32_t animation : {PackBase, start + PackLayout[SecondAnimation].offset}) {
        PackCursor = animation + 1;
        const uint8_t deltas = platform::readByte(animation);
        decodeFirstFrame();
        for (int k = 0; k < deltas; ++k) decodeDeltaFrame();
        if (animation == PackBase) decodeWidePicture();
    }
    if (PackCursor - start != PackLayout[VersePicture1].offset) std::abort();
    for (uint16_t length : VerseLengths) {
        PictureLength = length;
        decodePicture();
        PackCursor += length;
    }
    if (PackCursor - start != PackSize) std::abort();
    return 0;
}
