#include "platform/sdl/quiet_stderr.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

namespace zarno::platform {

QuietStderr::QuietStderr() {
    std::fflush(stderr);
    buffer_ = memfd_create("zarno2-quiet-stderr", MFD_CLOEXEC);
    if (buffer_ < 0) return;  // the libraries' lines are shown rather than risk losing ours
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ < 0 || dup2(buffer_, STDERR_FILENO) < 0) restore();
}

QuietStderr::~QuietStderr() {
    std::fflush(stderr);
    restore();
}

void QuietStderr::restore() {
    if (saved_ >= 0) {
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
        passOnOwnLines();
    }
    if (buffer_ >= 0) close(buffer_);
    buffer_ = -1;
}

// Every line of ours begins "zarno2: " and is written at once; a library writes its lines in
// pieces, so one of ours may come in the middle of one of theirs.
void QuietStderr::passOnOwnLines() const {
    std::string text;
    char block[4096];
    ssize_t got = 0;
    lseek(buffer_, 0, SEEK_SET);
    while ((got = read(buffer_, block, sizeof block)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0) text.append(block, size_t(got));
    for (size_t at = text.find("zarno2: "); at != std::string::npos; at = text.find("zarno2: ", at)) {
        const size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
        for (size_t done = at; done < end;) {
            const ssize_t put = write(STDERR_FILENO, text.data() + done, end - done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return;
            done += size_t(put);
        }
        at = end;
    }
}

}  // namespace zarno::platform
