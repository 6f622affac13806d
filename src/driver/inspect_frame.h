// --inspect-frame N --to DIR: one frame's study written as files. DIR is made when it is not
// there, and every file goes in whole beside the others only once all of them are written.
#pragma once
#include <string>

#include "driver/frame_study.h"

namespace zarno {

// Whether the files can be written in dir; false with the reason, before the show starts.
bool checkInspectionDirectory(const std::string& dir, std::string& error);

// Every stage as stage-NN-KEY.png, palette.png, palette.json, state.json and the source pictures
// (source-*.png); false with a one-line message and nothing written.
bool writeInspection(const std::string& dir, const FrameStudy& study, std::string& error);

}  // namespace zarno
