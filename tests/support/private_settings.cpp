// Every test program, and every program it starts, sees an empty settings directory of its own,
// so that no test reads the settings of the user who runs it, and a runtime directory of its own
// inside it, where the audio libraries keep what they would otherwise leave in the temp directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class PrivateSettings : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zarno2-settings-XXXXXX").string();
        if (!mkdtemp(pattern.data())) FAIL() << "cannot make a settings directory in the temp directory";
        directory = pattern;
        setenv("XDG_CONFIG_HOME", directory.c_str(), 1);
        const std::string runtime = directory + "/runtime";
        std::error_code error;
        std::filesystem::create_directory(runtime, error);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, error);
        if (error) FAIL() << "cannot make a runtime directory in " << directory;
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!directory.empty()) std::filesystem::remove_all(directory, ignored);
    }

private:
    std::string directory;
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new PrivateSettings);

}  // namespace
