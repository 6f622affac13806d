#include "platform/extended.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace zarno::platform {

namespace {

constexpr uint16_t NoHandle = 0xFFFF;
constexpr uint16_t BlockHandle = 1;

// The stand-in keeps one block, as the show uses one.
std::vector<uint8_t> Block;
bool Allocated = false;
int LockCount = 0;

}  // namespace

// A size of at most 65,535 KB keeps every address of the block below 4 GB.
uint16_t xmsAllocate(uint16_t kilobytes) {
    if (Allocated || kilobytes == 0) return NoHandle;
    try {
        Block.assign(size_t(kilobytes) * 1024, 0);
    } catch (const std::bad_alloc&) {
        return NoHandle;  // no memory for the block: the driver's answer for a failed allocation
    }
    Allocated = true;
    LockCount = 0;
    return BlockHandle;
}

uint32_t xmsLock(uint16_t handle) {
    if (!Allocated || handle != BlockHandle) return 0;
    ++LockCount;
    return ExtendedBase;
}

void xmsUnlock(uint16_t handle) {
    if (Allocated && handle == BlockHandle && LockCount > 0) --LockCount;
}

uint16_t xmsFree(uint16_t handle) {
    // A driver refuses to free a block that is still locked.
    if (!Allocated || handle != BlockHandle || LockCount > 0) return 0;
    Block.clear();
    Block.shrink_to_fit();
    Allocated = false;
    return 1;
}

uint32_t xmsFreeKilobytes() {
    std::FILE* info = std::fopen("/proc/meminfo", "r");
    if (!info) return 0;
    char line[256];
    unsigned long kilobytes = 0;
    while (std::fgets(line, sizeof line, info)) {
        if (std::sscanf(line, "MemAvailable: %lu kB", &kilobytes) == 1) break;
    }
    std::fclose(info);
    return kilobytes > 0xFFFFFFFFul ? 0xFFFFFFFFu : uint32_t(kilobytes);
}

bool inBlock(uint32_t address) { return Allocated && address >= ExtendedBase && address - ExtendedBase < Block.size(); }

uint8_t readByte(uint32_t address) { return inBlock(address) ? Block[address - ExtendedBase] : 0; }

uint16_t readWord(uint32_t address) { return uint16_t(readByte(address) | (readByte(address + 1) << 8)); }

void writeBytes(uint32_t address, const uint8_t* source, uint32_t count) {
    if (!Allocated || count == 0) return;
    // Only the part of the range that lies in the block is written.
    const uint64_t first = std::max<uint64_t>(address, ExtendedBase);
    const uint64_t last = std::min<uint64_t>(uint64_t(address) + count, uint64_t(ExtendedBase) + Block.size());
    if (first >= last) return;
    std::memcpy(Block.data() + (first - ExtendedBase), source + (first - address), size_t(last - first));
}

void resetExtended() {
    Block.clear();
    Block.shrink_to_fit();
    Allocated = false;
    LockCount = 0;
}

}  // namespace zarno::platform
