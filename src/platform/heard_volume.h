// The volume the machine's audio output is heard at. The mix itself is never touched, so a
// recording keeps every sample as the show made it.
#pragma once
#include "view/volume.h"

namespace zarno::platform {

void setHeardVolume(view::Volume v);
view::Volume heardVolume();

}  // namespace zarno::platform
