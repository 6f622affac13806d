// The whole show on the virtual platform, in process, without any frame sink.
#pragma once

namespace zarno {

// False when the build directory holds no pack.
bool runHeadlessShow();

}  // namespace zarno
