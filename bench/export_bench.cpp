// The frame log's hash in each way this processor runs, on frames of the show, and the whole
// headless show in process with and without the frame log on the exports' workers.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "display/present.h"
#include "driver/scene_loop.h"
#include "export/exports.h"
#include "export/frame_hash.h"
#include "show.h"

namespace zarno {
namespace {

std::vector<std::vector<uint8_t>> Frames;

void keepFrame(const PresentedFrame& frame) {
    if (frame.number % 16 == 0) Frames.emplace_back(frame.pixels, frame.pixels + 64000);
}

const std::vector<std::vector<uint8_t>>& showFrames() {
    if (Frames.empty()) {
        setPresentObserver(keepFrame);
        runHeadlessShow();
        setPresentObserver(nullptr);
    }
    return Frames;
}

void BM_FrameHash(benchmark::State& state, uint64_t (*hash)(const uint8_t*, size_t)) {
    const auto& frames = showFrames();
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hash(frames[next].data(), 64000));
        next = (next + 1) % frames.size();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 64000);
}

const bool HashesRegistered = [] {
    benchmark::RegisterBenchmark("BM_FrameHash/bytewise", BM_FrameHash, exports::fnv1a64Bytewise);
#ifdef ZARNO_HASH_X86
    if (exports::fnv1a64VectorRuns())
        benchmark::RegisterBenchmark("BM_FrameHash/avx512", BM_FrameHash, exports::fnv1a64Avx512);
#endif
    return true;
}();

void exportFrame(const PresentedFrame& frame) {
    exports::framePresented(frame.pixels, frame.dac, frame.tickCount, frame.number, frame.shownMicros);
}

// The show as the program runs it with --frame-log, the log written into a directory of its own.
void BM_WholeShowSinks(benchmark::State& state, bool frameLog) {
    std::string dir = (std::filesystem::temp_directory_path() / "zarno2-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temporary directory");
        return;
    }
    exports::SinkOptions options;
    if (frameLog) options.frameLog = dir + "/show.log";
    for (auto _ : state) {
        std::string error;
        if (!exports::openSinks(options, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        setPresentObserver(exportFrame);
        setSceneObserver(exports::markScene);
        const bool ran = runHeadlessShow();
        setPresentObserver(nullptr);
        setSceneObserver(nullptr);
        if (!exports::closeSinks(error) || !ran) {
            state.SkipWithError(ran ? error.c_str() : "no pack in the build directory");
            break;
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK_CAPTURE(BM_WholeShowSinks, none, false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_WholeShowSinks, frame_log, true)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace zarno
