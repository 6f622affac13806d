// Every test program, and every program it starts, sees a home of its own: an empty settings
// directory, so that no test reads the settings of the user who runs it, and a cache, data,
// state and runtime directory beside it, where the window's graphics drivers, the browser and
// the audio libraries keep what they would otherwise leave in the user's home or the temp
// directory. All of it goes when the program ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class PrivateHome : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zarno2-home-XXXXXX").string();
        if (!mkdtemp(pattern.data())) FAIL() << "cannot make a home directory in the temp directory";
        directory = pattern;
        const std::pair<const char*, const char*> places[] = {
            {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"},
            {"XDG_DATA_HOME", "data"}, {"XDG_STATE_HOME", "state"},   {"XDG_RUNTIME_DIR", "runtime"}};
        for (const auto& [variable, name] : places) {
            const std::string place = directory + "/" + name;
            std::error_code error;
            std::filesystem::create_directory(place, error);
            std::filesystem::permissions(place, std::filesystem::perms::owner_all, error);
            if (error) FAIL() << "cannot make " << place;
            setenv(variable, place.c_str(), 1);
        }
    }
    void TearDown() override {
        std::error_code ignored;
        if (!directory.empty()) std::filesystem::remove_all(directory, ignored);
    }

private:
    std::string directory;
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new PrivateHome);

}  // namespace
