// Every test program, and every program it starts, sees an empty settings directory of its own,
// so that no test reads the settings of the user who runs it.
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
