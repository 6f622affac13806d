// The pack's decoders over the built pack: the show's whole walk, and the checks before a show.
#include <benchmark/benchmark.h>

#include <string>

#include "core/buffers.h"
#include "platform/extended.h"
#include "store/codec.h"
#include "store/extended_block.h"
#include "store/pack.h"

namespace {

using namespace zarno;

// Resets the extended memory, the pictures and the pack state first, so each benchmark loads into
// a fresh block whatever ran before it.
bool loadBuiltPack() {
    platform::resetExtended();
    resetBuffers();
    resetPart<PackState>();
    ExtendedHandle = allocExtended(320);
    PackStart = PackBase = lockExtended(ExtendedHandle);
    int file = -1;
    return openForReading(ZARNO_BUILD_DIR "/zarno2.pak", file) == 0 &&
           loadFileTail(file, HeightMap, PackSize, PackBase) == 0;
}

// The byte at the start of an animation is its number of delta frames, so 5 means one first frame
// and five deltas, six frames in all. The cursor is left behind the last delta, which the caller
// relies on.
void decodeAnimation(uint32_t at) {
    PackCursor = at + 1;
    const uint8_t deltas = platform::readByte(at);
    decodeFirstFrame();
    for (int k = 0; k < deltas; ++k) decodeDeltaFrame();
}

void BM_ShowWalkDecode(benchmark::State& state) {
    if (!loadBuiltPack()) {
        state.SkipWithError("no built pack");
        return;
    }
    for (auto _ : state) {
        // The decoders move the cursor, so each pass has to rewind it.
        PackCursor = PackStart;
        // decodePicture takes its packed length from PictureLength, which must be set before the
        // call.
        PictureLength = uint16_t(PackLayout[OpeningPicture].packed);
        decodePicture();
        PackCursor = PackStart + PackLayout[ScrollPicture].offset;
        decodeScrollPicture();
        decodeAnimation(PackStart + PackLayout[FirstAnimation].offset);
        // No seek here: the wide picture follows the first animation directly, and the second
        // animation starts where the wide picture ends.
        decodeWidePicture();
        decodeAnimation(PackCursor);
        for (uint16_t length : VerseLengths) {
            PictureLength = length;
            decodePicture();
            // decodePicture leaves the cursor in place, so the loop itself steps to the next
            // verse.
            PackCursor += length;
        }
        benchmark::DoNotOptimize(HalfFrame[0]);
    }
    // The rate counts packed bytes read, not pixels produced.
    state.SetBytesProcessed(int64_t(state.iterations()) * PackSize);
}
BENCHMARK(BM_ShowWalkDecode)->Unit(benchmark::kMillisecond);

void BM_CheckPack(benchmark::State& state) {
    if (!loadBuiltPack()) {
        state.SkipWithError("no built pack");
        return;
    }
    std::string reason;
    // The load stays outside the loop, so only the check is timed.
    for (auto _ : state) benchmark::DoNotOptimize(checkPack(reason));
    state.SetBytesProcessed(int64_t(state.iterations()) * PackSize);
}
BENCHMARK(BM_CheckPack)->Unit(benchmark::kMillisecond);

// The check of the pack the program carries, before every show.
void BM_CheckPackRecords(benchmark::State& state) {
    if (!loadBuiltPack()) {
        state.SkipWithError("no built pack");
        return;
    }
    std::string reason;
    for (auto _ : state) benchmark::DoNotOptimize(checkPackRecords(reason));
}
BENCHMARK(BM_CheckPackRecords)->Unit(benchmark::kMicrosecond);

}  // namespace
