/*
 * Matches a pressed key with its action and builds the help text from the same table, so the two
 * can't drift apart. bindingFor searches Bindings in order on each call; keyHelpLines folds the
 * table into lines once, on first use, and keyHelpText lays those lines out in two columns. The
 * order of the table therefore decides which bindings share a help line and in what order the
 * lines appear.
 */
#include "platform/key_map.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zarno::platform {

namespace {

using M = KeyModifier;
using K = ViewerKey;

// Bindings that share a help line take the same constant, because makeHelpLines compares these
// texts to decide where a line ends.
constexpr std::string_view Step = "one frame on, back (paused)";
constexpr std::string_view Skip = "5 s on, back; while paused one frame";
constexpr std::string_view Jump = "10 s on, back";
constexpr std::string_view Scene = "start of the next, this or the previous scene";
constexpr std::string_view Ends = "start of the show, its last frame (paused)";
constexpr std::string_view Tenths = "to 0%, 10% ... 90% of the show";
constexpr std::string_view Volume = "music louder, softer, muted";
constexpr std::string_view Full = "full screen on and off";
constexpr std::string_view Stages = "the inspector: previous, next stage of the frame";
constexpr std::string_view Probe = "the inspector's probe, one pixel (or the pointer)";

// clang-format off
constexpr std::array Bindings = {
    KeyBinding{" ",          M::None,  K::Pause,         0, false, "Space",     "pause and go on"},
    KeyBinding{"k",          M::None,  K::Pause,         0, false, "K",         "pause and go on"},
    KeyBinding{".",          M::None,  K::NextFrame,     0, true,  ". and ,",   Step},
    KeyBinding{",",          M::None,  K::PreviousFrame, 0, true,  "",          Step},
    KeyBinding{"ArrowRight", M::None,  K::Forward,       0, true,  "Right",     Skip},
    KeyBinding{"ArrowLeft",  M::None,  K::Back,          0, true,  "Left",      Skip},
    KeyBinding{"l",          M::None,  K::ForwardLong,   0, true,  "L",         Jump},
    KeyBinding{"j",          M::None,  K::BackLong,      0, true,  "J",         Jump},
    KeyBinding{"PageDown",   M::None,  K::NextScene,     0, false, "Page Down", Scene},
    KeyBinding{"PageUp",     M::None,  K::PreviousScene, 0, false, "Page Up",   Scene},
    KeyBinding{"Home",       M::None,  K::ShowStart,     0, false, "Home",      Ends},
    KeyBinding{"End",        M::None,  K::ShowEnd,       0, false, "End",       Ends},
    KeyBinding{"0",          M::None,  K::ToTenth,       0, false, "0 to 9",    Tenths},
    KeyBinding{"1",          M::None,  K::ToTenth,       1, false, "",          Tenths},
    KeyBinding{"2",          M::None,  K::ToTenth,       2, false, "",          Tenths},
    KeyBinding{"3",          M::None,  K::ToTenth,       3, false, "",          Tenths},
    KeyBinding{"4",          M::None,  K::ToTenth,       4, false, "",          Tenths},
    KeyBinding{"5",          M::None,  K::ToTenth,       5, false, "",          Tenths},
    KeyBinding{"6",          M::None,  K::ToTenth,       6, false, "",          Tenths},
    KeyBinding{"7",          M::None,  K::ToTenth,       7, false, "",          Tenths},
    KeyBinding{"8",          M::None,  K::ToTenth,       8, false, "",          Tenths},
    KeyBinding{"9",          M::None,  K::ToTenth,       9, false, "",          Tenths},
    KeyBinding{"+",          M::None,  K::Louder,        0, true,  "+",         Volume},
    KeyBinding{"=",          M::None,  K::Louder,        0, true,  "",          Volume},
    KeyBinding{"-",          M::None,  K::Quieter,       0, true,  "-",         Volume},
    KeyBinding{"m",          M::None,  K::Mute,          0, false, "M",         Volume},
    KeyBinding{"f",          M::None,  K::FullScreen,    0, false, "F",         Full},
    KeyBinding{"Enter",      M::Alt,   K::FullScreen,    0, false, "Alt+Enter", Full},
    KeyBinding{"c",          M::None,  K::CrtLook,       0, false, "C",         "the CRT look on and off"},
    KeyBinding{"F12",        M::None,  K::Shot,          0, false, "F12",       "save the frame: zarno2-FRAME.png, the exact picture"},
    KeyBinding{"F12",        M::Shift, K::ShotAsShown,   0, false, "Shift+F12", "save it as shown: zarno2-FRAME-shown.png"},
    KeyBinding{"Escape",     M::None,  K::EndShow,       0, false, "Esc",       "end the show (in the page: leave full screen)"},
    KeyBinding{"i",          M::None,  K::Inspect,       0, false, "I",         "the inspector on and off: how the frame is made"},
    KeyBinding{"[",          M::None,  K::PreviousStage, 0, true,  "[ and ]",   Stages},
    KeyBinding{"]",          M::None,  K::NextStage,     0, true,  "",          Stages},
    KeyBinding{"ArrowLeft",  M::Shift, K::ProbeLeft,     0, true,  "Shift+arrows", Probe},
    KeyBinding{"ArrowRight", M::Shift, K::ProbeRight,    0, true,  "",          Probe},
    KeyBinding{"ArrowUp",    M::Shift, K::ProbeUp,       0, true,  "",          Probe},
    KeyBinding{"ArrowDown",  M::Shift, K::ProbeDown,     0, true,  "",          Probe},
};
// clang-format on

std::vector<KeyHelpLine> makeHelpLines() {
    std::vector<KeyHelpLine> lines;
    std::string_view previous;
    for (const KeyBinding& b : Bindings) {
        // A new line starts when the text differs from the binding just before, so equal texts
        // further apart give two lines. The empty test makes sure back() below has a line, even if
        // the first text were empty.
        if (lines.empty() || b.what != previous) lines.push_back({"", std::string(b.what)});
        previous = b.what;
        // A binding without a label still joins its line, whose text is set by now: "1" to "9" add
        // nothing to "0 to 9", and "," is covered by ". and ,".
        if (b.label.empty()) continue;
        std::string& labels = lines.back().labels;
        labels += (labels.empty() ? "" : ", ") + std::string(b.label);
    }
    return lines;
}

}  // namespace

