/*
 * Draws a height-mapped landscape from far to near; buildLandscapeTables must run before
 * drawLandscape, which reads the depth tables it fills and moves TravelRow on by 2 per frame.
 */
#pragma once
#include <cstdint>
#include <string_view>

#include "core/state.h"

namespace zarno {

struct LandscapeState {
    static constexpr std::string_view Name = "landscape";
    uint8_t DepthScale[100]{};
    uint16_t RowBase[100]{};
    uint16_t ColumnStep[100]{};
    // The row last reached in each column; it carries over from one frame into the next.
    uint8_t ColumnTop[320]{};
    uint8_t ColumnColour[320]{};
    uint8_t TravelRow = 0;
    bool operator==(const LandscapeState&) const = default;
};

inline constexpr auto& DepthScale = Live<LandscapeState>.DepthScale;
inline constexpr auto& RowBase = Live<LandscapeState>.RowBase;
inline constexpr auto& ColumnStep = Live<LandscapeState>.ColumnStep;
inline constexpr auto& ColumnTop = Live<LandscapeState>.ColumnTop;
inline constexpr auto& ColumnColour = Live<LandscapeState>.ColumnColour;
inline constexpr auto& TravelRow = Live<LandscapeState>.TravelRow;

void buildLandscapeTables();
void drawLandscape();

}  // namespace zarno
