#include "store/extended_block.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/extended.h"
#include "platform/file.h"

namespace zarno {

uint16_t ExtendedHandle = 0;
int PackFileHandle = -1;

namespace {

// The largest multiple of four that a 16-bit read count can hold.
constexpr uint32_t TransferChunk = 65532;

}  // namespace

bool initFlatMemory() {
    // There is no processor mode to check and no driver to find: the block is always at hand,
    // so only the banner and the two report lines remain.
    platform::writeLine("zarno2 memory unit: 32-bit flat pack block");
    platform::writeLine("Local A20 line   : enabled!");
    platform::writeLine("memory libre     : " + std::to_string(platform::xmsFreeKilobytes()) + "KB");
    return true;
}

uint16_t allocExtended(uint16_t kilobytes) { return platform::xmsAllocate(kilobytes); }

uint32_t lockExtended(uint16_t handle) { return platform::xmsLock(handle); }

void unlockExtended(uint16_t handle) { platform::xmsUnlock(handle); }

uint16_t freeExtended(uint16_t handle) { return platform::xmsFree(handle); }

uint8_t openForReading(const std::string& name, int& handle) {
    int opened = -1;
    if (!platform::openForRead(name, opened)) return 1;
    handle = opened;
    return 0;
}

uint8_t loadFileTail(int handle, uint8_t* buffer, uint32_t length, uint32_t destination) {
    // Deviation: a file shorter than the tail cannot be positioned; that counts as a failed
    // read, so nothing from the file's start is copied in as if it were the pack.
    if (!platform::seekFromEnd(handle, -int64_t(length))) return 1;
    uint32_t remaining = length;
    while (remaining != 0) {
        const uint32_t chunk = std::min(remaining, TransferChunk);
        if (!platform::readInto(handle, buffer, chunk)) return 1;
        platform::writeBytes(destination, buffer, chunk);
        destination += chunk;
        remaining -= chunk;
    }
    return 0;
}

}  // namespace zarno
