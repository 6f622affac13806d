// Other programs: started with an argument list (never through a shell), fed through a pipe,
// awaited and ended. Which implementation serves them is chosen by the program's entry point;
// until it chooses, no program can be started.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zarno::platform {

// A started program, as the implementation that started it knows it: the process (a process id,
// a handle) and the write end of its standard input's pipe, each -1 when there is none.
struct ChildProcess {
    std::intptr_t process = -1;
    std::intptr_t input = -1;
    bool running() const { return process != -1; }
    bool hasInput() const { return input != -1; }
};

// How a child stands after a wait.
struct ChildEnd {
    enum class How : uint8_t {
        Running,  // it has not ended yet
        Exited,   // code is its exit status
        Killed,   // code is the signal that ended it
        Lost,     // the system no longer knows it
    };
    How how = How::Running;
    int code = 0;
};

// What a write to a child's pipe did: written bytes of the data went in (0 when the pipe had no
// room in time). Closed: the child no longer reads it; Failed: error says why.
struct PipeWrite {
    enum class State : uint8_t { Open, Closed, Failed };
    size_t written = 0;
    State state = State::Open;
    std::string error;
};

struct ProcessService {
    // Whether name (a path when it holds a directory, else looked for in PATH) is a program
    // that can be started.
    bool (*programExists)(const std::string& name);
    // Starts args[0], looked for in PATH, with the arguments args. Its standard input is a new
    // pipe that holds at least pipeBytes when pipeBytes > 0, else empty; its output and errors
    // are added to logPath, or dropped when it is empty. The child runs in a group of its own:
    // a Ctrl+C at the terminal reaches only this program, and ending the child ends what it
    // started. It gets the signals and the standard handles as the system gives them. A write
    // to its pipe never ends this program. False with a one-line error.
    bool (*start)(const std::vector<std::string>& args, size_t pipeBytes, const std::string& logPath,
                  ChildProcess& child, std::string& error);
    // Puts what the pipe takes of size bytes in, waiting at most waitMs for room; never waits
    // longer, so a request to quit is seen between writes.
    PipeWrite (*write)(ChildProcess& child, const void* data, size_t size, int waitMs);
    // The bytes in the pipe that the child has not read; -1 when that cannot be told.
    long long (*unread)(const ChildProcess& child);
    // Closes the pipe: the child reads to its end.
    void (*closeInput)(ChildProcess& child);
    // Waits at most waitMs (for ever when it is negative) for the child to end. Once it has
    // ended (or is lost), it is forgotten: child no longer runs.
    ChildEnd (*wait)(ChildProcess& child, int waitMs);
    // Closes the pipe, ends the child and all it started at once, and forgets it.
    void (*kill)(ChildProcess& child);
};

// Starts nothing: no program exists, and a start says so.
extern const ProcessService NoPrograms;

// The programs from now on.
void useProcesses(const ProcessService& processes);
const ProcessService& processes();

}  // namespace zarno::platform
