// Moves of the viewed show, in process on the virtual platform with the music on: the engine
// time from the key to the frame it lands on presented, for the first move forward (which maps
// the show by replaying it whole) and for moves to random frames after it; and the memory the
// kept states and music hold. Each move lands on a frame and moves on from there.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "display/present.h"
#include "driver/viewer.h"
#include "platform/viewer_keys.h"
#include "show.h"

namespace zarno {
namespace {

using Clock = std::chrono::steady_clock;

struct Moves {
    std::vector<uint32_t> landings;  // the frame each move lands on, in order
    std::vector<Clock::time_point> keyTaken, landed;
    size_t next = 0;
    KeptForMoves kept;
};

Moves Run;

// Told of every frame presented: a key is taken after the frame it waits for, and the move it
// makes has landed when its frame is presented.
void onFrame(const PresentedFrame& frame) {
    const auto now = Clock::now();
    if (Run.next > 0 && Run.landed.size() < Run.next && frame.number == Run.landings[Run.next - 1])
        Run.landed.push_back(now);
    if (Run.next < Run.landings.size() && Run.landed.size() == Run.next &&
        frame.number == (Run.next == 0 ? 100 : Run.landings[Run.next - 1])) {
        Run.keyTaken.push_back(now);
        ++Run.next;
    }
}

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_MoveToAnyFrame(benchmark::State& state) {
    const int moves = int(state.range(0));
    std::vector<double> first, median, worst;
    for (auto _ : state) {
        Run = Moves{};
        std::mt19937 random(2291);
        Run.landings.push_back(2200);  // forward past what was played: the show is mapped first
        for (int i = 0; i < moves; ++i)
            Run.landings.push_back(std::uniform_int_distribution<uint32_t>(1, 2291)(random));
        std::vector<platform::ScriptedKey> keys = {{1, platform::ViewerKey::Louder}};
        uint32_t at = 100;
        for (uint32_t landing : Run.landings) {
            keys.push_back({at, platform::ViewerKey::ToFrame, landing});
            at = landing;
        }
        if (!startShowWithMusic()) {
            state.SkipWithError("no pack or module in the build directory");
            return;
        }
        platform::scriptViewerKeys(keys);
        ViewerSettings viewer;
        viewer.frames = onFrame;
        std::string error;
        runViewedShow(viewer, error);
        platform::scriptViewerKeys({});
        Run.kept = keptForMoves();
        stopShowWithMusic();
        if (Run.landed.size() != Run.landings.size()) {
            state.SkipWithError("a move did not land");
            return;
        }
        std::vector<double> times;
        for (size_t i = 1; i < Run.landed.size(); ++i) times.push_back(milliseconds(Run.landed[i] - Run.keyTaken[i]));
        std::sort(times.begin(), times.end());
        first.push_back(milliseconds(Run.landed[0] - Run.keyTaken[0]));
        median.push_back(times[times.size() / 2]);
        worst.push_back(times.back());
    }
    const auto middle = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["first_ms"] = middle(first);
    state.counters["median_ms"] = middle(median);
    state.counters["worst_ms"] = middle(worst);
    state.counters["states_MB"] = double(Run.kept.states) / (1 << 20);
    state.counters["music_MB"] = double(Run.kept.music) / (1 << 20);
}
BENCHMARK(BM_MoveToAnyFrame)->Arg(30)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarno
