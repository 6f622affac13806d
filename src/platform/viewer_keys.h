// The viewer's keys: what the window or the page hands on to the program (key_map.h says which
// key does what), and scripted keys that stand in for them, as the prompts take scripted
// answers. They are taken in the order they were pressed, so a screenshot shows the look chosen
// before it and not after.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace zarno::platform {

// Deviation: the show took no input; on a desktop and in the page these keys pause, step,
// seek, take screenshots and set the volume.
enum class ViewerKey {
    Pause,
    NextFrame,      // pauses first when the show plays
    PreviousFrame,  // likewise
    Forward,        // 5 s on; while paused, the next frame
    Back,           // 5 s back; while paused, the previous frame
    ForwardLong,    // 10 s on
    BackLong,       // 10 s back
    NextScene,
    PreviousScene,
    ShowStart,
    ShowEnd,  // the last frame, paused
    ToTenth,  // value tenths of the show's length from its start (0 to 9)
    ToFrame,  // frame number value, from the page's seek bar or a link
    Shot,
    ShotAsShown,
    Louder,
    Quieter,
    Mute,
    SetVolume,  // the level value (0 to 100), unmuted: the page's volume slider
    CrtLook,
    FullScreen,
    EndShow,
    Inspect,    // the inspector on and off
    NextStage,  // the inspector's stage shown in the frame's place
    PreviousStage,
    ProbeLeft,  // the inspector's probe, one pixel
    ProbeRight,
    ProbeUp,
    ProbeDown,
    ProbeAt,  // the probe to pixel value % 320, value / 320, from the pointer
};

// From the window's events; value goes with ToTenth and ToFrame.
void pressViewerKey(ViewerKey key, uint32_t value = 0);

// A scripted key is given once the frame just presented is frameAfter; keys of the same frame
// come one per poll, in order. No key at all stands for a poll that passes without one.
struct ScriptedKey {
    uint32_t frameAfter;
    std::optional<ViewerKey> key;
    uint32_t value = 0;
};
// Replaces the keys pressed and scripted so far.
void scriptViewerKeys(std::vector<ScriptedKey> keys);

// One poll after frame `presented`: the next scripted key due, else the next key pressed.
// Scripted keys that are due pass as polls of their own.
struct KeyPoll {
    bool polled = false;  // a scripted poll (with or without a key) was used up
    std::optional<ViewerKey> key;
    uint32_t value = 0;
};
KeyPoll pollViewerKey(uint32_t presented);

// Whether any key can still come: a window is open, or a scripted key waits for this frame.
bool viewerKeysCanCome(uint32_t presented);

// Where the viewer stands, told after every frame shown and every change of the controls, for
// a screen that shows controls of its own (the page's seek bar, time and volume).
struct ViewerState {
    uint32_t frame = 0;   // the frame on screen
    uint32_t frames = 0;  // the show's length once a replay has mapped it, else 0
    bool paused = false;
    int volume = 100;
    bool muted = false;
};
void tellViewerState(const ViewerState& state);
void setViewerStateListener(void (*listener)(const ViewerState& state));

// The wait between two polls while paused: the thread sleeps, and in a page the page runs.
void restBetweenPolls(int milliseconds);
void setPollRest(void (*rest)(int milliseconds));

}  // namespace zarno::platform
