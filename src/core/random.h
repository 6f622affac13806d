// The one shared generator: every run draws the same sequence from seed 0.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/state.h"

namespace zarno {

struct RandomState {
    static constexpr std::string_view Name = "random";
    uint32_t RandSeed = 0;
    uint64_t RandomDraws = 0;  // how many numbers were drawn (for tests and the frame log)
    bool operator==(const RandomState&) const = default;
};

inline constexpr auto& RandSeed = Live<RandomState>.RandSeed;
inline constexpr auto& RandomDraws = Live<RandomState>.RandomDraws;

// Advances RandSeed and gives its high 16 bits modulo n (0 when n is 0).
uint16_t random(uint16_t n);

}  // namespace zarno
