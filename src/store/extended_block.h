// The memory unit: banner and checks, the 320 KB block, and loading the pack from a file.
#pragma once
#include <cstdint>
#include <string>

namespace zarno {

extern uint16_t ExtendedHandle;
extern int PackFileHandle;

// Writes the banner and check lines; false when a check failed (its line already written).
bool initFlatMemory();
uint16_t allocExtended(uint16_t kilobytes);
uint32_t lockExtended(uint16_t handle);
void unlockExtended(uint16_t handle);
uint16_t freeExtended(uint16_t handle);
uint8_t openForReading(const std::string& name, int& handle);
uint8_t loadFileTail(int handle, uint8_t* buffer, uint32_t length, uint32_t destination);

}  // namespace zarno
