/*
 * Keeps the one table of process functions in use, at first a table that refuses everything, so
 * callers need no null check.
 */
#include "platform/processes.h"

namespace zarno::platform {

namespace {

bool noProgram(const std::string&) { return false; }

bool refuseStart(const std::vector<std::string>& args, size_t, const std::string&, ChildProcess&, std::string& error) {
    error = "cannot start " + (args.empty() ? std::string("a program") : args[0]) + ": no program can be started here";
    return false;
}

PipeWrite noPipe(ChildProcess&, const void*, size_t, int) { return {0, PipeWrite::State::Closed, {}}; }
long long nothingUnread(const ChildProcess&) { return -1; }
void forget(ChildProcess& child) { child = {}; }

// Clearing child makes running() false, so a loop that waits for the end stops.
ChildEnd lost(ChildProcess& child, int) {
    child = {};
    return {ChildEnd::How::Lost, 0};
}

// A constant address, so it is set before any code runs.
const ProcessService* Processes = &NoPrograms;

}  // namespace

const ProcessService NoPrograms = {noProgram, refuseStart, noPipe, nothingUnread, forget, lost, forget};

void useProcesses(const ProcessService& processes) { Processes = &processes; }

const ProcessService& processes() { return *Processes; }

}  // namespace zarno::platform
