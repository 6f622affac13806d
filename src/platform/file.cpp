#include "platform/file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zarno::platform {

namespace {

// The pack is appended to the program itself.
std::string PackPath = "/proc/self/exe";

}  // namespace

std::string packFilePath() { return PackPath; }

void setPackFilePath(const std::string& path) { PackPath = path; }

bool openForRead(const std::string& path, int& handle) {
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    handle = fd;
    return true;
}

bool seekFromEnd(int handle, int64_t offset) {
    if (offset > 0) return false;
    return ::lseek(handle, off_t(offset), SEEK_END) >= 0;
}

bool readInto(int handle, uint8_t* buffer, uint32_t count) {
    // A regular file gives its bytes in one read; the loop only covers interrupted reads.
    uint32_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(handle, buffer + done, count - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) break;
        done += uint32_t(got);
    }
    return true;
}

}  // namespace zarno::platform
