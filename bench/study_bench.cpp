// The whole headless show watched: by no one, by an observer that keeps nothing (what the show's
// tests of the study observer cost), and with every frame's stages and state kept, as the
// inspector keeps them. The counter per_frame is the time of one frame, in seconds.
#include <benchmark/benchmark.h>

#include "show.h"

#include "display/present.h"
#include "driver/frame_study.h"

namespace zarno {
namespace {

class Unheeding : public StudyObserver {};

enum class Watch { Nobody, Unheeding, EveryFrame };

void BM_StudiedShow(benchmark::State& state, Watch watch) {
    Unheeding unheeding;
    for (auto _ : state) {
        if (watch == Watch::Unheeding) setStudyObserver(&unheeding);
        if (watch == Watch::EveryFrame) startStudy({});
        const bool ran = runHeadlessShow();
        stopStudy();
        setStudyObserver(nullptr);
        if (!ran) {
            state.SkipWithError("no pack in the build directory");
            break;
        }
    }
    state.counters["per_frame"] = benchmark::Counter(double(PresentCount) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(BM_StudiedShow, nobody, Watch::Nobody)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_StudiedShow, unheeding, Watch::Unheeding)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_StudiedShow, every_frame, Watch::EveryFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace zarno
