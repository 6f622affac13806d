// The ten orbiting discs, drawn into HalfFrame.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "core/state.h"

namespace zarno {

struct DiscPoint {
    int16_t first, second, third;
    uint8_t step;
};

// 128 sin(2 pi i / 256) truncated toward zero, the extremes held at +-127; the cosine is the
// sine a quarter turn on.
extern const std::array<int16_t, 256> SineTable;
extern const std::array<int16_t, 256> CosineTable;
extern const DiscPoint DiscPoints[10];

struct DiscState {
    static constexpr std::string_view Name = "discs";
    uint8_t DiscAngle[10]{};
    bool operator==(const DiscState&) const = default;
};

inline constexpr auto& DiscAngle = Live<DiscState>.DiscAngle;

void drawDiscs();
void fillDisc(int16_t x, int16_t y, int16_t r);

}  // namespace zarno