std::span<const KeyBinding> keyBindings() { return Bindings; }

const KeyBinding* bindingFor(std::string_view key, bool shift, bool alt) {
    // Alt outranks Shift when both are held, so Shift+Alt+Enter is looked up as Alt+Enter and
    // finds FullScreen.
    const KeyModifier wanted = alt ? M::Alt : shift ? M::Shift : M::None;
    const KeyBinding* plain = nullptr;
    for (const KeyBinding& b : Bindings) {
        if (b.key != key) continue;
        if (b.modifier == wanted) return &b;
        // Remembered while the search goes on, since a later row may fit exactly: with Shift, F12
        // passes Shot here and returns ShotAsShown from the next row.
        if (b.modifier == M::None) plain = &b;
    }
    // Shift falls back to the plain row, which a "+" typed with Shift needs; Alt+F gives nullptr,
    // and so does ArrowUp without Shift, which has no plain row.
    return alt ? nullptr : plain;
}

std::span<const KeyHelpLine> keyHelpLines() {
    // Built on the first call and never changed, so the span handed out stays valid until the
    // program's statics are destroyed.
    static const std::vector<KeyHelpLine> lines = makeHelpLines();
    return lines;
}

std::string keyHelpText() {
    std::string text;
    for (const KeyHelpLine& line : keyHelpLines()) {
        std::string labels = "  " + line.labels;
        // Pads the labels to 22 characters: "  Space, K" is 10 long and gets 12 spaces. Labels of
        // 22 or more still get one space before the text.
        labels.resize(std::max<size_t>(labels.size() + 1, 22), ' ');
        text += labels + line.what + "\n";
    }
    return text;
}

}  // namespace zarno::platform
