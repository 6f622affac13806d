// Runs a program as an unlucky user or a hostile machine would: with a changed environment, a
// file-size or memory limit, a signal at a chosen moment, and a bound on how long it may take.
// A run that outlives its bound is killed and reported as hung, never waited out. Every test
// that starts a program starts it here.
#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zarno::test {

// Where the program's standard output goes: a pipe the test reads, a pipe whose reader has
// gone (a write fails, or raises SIGPIPE), or a device that is always full.
enum class StandardOutput { Read, ReaderGone, Full };

struct Launch {
    std::vector<std::string> args{};  // args[0] is the program's path
    std::string input{};              // fed to standard input, which is then closed
    bool keepInputOpen = false;       // standard input stays open and silent, as a user who never answers
    StandardOutput output = StandardOutput::Read;
    std::string workDir{};
    std::vector<std::pair<std::string, std::string>> setEnv{};
    std::vector<std::string> unsetEnv{};
    long long fileSizeLimit = -1;  // RLIMIT_FSIZE in bytes, as a full disk
    long long dataLimit = -1;      // RLIMIT_DATA in bytes, as a machine short of memory
    long long addressLimit = -1;   // RLIMIT_AS in bytes, as a process short of address space
    int signal = 0;                // sent to the program once signalWhen has appeared in its output
    std::string signalWhen{};      // "" sends it at once
    double boundSeconds = 30;      // how long it may run in all
};

struct Outcome {
    int exitCode = -1;  // -1 when a signal ended it or it hung
    int endSignal = 0;  // the signal that ended it
    bool hung = false;  // still running at the bound, then killed
    bool signalSent = false;
    double secondsAfterSignal = 0;  // from the signal to its end
    std::string out, err;
};

Outcome launch(const Launch& launch);
// The plain run: these arguments, nothing else changed.
Outcome launch(const std::vector<std::string>& args, double boundSeconds = Launch{}.boundSeconds);

// How it ended and both its streams, for a failed expectation's message.
std::string report(const Outcome& outcome);

// True when the tests are built with AddressSanitizer, which cannot start under a data or an
// address-space limit.
bool underSanitizer();

}  // namespace zarno::test
