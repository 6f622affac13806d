// The present step, and the whole show on the virtual platform without any frame sink.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "show.h"

#include "core/buffers.h"
#include "display/blur.h"
#include "display/palette.h"
#include "display/present.h"
#include "display/text.h"
#include "driver/acts.h"
#include "driver/lifecycle.h"
#include "music/playback.h"
#include "platform/sound_kit.h"
#include "platform/virtual/virtual_platform.h"
#include "store/extended_block.h"
#include "store/pack.h"
#include "timing/tick_clock.h"

namespace zarno {
namespace {

void startVirtual() {
    platform::useVirtualPlatform();
    resetEngine();
    installTickClock();
}

}  // namespace

namespace {

// Builds the whole engine anew, so a show can be run repeatedly in one process. The pack is loaded
// into a locked extended block, and PackStart and PackBase both begin at its first byte.
bool startShow() {
    startVirtual();
    ExtendedHandle = allocExtended(320);
    PackBase = PackStart = lockExtended(ExtendedHandle);
    // Both calls give 0 for success; the load is skipped when the open fails, as PackFileHandle
    // would then name no file.
    if (openForReading(ZARNO_BUILD_DIR "/zarno2.pak", PackFileHandle) != 0 ||
        loadFileTail(PackFileHandle, HeightMap, PackSize, PackBase) != 0)
        return false;
    expandFont();
    buildPrecomputedMaps();
    std::string reason;
    return enterGraphics(reason);
}

void stopShow() {
    removeTickClock();
    freeExtended(ExtendedHandle);
}

// What startMusic returned, kept from startShowWithMusic to stopShowWithMusic; nullptr means there
// is no music to stop.
void* PlayingModule = nullptr;

}  // namespace

// Plays the three acts in order on one engine state. False comes only from startShow, before any
// act has run.
bool runHeadlessShow() {
    if (!startShow()) return false;
    runOpeningAct();
    runMiddleAct();
    runClosingAct();
    stopShow();
    return true;
}

bool startShowWithMusic() {
    if (!startShow()) return false;
    platform::setModuleDirectory(ZARNO_BUILD_DIR);
    resetSoundSettings();
    // Set after resetSoundSettings, which would otherwise overwrite the choice, and before
    // startSound, which needs it.
    SoundSettings.deviceNumber = platform::AudioOutputDevice;
    if (!startSound()) return false;
    PlayingModule = startMusic(0);
    return PlayingModule != nullptr;
}

// Undoes startShowWithMusic in reverse: the music stops before the sound system under it, and the
// show's clock and extended block go last.
void stopShowWithMusic() {
    if (PlayingModule) stopMusic(PlayingModule);
    PlayingModule = nullptr;
    stopSound();
    platform::setModuleDirectory("");
    stopShow();
}

namespace {

void BM_PresentFrame(benchmark::State& state) {
    startVirtual();
    for (int i = 0; i < ScreenSize; ++i) FrameBuffer[i] = static_cast<uint8_t>(i * 7);
    for (auto _ : state) {
        // Every pass starts its frame at the current tick, so the present step does not work from
        // the start of an earlier frame.
        FrameStartTick = TickCount;
        presentFrame();
        benchmark::DoNotOptimize(FrameBuffer[32000]);
    }
    removeTickClock();
}
BENCHMARK(BM_PresentFrame);

// The chosen blur is global state, so the fastest one is put back after the loop, also when a
// failed run breaks out of it. Start-up and pack loading are inside the timed part.
void BM_WholeShow(benchmark::State& state, BlurVariant variant) {
    selectBlurVariant(variant);
    for (auto _ : state)
        if (!runHeadlessShow()) {
            state.SkipWithError("no pack in the build directory");
            break;
        }
    state.counters["frames"] = PresentCount;
    selectBlurVariant(fastestBlurVariant());
}

// The whole show with each blur the processor runs.
const bool WholeShowRegistered = [] {
    // Runs during static initialisation, before main. Registering in a loop lets the list depend
    // on what the processor can run.
    for (BlurVariant v : AllBlurVariants)
        if (blurVariantAvailable(v))
            benchmark::RegisterBenchmark((std::string("BM_WholeShow/") + blurVariantName(v)).c_str(), BM_WholeShow, v)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
    return true;
}();

}  // namespace
}  // namespace zarno
