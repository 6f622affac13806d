// Outside programs, started with an argument list (never through a shell).
#pragma once
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zarno::exports {

struct ChildProcess {
    pid_t pid = -1;
    int input = -1;  // the write end of the child's stdin when it was started with a pipe
};

// True when name (a path when it holds '/', else searched in PATH) is an executable file.
bool programExists(const std::string& name);

// Starts args[0] (searched in PATH) with the arguments args. Its stdin is a new pipe when
// withInput, else /dev/null; its stdout and stderr go to logPath (or /dev/null when empty).
// The child runs in a process group of its own, so a Ctrl+C at the terminal reaches only us.
bool startChild(const std::vector<std::string>& args, bool withInput, const std::string& logPath, ChildProcess& child,
                std::string& error);

// Asked again and again while a child is awaited; true ends the wait.
using StopWaiting = std::function<bool()>;

// finishChild's answer for a child that was ended because the wait was stopped.
inline constexpr int EndedByUs = -2;

// Closes the child's stdin pipe, waits for it and returns its wait status (-1 if none). When
// stop says so first, the child is ended by its process id and EndedByUs is returned.
int finishChild(ChildProcess& child, const StopWaiting& stop = {});

// Ends the child (and its process group) at once and reaps it.
void killChild(ChildProcess& child);

// "exit status N" or "killed by signal N"; empty for a clean exit (status 0).
std::string describeStatus(int status);

// startChild without input, then finishChild: the wait status, or -1 with error.
int runChild(const std::vector<std::string>& args, const std::string& logPath, std::string& error,
             const StopWaiting& stop = {});

}  // namespace zarno::exports
