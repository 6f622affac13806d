// What the program's own threads ask of the system.
#pragma once

namespace zarno::platform {

// The processors this process may run on (its affinity), at least 1.
int usableCores();

// The calling thread's name, as the system's tools (top, a debugger) show it.
void nameThisThread(const char* name);

}  // namespace zarno::platform
