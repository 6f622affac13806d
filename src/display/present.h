// The present step: decay blur in place, retrace, copy, wait for the tick.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/state.h"

namespace zarno {

struct PresentState {
    static constexpr std::string_view Name = "present";
    uint32_t PresentCount = 0;  // frames presented since the program started (the frame log numbers them from 1)
    bool operator==(const PresentState&) const = default;
};

inline constexpr auto& PresentCount = Live<PresentState>.PresentCount;

// The decay blur of the frame buffer, by the selected variant.
void decayBlur();
void presentFrame();

// What a present has put on the screen: the frame buffer's first 64,000 bytes in the DAC's
// colours, after the wait for the tick.
struct PresentedFrame {
    const uint8_t* pixels;
    const uint8_t* dac;
    uint16_t tickCount;
    uint32_t number;      // PresentCount: the frame's place in the show, from 1
    int64_t shownMicros;  // when it was handed to the screen, on the timer's clock
};

// Called after every present: the exports, and tests that follow the show frame by frame.
using PresentObserver = void (*)(const PresentedFrame& frame);
void setPresentObserver(PresentObserver observer);

// The viewer (driver/viewer.cpp) reaches a frame by replaying the show from its start with the
// screen left alone; meanwhile the presents show nothing and tell no observer, and only count.
void setPresentsShown(bool shown);
bool presentsShown();

// Called after every present, shown or not, once it is counted: the viewer's controls, which
// may wait there (a pause) or throw (a seek, the end).
using PresentControl = void (*)();
void setPresentControl(PresentControl control);

}  // namespace zarno
