// Deviation: the PC only showed the show; the inspector shows beside it how each frame is made:
// its stages, one of which can take the frame's place on the screen, the palette, the pixel
// under the probe after every stage, the state and how the scene's technique works.
#pragma once
#include <cstdint>

#include "platform/viewer_keys.h"

namespace zarno {

// On from the next frame made; the palette loaded for the first frame is seen when it starts
// before the screen opens.
void startInspector();
void stopInspector();
bool inspectorOn();

// Takes the inspector's keys (I, the stage steps, the probe's moves and the pointer's place):
// true when the frame on screen must be made again to be studied, as when the inspector comes
// on while the show is paused. Other keys are not its own: false.
bool inspectorKey(platform::ViewerKey key, uint32_t value, bool paused);

}  // namespace zarno
