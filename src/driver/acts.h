// The timeline: three acts run back to back.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "core/state.h"

namespace zarno {

struct StarburstState {
    static constexpr std::string_view Name = "starburst";
    uint8_t StarburstBrightness = 0;
    bool operator==(const StarburstState&) const = default;
};

inline constexpr auto& StarburstBrightness = Live<StarburstState>.StarburstBrightness;

extern const uint8_t PanColumns[50];
extern const uint8_t PanRows[50];
extern const std::string_view VerseTexts[4];
extern const std::string_view GreetingTexts[7];

// A scene, from its beginScene to the next scene's: every scene is played by one such function,
// so the show can be played from the start of any scene.
using ScenePlayer = void (*)();
extern const std::array<ScenePlayer, 5> OpeningScenes;
extern const std::array<ScenePlayer, 7> MiddleScenes;
extern const std::array<ScenePlayer, 18> ClosingScenes;

// Each act plays its scenes in turn.
void runOpeningAct();
void runMiddleAct();
void runClosingAct();

// The show from the start of scene `first` (from 1, in SceneNames' order) to its end; from 1,
// the three acts.
void playShowFrom(uint8_t first);

}  // namespace zarno
