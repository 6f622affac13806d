// The resource pack as the show walks it: the cursors, the verse lengths, and its check.
#pragma once
#include <cstdint>
#include <string>

#include "store/pack_layout.h"

namespace zarno {

extern uint32_t PackBase;
extern uint32_t PackCursor;
extern uint16_t PictureLength;
extern uint16_t FrameHold;
extern const uint16_t VerseLengths[4];

// The address of pack offset 0 (PackBase as the lock gave it).
extern uint32_t PackStart;
inline uint32_t packOffset(uint32_t address) { return address - PackStart; }

// Walks a loaded pack as the show will: every stream decodes inside its destination and
// every resource starts where the walk expects it. False with a one-line reason otherwise.
bool checkPack(std::string& reason);

void resetPack();

}  // namespace zarno
