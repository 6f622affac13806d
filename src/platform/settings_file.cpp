#include "platform/settings_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarno::platform {

namespace {

// XDG base directories are absolute paths only; anything else counts as unset.
std::string absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : "";
}

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::string settingsFilePath() {
    std::string base = absoluteVariable("XDG_CONFIG_HOME");
    if (base.empty()) {
        const std::string home = absoluteVariable("HOME");
        if (home.empty()) return {};
        base = home + "/.config";
    }
    return base + "/zarno2/zarno2.conf";
}

TextFile readSmallTextFile(const std::string& path, size_t limit, std::string& text, std::string& reason) {
    text.clear();
    // Non-blocking, so that a FIFO in the file's place cannot hold the start-up.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) {
        if (errno == ENOENT) return TextFile::Missing;
        reason = std::strerror(errno);
        return TextFile::Unreadable;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        return TextFile::Unreadable;
    }
    char block[4096];
    for (;;) {
        const ssize_t got = ::read(file.fd, block, sizeof block);
        if (got < 0) {
            if (errno == EINTR) continue;
            reason = std::strerror(errno);
            return TextFile::Unreadable;
        }
        if (got == 0) return TextFile::Read;
        text.append(block, size_t(got));
        if (text.size() > limit) {
            reason = "larger than " + std::to_string(limit) + " bytes";
            return TextFile::Unreadable;
        }
    }
}

}  // namespace zarno::platform
