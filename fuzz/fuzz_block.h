// The extended block the fuzz targets load their input into, with fresh pictures beside it.
#pragma once
#include <cstdint>

#include "core/buffers.h"
#include "platform/extended.h"

namespace zarno::fuzz {

// Reserves the pictures and locks a 320 KB block; the address of its first byte.
inline uint32_t lockedBlock() {
    resetBuffers();
    const uint16_t handle = platform::xmsAllocate(320);
    return platform::xmsLock(handle);
}

}  // namespace zarno::fuzz
