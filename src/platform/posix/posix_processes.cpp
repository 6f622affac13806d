/*
 * Runs other programs through posix_spawnp and offers that as the PosixProcesses table. A start
 * fills a ChildProcess with a process id and, when asked, the write end of a pipe; writes and the
 * unread count work on that end, and wait or kill collects the ended process and sets its id to
 * -1. The open pipes of all children share one count under a mutex, which decides how SIGPIPE is
 * handled. Waiting does not close the pipe, so a child with input still needs closeInput or kill
 * after it has ended, or the count never returns to zero.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/posix/posix_platform.h"

extern char** environ;

namespace zarno::platform {

namespace {

// SIGPIPE is ignored while any child's pipe is open, so that a write to a child that stopped
// reading fails instead of ending the program; the disposition it had comes back with the last
// pipe closed.
struct BrokenPipes {
    std::mutex mutex;
    int open = 0;
    // Holds a saved disposition only while open is above 0.
    struct sigaction previous {};
};
BrokenPipes Pipes;

void pipeOpened() {
    std::lock_guard lock(Pipes.mutex);
    // Only the step from 0 to 1 saves the disposition: saving again at a second pipe would record
    // SIG_IGN as the one to bring back.
    if (Pipes.open++ > 0) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &Pipes.previous);
}

// A second call does nothing, because input is -1 by then; so each pipe is taken off the count
// once.
void closePipe(ChildProcess& child) {
    if (!child.hasInput()) return;
    ::close(static_cast<int>(child.input));
    child.input = -1;
    std::lock_guard lock(Pipes.mutex);
    if (--Pipes.open == 0) sigaction(SIGPIPE, &Pipes.previous, nullptr);
}

pid_t pidOf(const ChildProcess& child) { return static_cast<pid_t>(child.process); }
int inputOf(const ChildProcess& child) { return static_cast<int>(child.input); }

// The test for a regular file is needed because access also grants X_OK on a directory that may be
// searched.
bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool programExists(const std::string& name) {
    if (name.empty()) return false;
    if (name.find('/') != std::string::npos) return isExecutableFile(name);
    const char* path = std::getenv("PATH");
    const std::string directories = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The <= lets an empty last entry count: for "/bin:" the second round starts at 5, the size,
    // and looks in "." before start becomes 6.
    while (start <= directories.size()) {
        size_t end = directories.find(':', start);
        if (end == std::string::npos) end = directories.size();
        const std::string directory = directories.substr(start, end - start);
        if (isExecutableFile((directory.empty() ? "." : directory) + "/" + name)) return true;
        start = end + 1;
    }
    return false;
}

// Frees both spawn objects on every return from start; a copy would destroy them twice.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Ignored signals and the signal mask would otherwise pass to the new program. Group 0 makes the
// child leader of a group numbered by its own process id, which kill relies on. Each setting
// counts only with its flag.
void prepareAttributes(posix_spawnattr_t& attributes) {
    sigset_t defaults;
    sigemptyset(&defaults);
    // What this program ignores or catches, the child gets as the system gives it.
    for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ}) sigaddset(&defaults, signal);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
}

// Descriptor 1 is opened first, since 2 is then made a duplicate of it.
void prepareOutput(posix_spawn_file_actions_t& actions, const std::string& logPath) {
    const char* target = logPath.empty() ? "/dev/null" : logPath.c_str();
    posix_spawn_file_actions_addopen(&actions, 1, target, O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
}

// The pointers lead into the strings of args, which must stay unchanged until the spawn returns;
// the null at the end closes the list.
std::vector<char*> argumentPointers(const std::vector<std::string>& args) {
    std::vector<char*> pointers;
    for (const std::string& arg : args) pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// The pipe's write end does not block, so that every wait for the child can see a request to
// quit; it is made to hold pipeBytes where the system lets a pipe grow.
void preparePipe(int input, size_t pipeBytes) {
    ::fcntl(input, F_SETFL, ::fcntl(input, F_GETFL) | O_NONBLOCK);
#ifdef F_SETPIPE_SZ
    ::fcntl(input, F_SETPIPE_SZ, static_cast<int>(pipeBytes));
#endif
}

bool start(const std::vector<std::string>& args, size_t pipeBytes, const std::string& logPath, ChildProcess& child,
           std::string& error) {
    if (args.empty()) {
        error = "cannot start a program without a name";
        return false;
    }
    const bool withInput = pipeBytes > 0;
    int pipeEnds[2] = {-1, -1};
    // Close-on-exec keeps the write end out of other children; one holding a copy would keep this
    // child from ever reading the end of its input.
    if (withInput && ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    SpawnSetup setup;
    prepareAttributes(setup.attributes);
    if (withInput)
        posix_spawn_file_actions_adddup2(&setup.actions, pipeEnds[0], 0);
    else
        posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    prepareOutput(setup.actions, logPath);
    std::vector<char*> argv = argumentPointers(args);
    pid_t pid = -1;
    // The reason for a failure is the return value, not errno.
    const int failure = posix_spawnp(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
    // While this program held the read end, a write after the child's exit would not fail with
    // EPIPE.
    if (withInput) ::close(pipeEnds[0]);
    if (failure != 0) {
        if (withInput) ::close(pipeEnds[1]);
        error = "cannot start " + args[0] + ": " + std::strerror(failure);
        return false;
    }
    child.process = pid;
    child.input = -1;
    if (withInput) {
        preparePipe(pipeEnds[1], pipeBytes);
        pipeOpened();
        child.input = pipeEnds[1];
    }
    return true;
}

PipeWrite writeSome(ChildProcess& child, const void* data, size_t size, int waitMs) {
    PipeWrite result;
    if (!child.hasInput()) {
        result.state = PipeWrite::State::Closed;
        return result;
    }
    // At most two attempts with one poll between them. A signal can cut the poll short, so the
    // call may return before waitMs is over.
    for (bool waited = false;; waited = true) {
        const ssize_t written = ::write(inputOf(child), data, size);
        if (written >= 0) {
            result.written = static_cast<size_t>(written);
            return result;
        }
        if (errno == EPIPE) {
            result.state = PipeWrite::State::Closed;
            return result;
        }
        if (errno != EAGAIN && errno != EINTR) {
            result.state = PipeWrite::State::Failed;
            result.error = std::strerror(errno);
            return result;
        }
        // Still no room: the state stays Open with 0 bytes written, and the caller may try again.
        if (waited) return result;
        pollfd out{inputOf(child), POLLOUT, 0};
        ::poll(&out, 1, waitMs);
    }
}

long long unread(const ChildProcess& child) {
    int bytes = 0;
    if (!child.hasInput() || ::ioctl(inputOf(child), FIONREAD, &bytes) != 0) return -1;
    return bytes;
}

ChildEnd endOf(int status) {
    if (WIFEXITED(status)) return {ChildEnd::How::Exited, WEXITSTATUS(status)};
    if (WIFSIGNALED(status)) return {ChildEnd::How::Killed, WTERMSIG(status)};
    return {ChildEnd::How::Lost, status};
}

// A process id cannot be awaited with a time limit: a limited wait looks in slices.
ChildEnd wait(ChildProcess& child, int waitMs) {
    if (!child.running()) return {ChildEnd::How::Lost, 0};
    using Clock = std::chrono::steady_clock;
    constexpr auto Slice = std::chrono::milliseconds(10);
    const auto until = Clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
    for (;;) {
        int status = 0;
        // With WNOHANG, 0 means the child still runs; a negative waitMs blocks here instead.
        const pid_t done = ::waitpid(pidOf(child), &status, waitMs < 0 ? 0 : WNOHANG);
        if (done == pidOf(child) || (done < 0 && errno != EINTR)) {
            child.process = -1;
            return done < 0 ? ChildEnd{ChildEnd::How::Lost, 0} : endOf(status);
        }
        if (waitMs < 0 || done < 0) continue;
        const auto now = Clock::now();
        // Checked after the look at the child, so a waitMs of 0 still looks once.
        if (now >= until) return {};
        // A wait of 25 ms sleeps about 10, 10 and 5 ms.
        std::this_thread::sleep_for(std::min<Clock::duration>(Slice, until - now));
    }
}

void kill(ChildProcess& child) {
    closePipe(child);
    if (!child.running()) return;
    // The child leads a process group of its own: whatever it started goes with it.
    ::kill(-pidOf(child), SIGKILL);
    ::kill(pidOf(child), SIGKILL);
    // The ended child is collected before its id is dropped, so that no zombie stays behind.
    while (::waitpid(pidOf(child), nullptr, 0) < 0 && errno == EINTR) {}
    child.process = -1;
}

}  // namespace

// The entries follow the order of the fields in ProcessService.
const ProcessService PosixProcesses = {programExists, start, writeSome, unread, closePipe, wait, kill};

}  // namespace zarno::platform
