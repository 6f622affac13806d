// The run-length encoder: one stream of exactly the packed length that a resource is given.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace zarno::pack {

struct Encoded {
    std::vector<uint8_t> bytes;   // exactly the budget
    std::vector<uint8_t> pixels;  // what the stream decodes to (for delta frames: the new frame)
    int changed = 0;              // pixels that had to give up their colour to fit the budget
};

// Encodes target into exactly budget bytes. With previous (a delta frame), pixels equal to
// the previous frame are skipped and a changed pixel of value 1 becomes 0; otherwise value 1
// becomes 0 everywhere except at keepOne (-1: nowhere). Throws std::runtime_error when no
// stream of that length can hold the pixels.
Encoded encodeStream(std::span<const uint8_t> target, uint32_t budget, const uint8_t* previous = nullptr,
                     int keepOne = -1);

}  // namespace zarno::pack
