// Runs a program with an argument list and collects what it wrote.
#pragma once
#include <string>
#include <vector>

namespace zarno::test {

struct ProcessResult {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// stdinText is fed to standard input, which is then closed; the child's cwd is workDir if set.
ProcessResult runProcess(const std::vector<std::string>& args, const std::string& stdinText = "",
                         const std::string& workDir = "");

std::string readFile(const std::string& path);
// The text's lines, without their line feeds.
std::vector<std::string> textLines(const std::string& text);
// A path in the test program's own temp directory, which goes when the program ends.
std::string tempPath(const std::string& name);

}  // namespace zarno::test
