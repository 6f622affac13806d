#include "platform/settings_file.h"

#include <cstdlib>

namespace zarno::platform {

namespace {

// XDG base directories are absolute paths only; anything else counts as unset.
std::string absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : "";
}

}  // namespace

std::string settingsFilePath() {
    std::string base = absoluteVariable("XDG_CONFIG_HOME");
    if (base.empty()) {
        const std::string home = absoluteVariable("HOME");
        if (home.empty()) return {};
        base = home + "/.config";
    }
    return base + "/zarno2/zarno2.conf";
}

}  // namespace zarno::platform
