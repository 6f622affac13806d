#include "store/codec.h"

#include <algorithm>
#include <cstring>

#include "core/buffers.h"
#include "core/study.h"
#include "platform/extended.h"
#include "store/pack.h"
#include "store/token_loop.h"

namespace zarno {

namespace {

constexpr uint8_t LiteralLimit = 192;
constexpr uint8_t Transparent = 1;
constexpr uint32_t WideLength = PackLayout[WidePicture].packed;
constexpr uint32_t ScrollLength = PackLayout[ScrollPicture].packed;
constexpr uint32_t ScrollStart = PackLayout[ScrollPicture].start;

// Writes count pixels of value at position, keeping only those inside the room.
// Deviation: the decoders once wrote on past their destination; a stream that would is cut
// at the destination's end, while its tokens are still read to the stream's end.
void fill(uint8_t* destination, uint32_t room, uint64_t position, uint32_t count, uint8_t value, bool& clipped) {
    if (position + count > room) clipped = true;
    if (!destination || position >= room) return;
    const uint32_t inside = uint32_t(std::min<uint64_t>(count, room - position));
    std::memset(destination + position, value, inside);
}

// The frame record at PackCursor: length word, tokens into HalfFrame, hold word.
void decodeFrameRecord(bool transparentOne) {
    const uint32_t length = platform::readWord(PackCursor);
    const uint32_t start = PackCursor + 2;
    const TokenRun run = runTokens(start, start + length, HalfFrame, HalfSize, transparentOne);
    FrameHold = platform::readWord(run.source);
    PackCursor = run.source + 2;
}

}  // namespace

TokenRun runTokens(uint32_t source, uint32_t end, uint8_t* destination, uint32_t room, bool transparentOne) {
    // Positions are kept wider than the pack's addresses so that no stream can wrap around.
    uint64_t src = source;
    uint64_t dst = 0;
    bool clipped = false;
    do {
        const uint8_t b = platform::readByte(uint32_t(src++));
        if (b > LiteralLimit) {
            const uint32_t n = b - LiteralLimit;
            const uint8_t v = platform::readByte(uint32_t(src++));
            if (!(transparentOne && v == Transparent)) fill(destination, room, dst, n, v, clipped);
            dst += n;
        } else {
            if (!(transparentOne && b == Transparent)) fill(destination, room, dst, 1, b, clipped);
            dst += 1;
        }
        // The end test follows a whole token, so a run header just before end still takes
        // its value from end itself.
    } while (src < end);
    return {uint32_t(src), uint32_t(std::min<uint64_t>(dst, UINT32_MAX)), clipped};
}

void decodePicture() {
    runTokens(PackCursor, PackCursor + PictureLength, HalfFrame, HalfSize, false);
    passStage(Stage::PictureDecoded);
}

void decodeFirstFrame() {
    decodeFrameRecord(false);
    passStage(Stage::KeyFrameDecoded);
}

void decodeDeltaFrame() {
    decodeFrameRecord(true);
    passStage(Stage::DeltaFrameDecoded);
}

void decodeWidePicture() {
    PackCursor = runTokens(PackCursor, PackCursor + WideLength, PictureBuffer, BlockSize, false).source;
}

void decodeScrollPicture() {
    uint8_t* lower = PictureBuffer ? PictureBuffer + ScrollStart : nullptr;
    uint32_t src = runTokens(PackCursor, PackCursor + ScrollLength, lower, BlockSize - ScrollStart, false).source;
    // The byte passed over is the following animation's frame count; its key frame goes on top.
    src += 1;
    const uint32_t length = platform::readWord(src);
    src += 2;
    runTokens(src, src + length, PictureBuffer, BlockSize, false);
}

}  // namespace zarno
