#include "platform/file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace zarno::platform {

namespace {

// The pack is appended to the program itself.
std::string PackPath = "/proc/self/exe";

std::string LastError;
bool LastMissing = false;  // the last failure was a path with nothing at it

bool fail(const std::string& why) {
    LastError = why;
    LastMissing = false;
    return false;
}

bool failErrno() { return fail(std::strerror(errno)); }

// Closes the handle and keeps the reason of the failure that made it necessary.
bool closeAndFail(int fd, const std::string& why) {
    ::close(fd);
    return fail(why);
}

}  // namespace

std::string packFilePath() { return PackPath; }

void setPackFilePath(const std::string& path) { PackPath = path; }

bool openForRead(const std::string& path, int& handle) {
    // O_NONBLOCK makes the open of a FIFO return at once instead of waiting for a writer; the
    // type is then checked on the handle itself, so nothing can be swapped in between.
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        fail(std::strerror(error));
        LastMissing = error == ENOENT;
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) return closeAndFail(fd, std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return closeAndFail(fd, "is a directory");
    if (!S_ISREG(info.st_mode)) return closeAndFail(fd, "not a regular file");
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return closeAndFail(fd, std::strerror(errno));
    handle = fd;
    return true;
}

bool seekFromEnd(int handle, int64_t offset) {
    if (offset > 0) return fail("cannot move past the end");
    struct stat info {};
    if (::fstat(handle, &info) != 0) return failErrno();
    if (info.st_size < -offset)
        return fail("holds " + std::to_string(info.st_size) + " bytes, fewer than the " + std::to_string(-offset) +
                    " to read from its end");
    if (::lseek(handle, off_t(offset), SEEK_END) < 0) return failErrno();
    return true;
}

int64_t fileSize(int handle) {
    struct stat info {};
    if (::fstat(handle, &info) != 0) return -1;
    return int64_t(info.st_size);
}

bool readInto(int handle, uint8_t* buffer, uint32_t count) {
    uint32_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(handle, buffer + done, count - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            return failErrno();
        }
        // Deviation: a read that ends early is a failed read, not a buffer filled in part.
        if (got == 0) return fail("ends after " + std::to_string(done) + " of " + std::to_string(count) + " bytes");
        done += uint32_t(got);
    }
    return true;
}

FileRead readWholeFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes) {
    bytes.clear();
    int fd = -1;
    if (!openForRead(path, fd)) return LastMissing ? FileRead::Missing : FileRead::Failed;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        closeAndFail(fd, std::strerror(errno));
        return FileRead::Failed;
    }
    const uint64_t size = uint64_t(info.st_size);
    if (size > limit) {
        closeAndFail(fd,
                     "holds " + std::to_string(size) + " bytes, more than the " + std::to_string(limit) + " allowed");
        return FileRead::Failed;
    }
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        closeAndFail(fd, "not enough memory to read its " + std::to_string(size) + " bytes");
        return FileRead::Failed;
    }
    bool ok = true;
    for (uint64_t at = 0; ok && at < size; at += UINT32_MAX)
        ok = readInto(fd, bytes.data() + at, uint32_t(std::min<uint64_t>(size - at, UINT32_MAX)));
    ::close(fd);
    if (ok) return FileRead::Read;
    std::vector<uint8_t>().swap(bytes);
    return FileRead::Failed;
}

const std::string& fileError() { return LastError; }

}  // namespace zarno::platform
