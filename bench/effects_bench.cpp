// Cost per call of the film-look copies and the effects that run every frame, and of the
// terrain build that runs once at start-up.
#include <benchmark/benchmark.h>

#include "core/buffers.h"
#include "core/random.h"
#include "display/film_look.h"
#include "effects/discs.h"
#include "effects/landscape.h"
#include "effects/starburst.h"
#include "effects/terrain.h"
#include "effects/zoom.h"

namespace zarno {
namespace {

// Brings the shared state to a fixed start for every benchmark here, outside the timed loop. The
// order matters: resetBuffers zeroes RowOffsets and HalfFrame, so the row table and the test
// pattern have to be filled after it.
void startEffects() {
    resetBuffers();
    resetPart<RandomState>();
    resetPart<DiscState>();
    resetPart<LandscapeState>();
    fillRowOffsets();
    // The cast keeps the low byte, so the pattern wraps: pixel 19 is 247 and pixel 20 is 260 - 256
    // = 4. As 13 is odd, each run of 256 pixels holds every byte value once.
    for (int i = 0; i < HalfSize; ++i) HalfFrame[i] = static_cast<uint8_t>(i * 13);
}

void BM_DrawFilmFrame(benchmark::State& state) {
    startEffects();
    for (auto _ : state) {
        drawFilmFrame();
        benchmark::DoNotOptimize(FrameBuffer[32000]);
    }
}
BENCHMARK(BM_DrawFilmFrame);

void BM_DrawSoftFilmFrame(benchmark::State& state) {
    startEffects();
    for (auto _ : state) {
        drawSoftFilmFrame();
        benchmark::DoNotOptimize(FrameBuffer[32000]);
    }
}
BENCHMARK(BM_DrawSoftFilmFrame);

void BM_StarburstFrame(benchmark::State& state) {
    startEffects();
    for (auto _ : state) {
        fadeHalfFrame();
        // The fade and 51 lines from the centre (80, 50) count as one frame. The generator is not
        // reset between iterations, so its sequence runs on and the end points vary.
        for (int ray = 0; ray < 51; ++ray) {
            const auto x = static_cast<int16_t>(random(160));
            const auto y = static_cast<int16_t>(random(100));
            drawStarLine(80, 50, x, y, 200);
        }
        // 8080 is 50 * 160 + 80, the centre pixel of the half-size picture.
        benchmark::DoNotOptimize(HalfFrame[8080]);
    }
}
BENCHMARK(BM_StarburstFrame);

void BM_DrawDiscs(benchmark::State& state) {
    startEffects();
    for (auto _ : state) {
        drawDiscs();
        benchmark::DoNotOptimize(HalfFrame[8080]);
    }
}
BENCHMARK(BM_DrawDiscs);

void BM_ZoomHeldFrame(benchmark::State& state) {
    startEffects();
    // Has to come after startEffects, whose resetBuffers call zeroes HeldFrame.
    holdFrame();
    ZoomFactor = static_cast<uint16_t>(state.range(0));
    for (auto _ : state) {
        zoomHeldFrame();
        benchmark::DoNotOptimize(HalfFrame[8080]);
    }
}
BENCHMARK(BM_ZoomHeldFrame)->Arg(64)->Arg(32)->Arg(2);

void BM_DrawLandscape(benchmark::State& state) {
    startEffects();
    // The maps are built once before the loop, so only the drawing is timed.
    buildLandscapeTables();
    buildHeightMap();
    buildShadeMap();
    for (auto _ : state) {
        drawLandscape();
        benchmark::DoNotOptimize(HalfFrame[8080]);
    }
}
BENCHMARK(BM_DrawLandscape);

void BM_BuildTerrain(benchmark::State& state) {
    startEffects();
    for (auto _ : state) {
        // Puts the generator back to its starting state, so no iteration depends on how many
        // numbers earlier ones drew.
        resetPart<RandomState>();
        buildLandscapeTables();
        buildHeightMap();
        buildShadeMap();
        benchmark::DoNotOptimize(ShadeMap[32768]);
    }
}
BENCHMARK(BM_BuildTerrain)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarno
