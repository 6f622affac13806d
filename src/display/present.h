// The present step: decay blur in place, retrace, copy, wait for the tick.
#pragma once
#include <cstdint>

namespace zarno {

// Frames presented since the program started (the frame log numbers them from 1).
extern uint32_t PresentCount;

// The decay blur of the frame buffer, by the selected variant.
void decayBlur();
void presentFrame();

// Called after every present (tests follow the show frame by frame with it).
using PresentObserver = void (*)();
void setPresentObserver(PresentObserver observer);

// Thrown by presentFrame when the viewer closed the window or the process got SIGINT/SIGTERM.
struct ShowStopped {};

}  // namespace zarno
