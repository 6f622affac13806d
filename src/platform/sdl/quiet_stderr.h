// While SDL opens a window system or an audio system, the libraries behind it may write to
// standard error (no sound card, no Wayland socket); the console is to show only the program's
// verdict. Meanwhile standard error goes to a buffer in memory, and what the program's own
// threads wrote there (a screenshot's failure, say) is passed on afterwards: only the libraries'
// lines are dropped.
#pragma once

namespace zarno::platform {

class QuietStderr {
public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    void restore();
    void passOnOwnLines() const;

    int buffer_ = -1;
    int saved_ = -1;
};

}  // namespace zarno::platform
