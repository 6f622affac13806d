// The user's settings file: where it lies and its text.
#pragma once
#include <cstddef>
#include <string>

namespace zarno::platform {

// $XDG_CONFIG_HOME/zarno2/zarno2.conf, else $HOME/.config/zarno2/zarno2.conf; "" when neither
// variable holds an absolute path.
std::string settingsFilePath();

enum class TextFile { Read, Missing, Unreadable };

// The whole text of a regular file of at most limit bytes. Unreadable, with a one-line reason,
// for a directory, a device, a file too large or one that cannot be opened.
TextFile readSmallTextFile(const std::string& path, size_t limit, std::string& text, std::string& reason);

}  // namespace zarno::platform
