// The desktop implementation: a timer thread with absolute deadlines, a window and the default
// audio output through SDL, and a thread that paces the player when nothing is heard.
#pragma once
#include <string>
#include <vector>

#include "platform/audio_output.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "view/pacing.h"
#include "view/picture.h"
#include "view/viewport.h"

namespace zarno::platform {

extern const ClockService ThreadClock;
extern const VideoService SdlVideo;
extern const AudioService SdlAudio;

// How the next window shows the show. Alt+Enter switches full screen later, C the CRT look.
struct WindowSettings {
    bool fullscreen = false;
    view::Pacing pacing = view::Pacing::Host;
    view::Scale scale = view::Scale::Fit;
    view::Aspect aspect = view::Aspect::Crt;
    view::Look look = view::Look::Sharp;
};

// All three services, the window shown as settings say.
void useSdlPlatform(const WindowSettings& settings);

void setWindowSettings(const WindowSettings& settings);

// False with the reason when no window can be opened here (no display).
bool sdlDisplayAvailable(std::string& reason);

// Where standard error is no terminal, the program's own lines on it are kept as they pass, and
// a run that fails (a code other than 0, or an end before the window opened) shows them in a
// message box as it ends, where a window system is there. A run with a terminal, without a
// display, or headless (which never calls this) never gets one.
void offerFailureBox();

// How a run ended, for the choice of the box.
struct RunEnd {
    bool stderrIsTerminal;
    bool windowSystem;  // a display that shows windows
    bool windowOpened;  // the show's window was shown
    int exitCode;
    bool linesKept;  // the program wrote lines of its own to standard error
};
bool failureBoxWanted(const RunEnd& end);

// Standard error written through to its file descriptor, the program's own lines ("zarno2: ...")
// kept, the last few of them. The keeping stops only where no other thread writes to it.
void keepOwnErrorLines();
void stopKeepingOwnErrorLines();
std::vector<std::string> ownErrorLines();  // with the line being written, if it is one

}  // namespace zarno::platform
