#include "export/process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zarno::exports {

namespace {

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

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

void prepareOutput(posix_spawn_file_actions_t& actions, const std::string& logPath) {
    const char* target = logPath.empty() ? "/dev/null" : logPath.c_str();
    posix_spawn_file_actions_addopen(&actions, 1, target, O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
}

std::vector<char*> argumentPointers(const std::vector<std::string>& args) {
    std::vector<char*> pointers;
    for (const std::string& arg : args) pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

bool programExists(const std::string& name) {
    if (name.empty()) return false;
    if (name.find('/') != std::string::npos) return isExecutableFile(name);
    const char* path = std::getenv("PATH");
    std::string directories = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= directories.size()) {
        size_t end = directories.find(':', start);
        if (end == std::string::npos) end = directories.size();
        std::string directory = directories.substr(start, end - start);
        if (isExecutableFile((directory.empty() ? "." : directory) + "/" + name)) return true;
        start = end + 1;
    }
    return false;
}

bool startChild(const std::vector<std::string>& args, bool withInput, const std::string& logPath, ChildProcess& child,
                std::string& error) {
    int pipeEnds[2] = {-1, -1};
    if (withInput && pipe2(pipeEnds, O_CLOEXEC) != 0) {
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
    int failure = posix_spawnp(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
    if (withInput) close(pipeEnds[0]);
    if (failure != 0) {
        if (withInput) close(pipeEnds[1]);
        error = "cannot start " + args[0] + ": " + std::strerror(failure);
        return false;
    }
    child.pid = pid;
    child.input = withInput ? pipeEnds[1] : -1;
    return true;
}

int finishChild(ChildProcess& child, const StopWaiting& stop) {
    if (child.input >= 0) close(child.input);
    child.input = -1;
    if (child.pid < 0) return -1;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child.pid, &status, stop ? WNOHANG : 0);
        if (done == child.pid) break;
        if (done < 0 && errno != EINTR) {
            child.pid = -1;
            return -1;
        }
        if (stop && stop()) {
            killChild(child);
            return EndedByUs;
        }
        if (stop) usleep(10000);
    }
    child.pid = -1;
    return status;
}

void killChild(ChildProcess& child) {
    if (child.input >= 0) close(child.input);
    child.input = -1;
    if (child.pid < 0) return;
    // The child leads a process group of its own: whatever it started goes with it.
    kill(-child.pid, SIGKILL);
    kill(child.pid, SIGKILL);
    while (waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {}
    child.pid = -1;
}

std::string describeStatus(int status) {
    if (status == EndedByUs) return "ended after the request to quit";
    if (status < 0) return "lost track of it";
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 0 ? std::string() : "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

int runChild(const std::vector<std::string>& args, const std::string& logPath, std::string& error,
             const StopWaiting& stop) {
    ChildProcess child;
    if (!startChild(args, false, logPath, child, error)) return -1;
    return finishChild(child, stop);
}

}  // namespace zarno::exports
