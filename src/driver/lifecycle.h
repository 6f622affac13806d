// Start-up, shutdown and the error exits.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "display/blur.h"
#include "driver/show_places.h"
#include "export/recorder.h"
#include "view/pacing.h"
#include "view/picture.h"
#include "view/viewport.h"

namespace zarno {

// The sound questions: asked, or answered in advance with silence or with music.
enum class SoundChoice { Ask, None, Gus };

// What a run is asked for, parsed once from the options (options.cpp) or the page's address.
struct ShowOptions {
    bool headless = false;
    bool fullscreen = false;
    bool inspect = false;  // the window's inspector from the first frame
    std::string pack;      // another pack file; checked before the show
    std::string frameLog, framesDir, record, contactSheet, audio;
    exports::VideoQuality quality = exports::VideoQuality::Standard;
    SoundChoice sound = SoundChoice::Ask;
    std::optional<BlurVariant> blur;  // none: the fastest
    bool audioHash = false;           // the hash of the whole mixed audio after the farewell
    uint32_t inspectFrame = 0;        // the frame whose stages and state go into inspectTo; 0 for none
    std::string inspectTo;
    // The viewer's: how the window paces and shows the picture, the span to play, where
    // screenshots go and how loud the music is heard.
    view::Pacing pacing = view::Pacing::Host;
    view::Scale scale = view::Scale::Fit;
    view::Aspect aspect = view::Aspect::Crt;
    view::Look crt = view::Look::Sharp;
    view::FrameSize size;  // the video's and the sized shots' frame; none for the standard
    Place start, end;      // none for the show's first and last frame
    std::string shots;
    int volume = 100;
};

// Frees the extended block and the four blocks and removes the tick clock, in that order.
void releaseResources();

// The whole program after the options: start-up, the three acts, shutdown, or the way out that a
// failed step or a missing span takes; every way out undoes what start-up did, in the
// shutdown's order. Returns the exit code; the caller ends the process.
int runProgram(const ShowOptions& options);

// The landscape tables, the terrain maps and the row starts, built once after the sound start-up
// and before the fade, in the order that decides the shared generator's sequence.
void buildPrecomputedMaps();

// The tick clock removed, the show's state back to its first values (resetShow) and the extended
// block given back (for tests).
void resetEngine();

}  // namespace zarno
