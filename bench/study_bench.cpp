// The whole headless show watched: by no one, by an observer that keeps nothing (what the show's
// tests of the study observer cost), with every frame's stages and state kept, and with the
// inspector's panels drawn for every frame as the window has them. The counter per_frame is the
// time of one frame, in seconds.
#include <benchmark/benchmark.h>

#include "show.h"

#include "display/present.h"
#include "driver/frame_study.h"
#include "driver/inspector_panel.h"

namespace zarno {
namespace {

class Unheeding : public StudyObserver {};

enum class Watch { Nobody, Unheeding, EveryFrame, Panels };

std::vector<uint32_t> Panel(size_t(PanelWidth) * PanelHeight);

void drawPanels(const FrameStudy& study) {
    drawInspectorPanel(study, PanelView{study.stages.size() - 1}, Panel.data());
    benchmark::DoNotOptimize(Panel.data());
}

void BM_StudiedShow(benchmark::State& state, Watch watch) {
    Unheeding unheeding;
    for (auto _ : state) {
        if (watch == Watch::Unheeding) setStudyObserver(&unheeding);
        if (watch == Watch::EveryFrame) startStudy({});
        if (watch == Watch::Panels) startStudy({.ready = drawPanels});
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
BENCHMARK_CAPTURE(BM_StudiedShow, panels, Watch::Panels)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace zarno
