// The token loop that every decoder shares, open to the pack walk and the content tools.
#pragma once
#include <cstdint>

namespace zarno {

struct TokenRun {
    uint32_t source = 0;   // the address after the last token read
    uint32_t reached = 0;  // destination bytes passed over, written or skipped, from the start
    bool clipped = false;  // some pixels fell past the destination's end and were dropped
};

// Decodes the tokens at source until a whole token ends at or past end (at least one token).
// Writes go to destination[0, room); a null destination only counts. With transparentOne,
// value 1 leaves its pixels as they are.
TokenRun runTokens(uint32_t source, uint32_t end, uint8_t* destination, uint32_t room, bool transparentOne);

}  // namespace zarno
