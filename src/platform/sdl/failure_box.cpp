// The failure lines of a run without a terminal, shown in a message box as the process ends.
#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/video.h"

namespace zarno::platform {

namespace {

constexpr size_t LinesKept = 8;
constexpr size_t LongestLine = 1000;

FILE* Original = nullptr;  // the standard error stream replaced while lines are kept
std::string Partial;       // the line being written
std::vector<std::string> Kept;

void endLine() {
    if (Partial.rfind("zarno2: ", 0) == 0) {
        if (Kept.size() == LinesKept) Kept.erase(Kept.begin());
        Kept.push_back(Partial);
    }
    Partial.clear();
}

// stdio calls this under the stream's lock, so lines of different threads do not mix here.
ssize_t writeThrough(void*, const char* data, size_t size) {
    for (size_t done = 0; done < size;) {
        const ssize_t put = ::write(STDERR_FILENO, data + done, size - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += size_t(put);
    }
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            endLine();
        else if (Partial.size() < LongestLine)
            Partial += data[i];
    }
    return ssize_t(size);
}

// The box waits for its button in a process group of its own (the window system's library may
// start another process for it), so that a request to quit can close it: the wait ends then.
void showBoxUntilQuit(const std::string& text) {
    // A failure can come before the show takes the signals (a bad settings file): the box's
    // wait takes them itself, so that SIGTERM closes the box instead of ending the program.
    installQuitSignals();
    const pid_t box = fork();
    if (box < 0) return;
    if (box == 0) {
        setpgid(0, 0);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(signal, SIG_DFL);
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "zarno2", text.c_str(), nullptr);
        _exit(0);
    }
    setpgid(box, box);
    for (;;) {
        const pid_t ended = waitpid(box, nullptr, WNOHANG);
        if (ended == box || (ended < 0 && errno != EINTR)) return;
        if (quitRequested()) {
            kill(-box, SIGTERM);
            while (waitpid(box, nullptr, 0) < 0 && errno == EINTR) {}
            return;
        }
        usleep(20000);
    }
}

// The display is asked for only when there is something to show.
void showIfFailed(int code) {
    const std::vector<std::string> lines = ownErrorLines();
    if (lines.empty() || quitRequested()) return;
    std::string reason;
    if (!failureBoxWanted({false, sdlDisplayAvailable(reason), graphicsModeEverSet(), code, true})) return;
    std::string text;
    for (const std::string& line : lines) text += line.substr(8) + "\n";
    showBoxUntilQuit(text);
}

}  // namespace

bool failureBoxWanted(const RunEnd& end) {
    return !end.stderrIsTerminal && end.windowSystem && end.linesKept && (end.exitCode != 0 || !end.windowOpened);
}

// glibc lets a program put a stream of its own in stderr's place; the lines still reach file
// descriptor 2 at once, so a redirection of it (the audio libraries' quiet spell) holds.
void keepOwnErrorLines() {
    if (Original) return;
    std::fflush(stderr);
    FILE* through = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, writeThrough, nullptr, nullptr});
    if (!through) return;
    std::setvbuf(through, nullptr, _IONBF, 0);
    Original = stderr;
    Kept.clear();
    Partial.clear();
    stderr = through;
}

void stopKeepingOwnErrorLines() {
    if (!Original) return;
    FILE* through = stderr;
    stderr = Original;
    Original = nullptr;
    std::fclose(through);
}

std::vector<std::string> ownErrorLines() {
    if (!Original) return Kept;
    flockfile(stderr);
    std::vector<std::string> lines = Kept;
    if (Partial.rfind("zarno2: ", 0) == 0) lines.push_back(Partial);
    funlockfile(stderr);
    return lines;
}

// Deviation: started from a desktop menu, the program has no terminal to show its failure line
// on ("GUS Error" and why, no window), and the show seems not to start at all: the lines are
// shown in a message box as well.
void offerFailureBox() {
    if (isatty(STDERR_FILENO)) return;
    keepOwnErrorLines();
    setExitNotice(showIfFailed);
}

}  // namespace zarno::platform
