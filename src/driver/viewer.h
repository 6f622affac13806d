// The viewer's controls over the running show: pause, steps and seeks by replay, the span
// between --start and --end, screenshots and the volume.
#pragma once
#include <string>

#include "driver/scene_loop.h"
#include "driver/show_places.h"
#include "view/picture.h"
#include "view/volume.h"

namespace zarno {

struct ViewerSettings {
    Place start, end;  // none for the show's first and last frame
    view::Volume volume;
    // Told of every frame shown and of the scene it belongs to: the exports. After a seek the
    // scene of the frame reached comes first.
    PresentObserver frames = nullptr;
    SceneObserver scenes = nullptr;
    // Shift+F12's shots at this size (the video's frame); none: the window's picture.
    view::FrameSize shotSize;
};

// Runs the three acts under the controls, from the engine's state at the show's start, until the
// show ends or stops early (Esc, a closed window, a signal, the end frame reached). False with a
// one-line message when --start or --end names no place in the show (nothing is shown then).
bool runViewedShow(const ViewerSettings& settings, std::string& error);

// The viewer leaves the timeline from inside a present by unwinding it: thrown by its control
// to end the show early, taken by runViewedShow.
struct ShowStopped {};

// The memory a show that can be moved keeps for its moves: the state at each scene's start, and
// the music as it was mixed.
struct KeptForMoves {
    size_t states = 0;
    size_t music = 0;
};
KeptForMoves keptForMoves();

// The keys in the window and the scenes' names, for --help.
std::string viewerHelp();

}  // namespace zarno
