/*
 * Loads files, cuts text into lines and lists directories for the tests, giving an empty result
 * when the file or directory cannot be opened.
 */
#include "support/files.h"

#include <algorithm>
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

bool hasLine(const std::string& text, const std::string& start) {
    // A search held to position 0 is a prefix test.
    for (const std::string& line : textLines(text))
        if (line.rfind(start, 0) == 0 || line.find("\r" + start) != std::string::npos) return true;
    return false;
}

std::vector<std::string> entries(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator(directory, ignored))
        names.push_back(e.path().filename().string());
    // Directory order is unspecified, so sorting makes two listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace zarno::test
