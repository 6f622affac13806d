// A frame's study as JSON, the same for --inspect-frame, the window's inspector and the page:
// the state (state.json) and the palette (palette.json). The keys are stable; zarno2(6) lists
// them.
#pragma once
#include <string>

#include "driver/frame_study.h"

namespace zarno {

std::string stateJson(const FrameStudy& study);
std::string paletteJson(const FrameStudy& study);

// "stage-01-carried.png": the stage's place in the frame, from 1, and its key.
std::string stageFileName(size_t index, Stage stage);

}  // namespace zarno
