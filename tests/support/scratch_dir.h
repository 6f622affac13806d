// A new empty directory in the temp directory, removed with everything in it when the object goes:
// the one scratch directory of every test.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zarno::test {

struct ScratchDirectory {
    std::filesystem::path path;
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zarno2-scratch-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    // The text with every "@" made this directory's path and a slash.
    std::string expand(std::string text) const {
        const std::string here = path.string() + "/";
        for (size_t at = 0; (at = text.find('@', at)) != std::string::npos; at += here.size())
            text.replace(at, 1, here);
        return text;
    }
};

}  // namespace zarno::test
