// The viewer's keys, one map for the desktop's window and the page: which key does what, and
// the lines that --help, the README and the manual page list them in.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/viewer_keys.h"

namespace zarno::platform {

enum class KeyModifier { None, Shift, Alt };

struct KeyBinding {
    // The key as a browser's KeyboardEvent.key names it ("ArrowLeft", "PageDown", " "), a
    // letter in lower case; the window names its keys the same way.
    std::string_view key;
    KeyModifier modifier;
    ViewerKey action;
    uint32_t value;  // for ToTenth
    bool repeats;    // held down, it acts again and again
    // The help line: bindings next to each other with the same text share one line, their
    // labels joined; a binding without a label is left out of it.
    std::string_view label;
    std::string_view what;
};

std::span<const KeyBinding> keyBindings();

// The binding of a key with Shift or Alt held, or without them: a key that has no binding with
// the modifier takes its plain one, except with Alt. nullptr for a key that does nothing.
const KeyBinding* bindingFor(std::string_view key, bool shift, bool alt);

struct KeyHelpLine {
    std::string labels;
    std::string what;
};
std::span<const KeyHelpLine> keyHelpLines();

// The lines, the labels in a column: "  Space, K            pause and go on".
std::string keyHelpText();

}  // namespace zarno::platform
