// The inspector's panels: one frame's study drawn as a picture of its own, in the 8x8 font, for
// the window and the page to show beside the frame.
#pragma once
#include <cstddef>
#include <cstdint>

#include "driver/frame_study.h"

namespace zarno {

inline constexpr int PanelWidth = 640;
inline constexpr int PanelHeight = 640;

// What the viewer looks at: the stage shown (an index into the study's stages) and the pixel
// under the probe.
struct PanelView {
    size_t stage = 0;
    int probeX = 160, probeY = 100;
};

// PanelWidth x PanelHeight pixels, 0x00RRGGBB, rows one after the other.
void drawInspectorPanel(const FrameStudy& study, const PanelView& view, uint32_t* pixels);

}  // namespace zarno
