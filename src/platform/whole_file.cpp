#include "platform/whole_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zarno::platform {

namespace {

// The temporaries a signal handler must be able to remove, kept where it can read them
// without taking a lock or allocating: a path is complete before its slot is marked used.
constexpr int Slots = 8;
char SlotPath[Slots][PATH_MAX];
volatile sig_atomic_t SlotUsed[Slots] = {};

int takeSlot(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < Slots; ++i) {
        if (SlotUsed[i]) continue;
        std::memcpy(SlotPath[i], path.c_str(), path.size() + 1);
        SlotUsed[i] = 1;
        return i;
    }
    return -1;  // more at once than the table holds: still whole, only not removed on a signal
}

void freeSlot(int& slot) {
    if (slot >= 0) SlotUsed[slot] = 0;
    slot = -1;
}

// The mode a new file gets from open(2): 0666 less the umask, which can only be read by
// setting it.
mode_t newFileMode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(022);
        ::umask(mask);
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

std::string directoryOf(const std::string& target) {
    const std::filesystem::path parent = std::filesystem::path(target).parent_path();
    return parent.empty() ? "." : parent.string();
}

}  // namespace

bool WholeFile::open(const std::string& target, std::string& error) {
    discard();
    failure_ = 0;
    std::string pattern = directoryOf(target) + "/.zarno2-XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot write " + target + ": " + std::strerror(errno);
        return false;
    }
    slot_ = takeSlot(pattern);
    temporary_ = pattern;
    target_ = target;
    // An existing file keeps its permissions; a new one gets those that open(2) would give it.
    struct stat old {};
    const bool replaces = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    ::fchmod(fd, replaces ? old.st_mode & 07777 : newFileMode());
    stream_ = ::fdopen(fd, "wb");
    if (!stream_) {
        error = "cannot write " + target + ": " + std::strerror(errno);
        ::close(fd);
        discard();
        return false;
    }
    return true;
}

bool WholeFile::write(const void* data, size_t size) {
    if (!stream_ || failure_ != 0) return false;
    errno = 0;
    if (size == 0 || std::fwrite(data, 1, size, stream_) == size) return true;
    failure_ = errno ? errno : EIO;
    return false;
}

std::string WholeFile::writeFailure() const { return failure_ ? std::strerror(failure_) : std::string(); }

bool WholeFile::commit(std::string& error) {
    if (!stream_) {
        error = "cannot write " + target_ + ": nothing was opened";
        return false;
    }
    if (failure_ == 0 && std::fflush(stream_) != 0) failure_ = errno ? errno : EIO;
    if (std::fclose(stream_) != 0 && failure_ == 0) failure_ = errno ? errno : EIO;
    stream_ = nullptr;
    if (failure_ != 0) {
        error = "cannot write " + target_ + ": " + std::strerror(failure_);
        discard();
        return false;
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = "cannot write " + target_ + ": " + std::strerror(errno);
        discard();
        return false;
    }
    freeSlot(slot_);
    temporary_.clear();
    return true;
}

void WholeFile::discard() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    freeSlot(slot_);
}

void removeUnfinishedFiles() {
    for (int i = 0; i < Slots; ++i)
        if (SlotUsed[i]) ::unlink(SlotPath[i]);
}

}  // namespace zarno::platform
