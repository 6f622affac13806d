// The POSIX implementation: other programs started with posix_spawn, fed through pipes that
// are written without blocking.
#pragma once

#include "platform/processes.h"

namespace zarno::platform {

extern const ProcessService PosixProcesses;

}  // namespace zarno::platform
