// The resource pack as the show walks it: the cursors, the verse lengths, and its check.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/state.h"
#include "store/pack_layout.h"

namespace zarno {

struct PackState {
    static constexpr std::string_view Name = "pack";
    uint32_t PackBase = 0;
    uint32_t PackCursor = 0;
    uint16_t PictureLength = 0;
    uint16_t FrameHold = 0;
    uint32_t PackStart = 0;  // the address of pack offset 0 (PackBase as the lock gave it)
    bool operator==(const PackState&) const = default;
};

inline constexpr auto& PackBase = Live<PackState>.PackBase;
inline constexpr auto& PackCursor = Live<PackState>.PackCursor;
inline constexpr auto& PictureLength = Live<PackState>.PictureLength;
inline constexpr auto& FrameHold = Live<PackState>.FrameHold;
inline constexpr auto& PackStart = Live<PackState>.PackStart;

extern const uint16_t VerseLengths[4];

inline uint32_t packOffset(uint32_t address) { return address - PackStart; }

// Walks a loaded pack as the show will: every stream decodes inside its destination and
// every resource starts where the walk expects it. False with a one-line reason otherwise.
bool checkPack(std::string& reason);
// Only the animations' records and where each resource ends, in a few hundred reads: enough to
// tell a pack from bytes that are none (a program cut short or stripped of the pack on its end).
bool checkPackRecords(std::string& reason);

}  // namespace zarno
