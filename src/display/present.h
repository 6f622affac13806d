// The present step: decay blur in place, retrace, copy, wait for the tick.
#pragma once

namespace zarno {

void decayBlur();
void presentFrame();

// Thrown by presentFrame when the viewer closed the window or the process got SIGINT/SIGTERM.
struct ShowStopped {};

}  // namespace zarno
