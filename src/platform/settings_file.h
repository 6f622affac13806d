// The user's settings file: where it lies. platform/file.h reads it.
#pragma once
#include <string>

namespace zarno::platform {

// $XDG_CONFIG_HOME/zarno2/zarno2.conf, else $HOME/.config/zarno2/zarno2.conf; "" when neither
// variable holds an absolute path.
std::string settingsFilePath();

}  // namespace zarno::platform
