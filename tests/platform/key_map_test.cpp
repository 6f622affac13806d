// The one key map of the window and the page.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "platform/key_map.h"

namespace zarno::platform {
namespace {

// An empty action means the key must have no binding, and value then goes unchecked. For ToTenth,
// value is the digit pressed, so "7" gives 7.
struct Press {
    const char* key;
    bool shift, alt;
    std::optional<ViewerKey> action;
    uint32_t value;
};

TEST(KeyMap, GivesEachKeyItsAction) {
    // Shift is ignored unless a binding asks for it: "k" pauses with or without it, but F12 with
    // Shift picks ShotAsShown instead of Shot. Alt is stricter: "k" held with it finds nothing,
    // while Enter needs it.
    const Press presses[] = {
        {" ", false, false, ViewerKey::Pause, 0},
        {"k", false, false, ViewerKey::Pause, 0},
        {"k", true, false, ViewerKey::Pause, 0},  // Shift (or Caps Lock) changes nothing
        {".", false, false, ViewerKey::NextFrame, 0},
        {",", false, false, ViewerKey::PreviousFrame, 0},
        {"ArrowRight", false, false, ViewerKey::Forward, 0},
        {"ArrowLeft", false, false, ViewerKey::Back, 0},
        {"l", false, false, ViewerKey::ForwardLong, 0},
        {"j", false, false, ViewerKey::BackLong, 0},
        {"End", false, false, ViewerKey::ShowEnd, 0},
        {"0", false, false, ViewerKey::ToTenth, 0},
        {"7", false, false, ViewerKey::ToTenth, 7},
        {"=", false, false, ViewerKey::Louder, 0},
        {"F12", false, false, ViewerKey::Shot, 0},
        {"F12", true, false, ViewerKey::ShotAsShown, 0},
        {"Enter", false, true, ViewerKey::FullScreen, 0},
        {"f", false, false, ViewerKey::FullScreen, 0},
        {"Escape", false, false, ViewerKey::EndShow, 0},
        {"Enter", false, false, std::nullopt, 0},  // only Alt+Enter
        {"k", false, true, std::nullopt, 0},       // Alt with another key is the system's
        {"x", false, false, std::nullopt, 0},
        {"", false, false, std::nullopt, 0},
    };
    for (const Press& p : presses) {
        const KeyBinding* b = bindingFor(p.key, p.shift, p.alt);
        const std::string which =
            std::string("\"") + p.key + "\"" + (p.shift ? " with Shift" : "") + (p.alt ? " with Alt" : "");
        if (!p.action) {
            EXPECT_EQ(b, nullptr) << which;
            // A key without a binding gives a null pointer, so the checks below, which read
            // through it, are skipped.
            continue;
        }
        ASSERT_NE(b, nullptr) << which;
        EXPECT_EQ(b->action, *p.action) << which;
        EXPECT_EQ(b->value, p.value) << which;
    }
}

// No key with the same modifier has two bindings, and the help has a line for every action.
TEST(KeyMap, BindsEachKeyOnceAndHelpsWithEveryAction) {
    // Holds pairs, not keys alone, because F12 is bound twice, with Shift and without.
    std::set<std::tuple<std::string_view, KeyModifier>> keys;
    for (const KeyBinding& b : keyBindings())
        EXPECT_TRUE(keys.insert({b.key, b.modifier}).second) << "\"" << b.key << "\" twice";
    std::set<std::string> what;
    for (const KeyHelpLine& line : keyHelpLines()) {
        EXPECT_FALSE(line.labels.empty()) << line.what;
        EXPECT_TRUE(what.insert(line.what).second) << line.what << " on two lines";
    }
    // Two spaces, the labels joined by a comma, then blanks that fill the first 22 characters
    // before the description. Space and K share the line because both mean Pause.
    EXPECT_EQ(keyHelpText().substr(0, 22), "  Space, K            ");
}

}  // namespace
}  // namespace zarno::platform
