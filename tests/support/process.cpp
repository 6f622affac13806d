/*
 * Runs a program to its end with its three standard streams tied to files, then reads back what it
 * wrote. The files lie in a temp directory named after the process id, which a static object
 * creates on demand and removes at exit.
 */
#include "support/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zarno::test {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> textLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

namespace {

// The test program's own directory in the temp directory, made on first use and removed with
// everything in it when the program ends (by the process that made it, not by a forked child).
class TempDirectory {
public:
    const std::filesystem::path& path() {
        if (path_.empty()) {
            path_ = std::filesystem::temp_directory_path() / ("zarno2-test-" + std::to_string(getpid()));
            owner_ = getpid();
        }
        // Repeated on each call, so the directory comes back if a test has removed it.
        std::filesystem::create_directories(path_);
        return path_;
    }
    ~TempDirectory() {
        std::error_code ignored;
        if (!path_.empty() && getpid() == owner_) std::filesystem::remove_all(path_, ignored);
    }

private:
    std::filesystem::path path_;
    pid_t owner_ = -1;
};

TempDirectory OwnTemp;

}  // namespace

std::string tempPath(const std::string& name) { return (OwnTemp.path() / name).string(); }

ProcessResult runProcess(const std::vector<std::string>& args, const std::string& stdinText,
                         const std::string& workDir) {
    // Numbers the runs, so the first uses proc1.in, proc1.out and proc1.err and the next proc2.
    static int counter = 0;
    const std::string stem = tempPath("proc" + std::to_string(++counter));
    const std::string inPath = stem + ".in", outPath = stem + ".out", errPath = stem + ".err";
    // The unnamed stream closes at the end of this statement, so the input is fully written before
    // the child opens it.
    std::ofstream(inPath, std::ios::binary) << stdinText;

    // With files in place of pipes, the child cannot block on a full pipe while the parent sits in
    // waitpid.
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(inPath.c_str(), O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // The child leaves by _exit, which runs no static destructors. Code 126 means the
        // directory could not be entered, 127 that the program could not be started.
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // execv does not search PATH, so args[0] must be a path; a relative one is resolved from
        // workDir.
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ProcessResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    return r;
}

}  // namespace zarno::test
