#include "platform/whole_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zarno::platform {

namespace {

// The temporaries that the way out of the process (a signal handler among them) must be able
// to remove, kept where it can read them without a lock or an allocation. A slot is claimed,
// then its path written, then marked ready; only ready slots are removed.
constexpr int Slots = 16;
enum SlotState { Free, Claimed, Ready };
char SlotPath[Slots][PATH_MAX];
std::atomic<int> SlotStates[Slots] = {};
static_assert(std::atomic<int>::is_always_lock_free);

int takeSlot(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < Slots; ++i) {
        int expected = Free;
        if (!SlotStates[i].compare_exchange_strong(expected, Claimed)) continue;
        std::memcpy(SlotPath[i], path.c_str(), path.size() + 1);
        SlotStates[i].store(Ready);
        return i;
    }
    return -1;  // more at once than the table holds: still whole, only not removed at the end
}

void freeSlot(int& slot) {
    if (slot >= 0) SlotStates[slot].store(Free);
    slot = -1;
}

// A new file beside the target, made as open(2) makes any new file (so it has the mode the
// umask gives), under a name no other file has.
int createTemporary(const std::string& directory, std::string& made) {
    static std::atomic<unsigned> Counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name =
            directory + "/.zarno2-" + std::to_string(::getpid()) + "-" + std::to_string(Counter.fetch_add(1)) + ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            made.swap(name);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

std::string directoryOf(const std::string& target) {
    const std::filesystem::path parent = std::filesystem::path(target).parent_path();
    return parent.empty() ? "." : parent.string();
}

// The file that target names once its symbolic links are followed (as the kernel follows them,
// at most 40): an output written through a link replaces the link's end and keeps the link. A
// link that leads nowhere ends at the file it would make. False with errno set.
bool endOfLinks(const std::string& target, std::string& end) {
    end = target;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(end.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR;
        if (!S_ISLNK(info.st_mode)) return true;
        if (hops == 40) {
            errno = ELOOP;
            return false;
        }
        char link[PATH_MAX];
        const ssize_t size = ::readlink(end.c_str(), link, sizeof link - 1);
        if (size < 0) return false;
        const std::string to(link, size_t(size));
        end = (!to.empty() && to.front() == '/') || directoryOf(end) == "." ? to : directoryOf(end) + "/" + to;
    }
}

}  // namespace

bool writableDirectory(const std::string& directory, std::string& reason) {
    struct stat info {};
    int failure = 0;
    if (::stat(directory.c_str(), &info) != 0)
        failure = errno;
    else if (!S_ISDIR(info.st_mode))
        failure = ENOTDIR;
    else if (::access(directory.c_str(), W_OK | X_OK) != 0)
        failure = errno;
    if (failure == 0) return true;
    reason = directory + ": " + std::strerror(failure);
    return false;
}

