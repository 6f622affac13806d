// The timeline: three acts run back to back.
#pragma once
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

void runOpeningAct();
void runMiddleAct();
void runClosingAct();

}  // namespace zarno
