/*
 * Closes a child's input, waits for it to end and puts the outcome into words. runChild starts a
 * program and hands it to finishChild, whose ChildStatus describeStatus then turns into text.
 */
#include "export/process.h"

namespace zarno::exports {

namespace {
// How often a stoppable wait asks whether to stop.
constexpr int StopPollMs = 10;
}  // namespace

ChildStatus finishChild(platform::ChildProcess& child, const StopWaiting& stop) {
    const platform::ProcessService& programs = platform::processes();
    // A child that reads to the end of its input would not exit while the pipe stayed open.
    programs.closeInput(child);
    ChildStatus status;
    // The status keeps its default, Lost, so this is not mistaken for a clean exit.
    if (!child.running()) return status;
    for (;;) {
        status.end = programs.wait(child, stop ? StopPollMs : -1);
        if (status.end.how != platform::ChildEnd::How::Running) return status;
        if (stop()) {
            programs.kill(child);
            status.endedByUs = true;
            return status;
        }
    }
}

std::string describeStatus(const ChildStatus& status) {
    using How = platform::ChildEnd::How;
    // Tested first, as end still holds Running from the last wait before the kill.
    if (status.endedByUs) return "ended after the request to quit";
    switch (status.end.how) {
        case How::Exited:
            return status.end.code == 0 ? std::string() : "exit status " + std::to_string(status.end.code);
        case How::Killed: return "killed by signal " + std::to_string(status.end.code);
        case How::Running: return "still running";
        case How::Lost: break;
    }
    return "lost track of it";
}

bool runChild(const std::vector<std::string>& args, const std::string& logPath, ChildStatus& status, std::string& error,
              const StopWaiting& stop) {
    platform::ChildProcess child;
    // On this path status is left as the caller passed it.
    if (!platform::processes().start(args, 0, logPath, child, error)) return false;
    status = finishChild(child, stop);
    return true;
}

}  // namespace zarno::exports
