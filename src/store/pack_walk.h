// The walk over a loaded pack that the show makes, resource by resource, without decoding
// into any of the show's buffers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zarno {

struct FrameReport {
    uint32_t offset = 0;  // of the record's length word
    uint16_t length = 0;
    uint32_t reached = 0;  // destination bytes the tokens pass over
    uint16_t hold = 0;
};

struct ResourceReport {
    int number = 0;  // 1 to 9
    const char* name = "";
    uint32_t offset = 0;
    uint32_t end = 0;          // where its last token (or record) ended
    uint32_t reached = 0;      // pictures: destination bytes decoded
    int deltaFrameCount = -1;  // animations only
    std::vector<FrameReport> frames;
};

struct PackReport {
    std::vector<ResourceReport> resources;
    std::string reason;  // the first mismatch; empty when the layout holds
    bool ok() const { return reason.empty(); }
};

// How far a walk looks: every stream's tokens, or only the records that chain an animation's
// frames (its count, each frame's length and hold) and where each resource ends.
enum class WalkDepth { Tokens, Records };

// Walks the pack whose offset 0 is at the given address.
PackReport walkPack(uint32_t start, WalkDepth depth = WalkDepth::Tokens);

}  // namespace zarno
