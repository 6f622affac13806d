// The extended-memory stand-in: blocks reached by 32-bit addresses that are never 0.
#pragma once
#include <cstdint>

namespace zarno::platform {

inline constexpr uint32_t ExtendedBase = 0x100000;  // the first byte above the first megabyte

// Driver-style results: a handle or 0xFFFF; a linear address or 0; 1 when freed.
uint16_t xmsAllocate(uint16_t kilobytes);
uint32_t xmsLock(uint16_t handle);
void xmsUnlock(uint16_t handle);
uint16_t xmsFree(uint16_t handle);
uint32_t xmsFreeKilobytes();

// Reads and writes at linear addresses; outside the block reads give 0 and writes are dropped.
uint8_t readByte(uint32_t address);
uint16_t readWord(uint32_t address);
void writeBytes(uint32_t address, const uint8_t* source, uint32_t count);
bool inBlock(uint32_t address);

void resetExtended();

}  // namespace zarno::platform
