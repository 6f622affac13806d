// Where the settings file lies: the base directory rules for XDG_CONFIG_HOME and HOME.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/settings_file.h"

namespace zarno {
namespace {

// Runs settingsFilePath under six combinations of XDG_CONFIG_HOME and HOME and compares the path
// it returns. Each case sets or unsets both variables, makes the call and puts the old values
// back. An unset variable and an empty one are separate inputs, which is why the values are
// optional; an empty expected path means there is no settings file.
struct Location {
    const char* what;
    std::optional<std::string> configHome, home;  // nullopt: unset
    std::string path;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's description instead of
// the struct's raw bytes.
void PrintTo(const Location& c, std::ostream* os) { *os << c.what; }

class SettingsFilePath : public ::testing::TestWithParam<Location> {};

void setOrUnset(const char* name, const std::optional<std::string>& value) {
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

std::optional<std::string> current(const char* name) {
    const char* value = std::getenv(name);
    // Copied at once, since a later setenv or unsetenv may invalidate the pointer from getenv.
    return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST_P(SettingsFilePath, FollowsTheBaseDirectoryRules) {
    const auto savedConfigHome = current("XDG_CONFIG_HOME"), savedHome = current("HOME");
    setOrUnset("XDG_CONFIG_HOME", GetParam().configHome);
    setOrUnset("HOME", GetParam().home);
    const std::string path = platform::settingsFilePath();
    // Restored before the expectation, so the process has its own environment back whatever the
    // outcome.
    setOrUnset("XDG_CONFIG_HOME", savedConfigHome);
    setOrUnset("HOME", savedHome);
    EXPECT_EQ(path, GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFilePath,
    ::testing::Values(
        Location{"XDG_CONFIG_HOME first", "/cfg", "/home/u", "/cfg/zarno2/zarno2.conf"},
        Location{"HOME when XDG_CONFIG_HOME is unset", std::nullopt, "/home/u", "/home/u/.config/zarno2/zarno2.conf"},
        Location{"HOME when XDG_CONFIG_HOME is empty", "", "/home/u", "/home/u/.config/zarno2/zarno2.conf"},
        Location{"a relative XDG_CONFIG_HOME counts as unset", "cfg", "/home/u", "/home/u/.config/zarno2/zarno2.conf"},
        Location{"no file without either", std::nullopt, std::nullopt, ""},
        Location{"no file with a relative HOME", std::nullopt, "home/u", ""}));

}  // namespace
}  // namespace zarno
