// The engine's state as the show finds it at its start, kept so that a replay can begin there.
#pragma once

namespace zarno {

// The viewer (viewer.cpp) replays the show from its start to reach a frame. Everything the show
// reads and writes is kept: the four blocks, the small pictures and tables, the random source,
// the effects' state, the pack's cursors, the counters and the DAC.
void keepShowStart();
// Puts all of it back; false when nothing was kept.
bool returnToShowStart();

}  // namespace zarno