namespace {

// The checks of a target whose links, if any, are followed: end is the file to be written.
bool checkEnd(const std::string& end, std::string& reason) {
    const std::string directory = directoryOf(end);
    if (!writableDirectory(directory, reason)) return false;
    const std::string name = std::filesystem::path(end).filename().string();
    const long longest = ::pathconf(directory.c_str(), _PC_NAME_MAX);
    if (name.empty() || name == "." || name == "..") {
        reason = end + ": not a file name";
        return false;
    }
    if ((longest > 0 && name.size() > size_t(longest)) || end.size() >= PATH_MAX) {
        reason = end + ": " + std::strerror(ENAMETOOLONG);
        return false;
    }
    struct stat info {};
    if (::stat(end.c_str(), &info) != 0) {
        if (errno == ENOENT) return true;
        reason = end + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        reason = end + ": is a directory";
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = end + ": not a regular file";
        return false;
    }
    // The rename could replace a file its owner made read-only; that is refused as a write is.
    if (::access(end.c_str(), W_OK) != 0) {
        reason = end + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// The file a write to target replaces, checked; false with the reason.
bool outputEnd(const std::string& target, std::string& end, std::string& reason) {
    const std::string name = std::filesystem::path(target).filename().string();
    if (name.empty() || name == "." || name == "..") {
        reason = target + ": not a file name";
        return false;
    }
    if (target.size() >= PATH_MAX) {
        reason = target + ": " + std::strerror(ENAMETOOLONG);
        return false;
    }
    if (!endOfLinks(target, end)) {
        reason = target + ": " + std::strerror(errno);
        return false;
    }
    return checkEnd(end, reason);
}

}  // namespace

namespace {

// A file by its device and inode, or one still to be made by its directory's and its name.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;
    bool operator==(const Identity&) const = default;
};

bool identify(const std::string& path, Identity& identity) {
    std::string end;
    if (path.empty() || !endOfLinks(path, end)) return false;
    struct stat info {};
    if (::stat(end.c_str(), &info) == 0) {
        identity = {info.st_dev, info.st_ino, ""};
        return true;
    }
    if (::stat(directoryOf(end).c_str(), &info) != 0) return false;
    identity = {info.st_dev, info.st_ino, std::filesystem::path(end).filename().string()};
    return true;
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
    Identity first, second;
    return identify(a, first) && identify(b, second) && first == second;
}

bool checkOutputTarget(const std::string& target, std::string& reason) {
    std::string end;
    return outputEnd(target, end, reason);
}

bool checkOutputDirectory(const std::string& directory, std::string& reason) {
    std::filesystem::path at = std::filesystem::absolute(directory);
    std::error_code ignored;
    while (!std::filesystem::exists(at, ignored) && at.has_relative_path()) at = at.parent_path();
    if (writableDirectory(at.string(), reason)) return true;
    if (at != std::filesystem::absolute(directory)) reason = directory + ": cannot be made: " + reason;
    return false;
}

bool WholeFile::open(const std::string& target, std::string& error) {
    discard();
    failure_ = 0;
    std::string end, reason, made;
    if (!outputEnd(target, end, reason)) {
        error = "cannot write " + target + ": " + reason;
        return false;
    }
    // Nothing that may run out of memory comes between the temporary's making and its handing
    // to discard().
    target_ = target;
    end_.swap(end);
    const int fd = createTemporary(directoryOf(end_), made);
    if (fd < 0) {
        error = "cannot write " + target + ": " + std::strerror(errno);
        return false;
    }
    slot_ = takeSlot(made);
    temporary_.swap(made);
    // The file it replaces keeps its permissions.
    struct stat old {};
    if (::stat(end_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
    stream_ = ::fdopen(fd, "wb");
    if (!stream_) {
        const int failure = errno;
        ::close(fd);
        discard();
        error = "cannot write " + target + ": " + std::strerror(failure);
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

bool WholeFile::finish(std::string& error) {
    if (!stream_) {
        error = "cannot write " + target_ + ": nothing was opened";
        return false;
    }
    if (failure_ == 0 && std::fflush(stream_) != 0) failure_ = errno ? errno : EIO;
    if (std::fclose(stream_) != 0 && failure_ == 0) failure_ = errno ? errno : EIO;
    stream_ = nullptr;
    if (failure_ == 0) return true;
    error = "cannot write " + target_ + ": " + std::strerror(failure_);
    discard();
    return false;
}

bool WholeFile::closeAsTemporary(std::string& temporary, std::string& error) {
    if (!finish(error)) return false;
    freeSlot(slot_);
    temporary.swap(temporary_);
    temporary_.clear();
    return true;
}

bool WholeFile::commit(std::string& error) {
    if (!finish(error)) return false;
    if (::rename(temporary_.c_str(), end_.c_str()) != 0) {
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

bool makeTemporaryDirectory(const std::string& base, const std::string& prefix, std::string& made,
                            std::string& reason) {
    std::string pattern = (std::filesystem::path(base) / (prefix + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        reason = std::strerror(errno);
        return false;
    }
    made = pattern;
    return true;
}

bool writeWholeFile(const std::string& target, const void* data, size_t size, std::string& error) {
    WholeFile file;
    return file.open(target, error) && (file.write(data, size), file.commit(error));
}

void removeUnfinishedFiles() {
    for (int i = 0; i < Slots; ++i)
        if (SlotStates[i].load() == Ready) ::unlink(SlotPath[i]);
}

}  // namespace zarno::platform
