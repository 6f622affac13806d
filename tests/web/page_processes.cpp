// The page starts no other program: for the tests compiled for it, the POSIX processes that the
// tests' engine installs are the page's none.
#include "platform/posix/posix_platform.h"

namespace zarno::platform {

const ProcessService PosixProcesses = NoPrograms;

}  // namespace zarno::platform
