// The golden show's frame hashes (tests/driver/golden_show.txt), and one frame's study as the
// uninterrupted headless run makes it.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "driver/frame_study.h"

namespace zarno::test {

// Frame number to the FNV-1a hash of its 64,000 pixels.
const std::map<uint32_t, uint64_t>& goldenHashes();

// A frame log's first three columns: frame, tick count and hash, as the golden file has them.
std::string hashColumns(const std::string& logPath);

// The show played on the virtual platform up to the frame, that frame studied.
FrameStudy studyOfFrame(uint32_t frame);

}  // namespace zarno::test
