#include "platform/web/web_platform.h"

#include "platform/processes.h"

#include <emscripten/heap.h>
#include <sys/stat.h>

#include <cstdio>

namespace zarno::platform::web {

namespace {

// The extended-memory stand-in reports what /proc/meminfo says is available; in the page that
// is what the program's memory may still grow by, written where the stand-in reads it.
void describeFreeMemory() {
    mkdir("/proc", 0755);
    std::FILE* info = std::fopen("/proc/meminfo", "w");
    if (!info) return;
    const size_t free = emscripten_get_heap_max() - emscripten_get_heap_size();
    std::fprintf(info, "MemAvailable: %zu kB\n", free / 1024);
    std::fclose(info);
}

}  // namespace

void useWebPlatform() {
    useClock(PageClock);
    useVideo(Canvas);
    useAudio(PageAudio);
    useConsole(PageConsole);
    // The page starts no other program: a video is the desktop's.
    useProcesses(NoPrograms);
    describeFreeMemory();
}

}  // namespace zarno::platform::web
