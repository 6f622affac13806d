// Where presented frames go besides the screen: in the page, only the frame log.
#include "platform/frame_sink.h"

#include <cstdio>

#include "platform/frame_log.h"
#include "platform/timer.h"

namespace zarno::platform {

namespace {

struct Sinks {
    SinkOptions options;
    std::FILE* log = nullptr;
    std::string scene;
    uint64_t frames = 0;
    int64_t firstMicros = 0;
    bool failed = false;
};

Sinks Current;

}  // namespace

bool openSinks(const SinkOptions& options, std::string& error) {
    // The reset does not close a log, so closeSinks must come before a second open.
    Current = Sinks{};
    if (!options.framesDir.empty() || !options.record.empty() || !options.contactSheet.empty()) {
        error = "the page keeps only the frame log";
        return false;
    }
    Current.options = options;
    // Having no log is a success: frames are then counted but not written.
    if (options.frameLog.empty()) return true;
    Current.log = std::fopen(options.frameLog.c_str(), "w");
    if (Current.log) return true;
    error = "cannot write the frame log " + options.frameLog;
    return false;
}

// A null name becomes the empty scene, since a std::string cannot be assigned a null pointer.
void markScene(const char* name) { Current.scene = name ? name : ""; }

void framePresented(const uint8_t* pixels64000, const uint8_t*, uint16_t tickCount) {
    const int64_t now = elapsedMicros();
    // The first frame sets the zero of the log's times, so it is logged as frame 1 at 0
    // microseconds.
    if (Current.frames++ == 0) Current.firstMicros = now;
    if (!Current.log) return;
    const std::string line =
        frameLogLine(Current.frames, tickCount, fnv1a64(pixels64000, 64000), Current.scene, now - Current.firstMicros) + "\n";
    // A failed write does not stop the show; it is remembered until closeSinks reports it.
    if (std::fputs(line.c_str(), Current.log) < 0) Current.failed = true;
}

bool closeSinks(std::string& error) {
    bool ok = !Current.failed;
    // fclose stands before ok so that the log is closed even after a failed write. Its result
    // counts too, as buffered lines may reach the file only now.
    if (Current.log) ok = std::fclose(Current.log) == 0 && ok;
    // The message needs the log's name, so it is built before the reset clears the options.
    if (!ok) error = "cannot write the frame log " + Current.options.frameLog;
    Current = Sinks{};
    return ok;
}

bool recording() { return false; }

}  // namespace zarno::platform
