// Each blur variant on inputs the show really blurs: the frame buffer before the decay, and
// HalfFrame before the soft blur, sampled from one run of the whole headless show.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "core/buffers.h"
#include "display/blur.h"
#include "show.h"

namespace zarno {
namespace {

struct Samples {
    std::vector<std::vector<uint8_t>> decay, soft;
};

Samples Taken;
uint64_t Seen[2] = {0, 0};

// Every 8th decay input and every 4th soft one keep the set to about 30 MB.
void take(BlurPass pass, const uint8_t* input) {
    const bool decay = pass == BlurPass::Decay;
    if (Seen[decay]++ % (decay ? 8 : 4) != 0) return;
    const int size = decay ? BlockSize : HalfSize;
    (decay ? Taken.decay : Taken.soft).emplace_back(input, input + size);
}

const Samples& samples() {
    if (Taken.decay.empty()) {
        setBlurWatcher(take);
        runHeadlessShow();
        setBlurWatcher(nullptr);
    }
    return Taken;
}

// Only the blur is timed: each iteration first copies its sample into the work buffer.
void BM_Blur(benchmark::State& state, BlurPass pass, BlurVariant variant) {
    const auto& inputs = pass == BlurPass::Decay ? samples().decay : samples().soft;
    if (inputs.empty()) {
        state.SkipWithError("no samples: is the pack in the build directory?");
        return;
    }
    std::vector<uint8_t> work(inputs.front().size());
    size_t next = 0;
    for (auto _ : state) {
        const auto& input = inputs[next++ % inputs.size()];
        std::memcpy(work.data(), input.data(), work.size());
        const auto start = std::chrono::steady_clock::now();
        if (pass == BlurPass::Decay)
            decayBlurWith(variant, work.data());
        else
            blurHalfFrameWith(variant, work.data());
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(work.data());
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

const bool Registered = [] {
    for (BlurPass pass : {BlurPass::Decay, BlurPass::Soft})
        for (BlurVariant v : AllBlurVariants)
            if (blurVariantAvailable(v))
                benchmark::RegisterBenchmark(
                    (std::string(pass == BlurPass::Decay ? "BM_DecayBlur/" : "BM_SoftBlur/") + blurVariantName(v))
                        .c_str(),
                    BM_Blur, pass, v)
                    ->UseManualTime()
                    ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
}  // namespace zarno
