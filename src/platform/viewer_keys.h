// The viewer's keys: those the window hands on to the program (the window keeps Esc for itself),
// and scripted keys that stand in for them, as the prompts take scripted answers. They are taken
// in the order they were pressed, so a screenshot shows the look chosen before it and not after.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace zarno::platform {

// Deviation: the show took no input; on a desktop these keys pause, step, seek, take
// screenshots and set the volume.
enum class ViewerKey {
    Pause,          // Space
    NextFrame,      // Right
    PreviousFrame,  // Left
    NextScene,      // Page Down
    PreviousScene,  // Page Up
    ShowStart,      // Home
    Shot,           // F12
    ShotAsShown,    // Shift+F12
    Louder,         // +
    Quieter,        // -
    Mute,           // M
    CrtLook,        // C
    FullScreen,     // Alt+Enter
};

// From the window's events.
void pressViewerKey(ViewerKey key);

// A scripted key is given once the frame just presented is frameAfter; keys of the same frame
// come one per poll, in order. No key at all stands for a poll that passes without one.
struct ScriptedKey {
    uint32_t frameAfter;
    std::optional<ViewerKey> key;
};
// Replaces the keys pressed and scripted so far.
void scriptViewerKeys(std::vector<ScriptedKey> keys);

// One poll after frame `presented`: the next scripted key due, else the next key pressed.
// Scripted keys that are due pass as polls of their own.
struct KeyPoll {
    bool polled = false;  // a scripted poll (with or without a key) was used up
    std::optional<ViewerKey> key;
};
KeyPoll pollViewerKey(uint32_t presented);

// Whether any key can still come: a window is open, or a scripted key waits for this frame.
bool viewerKeysCanCome(uint32_t presented);

}  // namespace zarno::platform
