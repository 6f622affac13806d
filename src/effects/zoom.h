/*
 * Redraws HalfFrame scaled from a copy, ZoomFactor / 64 source pixels per target pixel; holdFrame
 * comes before zoomHeldFrame.
 */
#pragma once
#include <cstdint>
#include <string_view>

#include "core/state.h"

namespace zarno {

struct ZoomState {
    static constexpr std::string_view Name = "zoom";
    uint16_t ZoomFactor = 0;
    bool operator==(const ZoomState&) const = default;
};

inline constexpr auto& ZoomFactor = Live<ZoomState>.ZoomFactor;

void holdFrame();
void zoomHeldFrame();

}  // namespace zarno
