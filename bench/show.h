// The whole show on the virtual platform, in process, without any frame sink.
#pragma once

namespace zarno {

// False when the build directory holds no pack.
bool runHeadlessShow();

// The start-up of the show on the virtual platform with the music of the build directory's
// module playing on the card, its ticks mixed and dropped; false without pack or module. Then
// stopped again.
bool startShowWithMusic();
void stopShowWithMusic();

}  // namespace zarno
