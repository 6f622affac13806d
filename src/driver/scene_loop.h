// The scenes: their names, and the two shapes every scene loop has.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/state.h"
#include "core/study.h"
#include "display/present.h"
#include "timing/tick_clock.h"

namespace zarno {

struct SceneState {
    static constexpr std::string_view Name = "scene";
    uint8_t SceneNumber = 0;  // the scene being played, from 1 in the show's order; 0 before the first
    bool operator==(const SceneState&) const = default;
};

inline constexpr auto& SceneNumber = Live<SceneState>.SceneNumber;

// The name of a scene by its number; "" for 0.
std::string_view sceneName(uint8_t number);

// Called at the start of every scene with its name: the exports, and tests.
using SceneObserver = void (*)(const char* name);
void setSceneObserver(SceneObserver observer);
void beginScene(const char* name);

// Reset the counter, then frames until a present leaves TickCount above the threshold.
// afterPresent runs after each present and before the test.
template <class Steps, class After>
void timedScene(uint16_t threshold, Steps&& steps, After&& afterPresent) {
    TickCount = 0;
    do {
        FrameStartTick = TickCount;
        if (Study) [[unlikely]]
            Study->loop(LoopKind::Timed, threshold, static_cast<uint16_t>(FrameStartTick));
        steps();
        presentFrame();
        afterPresent();
    } while (static_cast<uint16_t>(TickCount.load()) <= threshold);
}

template <class Steps>
void timedScene(uint16_t threshold, Steps&& steps) {
    timedScene(threshold, steps, [] {});
}

// A fixed number of frames; the counter is not reset.
template <class Steps>
void countedLoop(int frames, Steps&& steps) {
    for (int i = 0; i < frames; ++i) {
        FrameStartTick = TickCount;
        if (Study) [[unlikely]]
            Study->loop(LoopKind::Counted, static_cast<uint16_t>(frames), static_cast<uint16_t>(i + 1));
        steps();
        presentFrame();
    }
}

}  // namespace zarno
