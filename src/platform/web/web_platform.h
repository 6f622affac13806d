// The page's implementation: a clock on the page's time, the canvas, the audio output through
// the page's AudioWorklet, and the page's text screen and keys as the console.
#pragma once
#include <cstdint>

#include "platform/audio_output.h"
#include "platform/console.h"
#include "platform/timer.h"
#include "platform/video.h"

namespace zarno::platform::web {

// Deadline n lies n * 65,536 / 1,193,182 s after the start on the page's time, which stops while
// the tab is hidden; the waits call the handler for every deadline passed, then sleep.
extern const ClockService PageClock;
// The canvas at the page's retraces, 70.086 a second on the page's time.
extern const VideoService Canvas;
// The canvas without waiting for retraces, for the virtual clock.
extern const VideoService UnpacedCanvas;
// Device 0: the tick audio output into the page's audio output. Device 1: nothing is mixed.
extern const AudioService PageAudio;
// The text screen on the canvas; keys typed, and clicks on the numbered choices.
extern const ConsoleService PageConsole;

// All of them, on the page's clock.
void useWebPlatform();

// Pause on that frame once it is shown, and say "held FRAME" in the frame log (0: never).
void holdAtFrame(uint32_t frame);

}  // namespace zarno::platform::web
