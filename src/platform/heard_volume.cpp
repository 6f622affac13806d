/*
 * Holds the listening volume as two separate atomics, full and unmuted at first; the level is
 * clamped, so readers get 0 through view::FullVolume.
 */
#include "platform/heard_volume.h"

#include <algorithm>
#include <atomic>

namespace zarno::platform {

namespace {
std::atomic<int> HeardLevel{view::FullVolume};
std::atomic<bool> HeardMuted{false};
}  // namespace

void setHeardVolume(view::Volume v) {
    HeardLevel.store(std::clamp(v.level, 0, view::FullVolume));
    HeardMuted.store(v.muted);
}

view::Volume heardVolume() { return {HeardLevel.load(), HeardMuted.load()}; }

}  // namespace zarno::platform
