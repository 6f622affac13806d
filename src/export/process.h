// The encoders' programs: the waits for them that a request to quit can end, and how they ended
// in words.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace zarno::exports {

// Asked again and again while a child is awaited; true ends the wait.
using StopWaiting = std::function<bool()>;

// How a wait for a child came out.
struct ChildStatus {
    platform::ChildEnd end{platform::ChildEnd::How::Lost, 0};
    bool endedByUs = false;  // the wait was stopped, and the child ended by its process id
};

// Closes the child's pipe and waits for it. When stop says so first, the child is ended.
ChildStatus finishChild(platform::ChildProcess& child, const StopWaiting& stop = {});

// "exit status N", "killed by signal N", ...; empty for a clean exit (status 0).
std::string describeStatus(const ChildStatus& status);

// Starts args without input, then finishes it; false with error when it could not be started.
bool runChild(const std::vector<std::string>& args, const std::string& logPath, ChildStatus& status, std::string& error,
              const StopWaiting& stop = {});

}  // namespace zarno::exports
