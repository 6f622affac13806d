// A new empty directory in the temp directory, removed with everything in it when the object goes.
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
};

}  // namespace zarno::test
