/*
 * Asks Linux for affinity and thread naming; elsewhere the core count comes from the standard
 * library and naming does nothing.
 */
#include "platform/threads.h"

#include <algorithm>
#include <thread>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace zarno::platform {

int usableCores() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
#endif
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

void nameThisThread([[maybe_unused]] const char* name) {
#ifdef __linux__
    // Linux takes at most 15 characters; a longer name fails and changes nothing.
    pthread_setname_np(pthread_self(), name);
#endif
}

}  // namespace zarno::platform
