#include "platform/web/web_platform.h"

#include "platform/processes.h"

#include <emscripten/heap.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/viewer_keys.h"
#include "platform/web/page.h"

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

uint32_t HoldFrame = 0;

// Deviation: for tests and stills, the page's address may ask the show to pause on a frame;
// the viewer's keys and controls go on from there.
void tellPage(const ViewerState& state) {
    tellState(state.frame, state.frames, state.paused, state.volume, state.muted);
    if (HoldFrame == 0 || state.frame != HoldFrame) return;
    HoldFrame = 0;
    logLine("held " + std::to_string(state.frame));
    if (!state.paused) pressViewerKey(ViewerKey::Pause);
}

void rest(int milliseconds) { sleepMs(milliseconds); }

}  // namespace

void holdAtFrame(uint32_t frame) { HoldFrame = frame; }

void useWebPlatform() {
    setViewerStateListener(tellPage);
    setPollRest(rest);
    useClock(PageClock);
    useVideo(Canvas);
    useAudio(PageAudio);
    useConsole(PageConsole);
    // The page starts no other program: a video is the desktop's.
    useProcesses(NoPrograms);
    describeFreeMemory();
}

}  // namespace zarno::platform::web
