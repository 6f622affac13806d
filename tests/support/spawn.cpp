/*
 * Starts a program under chosen conditions and watches it until it ends or its time is up. The
 * argument and environment arrays are built first, then the child sets up its streams, signals and
 * limits and becomes the program. Meanwhile the parent loops: it sends the requested signal when
 * due, checks for the end, checks the bound and collects output. Both output pipes are emptied as
 * the program runs, so it does not stall on a full one.
 */
#include "support/spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

// Declared outside the namespace so that it names the C library's variable.
extern char** environ;

namespace zarno::test {

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> environmentFor(const Launch& l) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // An inherited entry that setEnv replaces is left out too, so the child does not see the
        // old value beside the new one.
        const bool dropped =
            std::find(l.unsetEnv.begin(), l.unsetEnv.end(), name) != l.unsetEnv.end() ||
            std::any_of(l.setEnv.begin(), l.setEnv.end(), [&](const auto& s) { return s.first == name; });
        if (!dropped) env.push_back(entry);
    }
    for (const auto& [name, value] : l.setEnv) env.push_back(name + "=" + value);
    return env;
}

// The pointers lead into the strings themselves, so the vector must outlive them and stay
// unchanged.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

void limit(int resource, long long bytes) {
    // Negative means no limit is set; 0 is a real limit, as for core files.
    if (bytes < 0) return;
    // The hard limit is lowered with the soft one, so an unprivileged program cannot raise it
    // again.
    const rlimit r{rlim_t(bytes), rlim_t(bytes)};
    setrlimit(resource, &r);
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void becomeProgram(const Launch& l, int in, int out, int err, char** argv, char** envp) {
    // A process group of its own lets the parent kill the program's descendants in that group
    // along with it.
    setpgid(0, 0);
    dup2(in, 0);
    if (l.output == StandardOutput::Full) out = open("/dev/full", O_WRONLY);
    dup2(out, 1);
    dup2(err, 2);
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    // Blocked and ignored signals carry over through exec, so both are reset here; otherwise the
    // program would inherit the test runner's settings.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) signal(s, SIG_DFL);
    limit(RLIMIT_CORE, 0);  // a run ended by SIGQUIT leaves no core file anywhere
    limit(RLIMIT_FSIZE, l.fileSizeLimit);
    limit(RLIMIT_DATA, l.dataLimit);
    limit(RLIMIT_AS, l.addressLimit);
    if (!l.workDir.empty() && chdir(l.workDir.c_str()) != 0) _exit(126);
    execve(argv[0], argv, envp);
    _exit(127);
}

// Takes one read's worth and returns true if it got bytes, so callers loop until false. With 5000
// bytes waiting, reads of 4096 and 904 succeed and the next one ends the loop.
bool drain(int& fd, std::string& into) {
    if (fd < 0) return false;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, size_t(n));
        return true;
    }
    // End of stream or a real error closes the descriptor and marks it -1. An empty pipe or an
    // interrupted read leaves it open for a later pass.
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        close(fd);
        fd = -1;
    }
    return false;
}

}  // namespace

Outcome launch(const Launch& l) {
    // Built before the fork, because the child may not allocate memory between fork and exec.
    std::vector<std::string> args = l.args, env = environmentFor(l);
    std::vector<char*> argv = pointers(args), envp = pointers(env);
    int in[2], out[2], err[2];
    // Close-on-exec keeps these descriptors out of the program; the copies dup2 makes on 0, 1 and
    // 2 do not carry the flag.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) std::abort();
    // The reader is gone before the program starts, so its first write meets a pipe nobody reads.
    if (l.output == StandardOutput::ReaderGone) {
        close(out[0]);
        out[0] = -1;
    }
    const pid_t pid = fork();
    if (pid == 0) becomeProgram(l, in[0], out[1], err[1], argv.data(), envp.data());
    // The parent must drop its copies of the write ends, or the output pipes would never report
    // end of stream.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // The input is small: it fits the pipe, so this never waits for the program to read it.
    if (!l.input.empty() && write(in[1], l.input.data(), l.input.size()) < 0) std::abort();
    int input = in[1];
    if (!l.keepInputOpen) {
        close(input);
        input = -1;
    }
    if (out[0] >= 0) fcntl(out[0], F_SETFL, O_NONBLOCK);
    fcntl(err[0], F_SETFL, O_NONBLOCK);

    Outcome o;
    int outFd = out[0], errFd = err[0];
    const Clock::time_point start = Clock::now();
    Clock::time_point signalled;
    int status = 0;
    for (;;) {
        if (l.signal != 0 && !o.signalSent &&
            (l.signalWhen.empty() || (o.out + o.err).find(l.signalWhen) != std::string::npos)) {
            kill(pid, l.signal);
            o.signalSent = true;
            signalled = Clock::now();
        }
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (Clock::now() - start > std::chrono::duration<double>(l.boundSeconds)) {
            // The group goes first, then the process by its own id, in case it has not yet made
            // its group.
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            o.hung = true;
            break;
        }
        // poll ignores negative descriptors, so with both streams closed this is just a 20 ms
        // pause before the next check.
        pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
        poll(fds, 2, 20);
        while (drain(outFd, o.out)) {}
        while (drain(errFd, o.err)) {}
    }
    const Clock::time_point ended = Clock::now();
    // Whatever is still in the pipes; a descendant that kept them open does not hold us up.
    while (drain(outFd, o.out)) {}
    while (drain(errFd, o.err)) {}
    for (int fd : {outFd, errFd, input})
        if (fd >= 0) close(fd);
    if (o.signalSent) o.secondsAfterSignal = std::chrono::duration<double>(ended - signalled).count();
    // A hung run keeps exitCode -1 and endSignal 0, so the SIGKILL sent above is not reported as
    // the program's own end.
    if (!o.hung && WIFEXITED(status)) o.exitCode = WEXITSTATUS(status);
    if (!o.hung && WIFSIGNALED(status)) o.endSignal = WTERMSIG(status);
    return o;
}

Outcome launch(const std::vector<std::string>& args, double boundSeconds) {
    Launch plain;
    plain.args = args;
    plain.boundSeconds = boundSeconds;
    return launch(plain);
}

// GCC announces the sanitizer by a macro and Clang through __has_feature, so both are asked.
bool underSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

std::string report(const Outcome& o) {
    std::string said = o.hung             ? "still running at its bound, then killed"
                       : o.endSignal != 0 ? "ended by signal " + std::to_string(o.endSignal)
                                          : "exit code " + std::to_string(o.exitCode);
    return said + "\n--- standard output:\n" + o.out + "\n--- standard error:\n" + o.err + "\n---\n";
}

}  // namespace zarno::test
