// Deviation: the original only showed its frames on the screen; these sinks also log, save,
// export and summarise them, for checking the re-creation and for sharing the show.
#include "export/exports.h"

#include "export/contact_sheet.h"
#include "export/frame_log.h"
#include "export/png_writer.h"
#include "export/recorder.h"
#include "platform/timer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace zarno::exports {

namespace {

struct Sinks {
    SinkOptions options;
    std::FILE* log = nullptr;
    std::string scene;
    uint64_t frames = 0;
    int64_t firstMicros = 0;
    std::string failure;  // the first error of the show, reported by closeSinks
};

Sinks Current;

void noteFailure(const std::string& error) {
    if (Current.failure.empty()) Current.failure = error;
}

bool openLog(const std::string& path, std::string& error) {
    Current.log = std::fopen(path.c_str(), "we");
    if (Current.log) return true;
    error = "cannot write the frame log " + path + ": " + std::strerror(errno);
    return false;
}

bool makeFramesDir(const std::string& path, std::string& error) {
    std::error_code failure;
    std::filesystem::create_directories(path, failure);
    if (!failure && std::filesystem::is_directory(path, failure)) return true;
    error = "cannot make the frame directory " + path + ": " +
            (failure ? failure.message() : std::string("not a directory"));
    return false;
}

void logFrame(const uint8_t* pixels, uint16_t tickCount, int64_t micros) {
    if (!Current.log) return;
    std::string line = frameLogLine(Current.frames, tickCount, fnv1a64(pixels, 64000), Current.scene, micros);
    line += '\n';
    if (std::fputs(line.c_str(), Current.log) < 0) noteFailure("cannot write the frame log " + Current.options.frameLog);
}

void saveFrame(const uint8_t* pixels, const uint8_t* dac) {
    if (Current.options.framesDir.empty()) return;
    char name[32];
    std::snprintf(name, sizeof name, "%05llu.png", static_cast<unsigned long long>(Current.frames));
    std::string error;
    if (!writeIndexedPng((std::filesystem::path(Current.options.framesDir) / name).string(), pixels, 320, 200,
                         dac, error))
        noteFailure(error);
}

bool closeLog(std::string& error) {
    if (!Current.log) return true;
    bool ok = std::ferror(Current.log) == 0;
    ok = std::fclose(Current.log) == 0 && ok;
    Current.log = nullptr;
    if (!ok) error = "cannot write the frame log " + Current.options.frameLog;
    return ok;
}

bool openAll(const SinkOptions& options, std::string& error) {
    if (!options.frameLog.empty() && !openLog(options.frameLog, error)) return false;
    if (!options.framesDir.empty() && !makeFramesDir(options.framesDir, error)) return false;
    if (!options.record.empty() && !startRecording(options.record, error)) return false;
    return true;
}

}  // namespace

bool openSinks(const SinkOptions& options, std::string& error) {
    Current = Sinks{};
    Current.options = options;
    resetContactSheet();
    if (openAll(options, error)) return true;
    std::string ignored;
    closeLog(ignored);
    Current = Sinks{};
    return false;
}

void markScene(const char* name) {
    Current.scene = name ? name : "";
    if (!Current.options.contactSheet.empty()) contactSheetScene(name);
}

void framePresented(const uint8_t* pixels64000, const uint8_t* dac768, uint16_t tickCount) {
    int64_t now = platform::elapsedMicros();
    if (Current.frames++ == 0) Current.firstMicros = now;
    logFrame(pixels64000, tickCount, now - Current.firstMicros);
    saveFrame(pixels64000, dac768);
    std::string error;
    if (!recordFrame(pixels64000, dac768, error)) noteFailure(error);
    if (!Current.options.contactSheet.empty()) contactSheetFrame(pixels64000, dac768);
}

bool closeSinks(std::string& error) {
    std::string step;
    if (!closeLog(step)) noteFailure(step);
    if (!finishRecording(step)) noteFailure(step);
    if (!Current.options.contactSheet.empty() && !writeContactSheet(Current.options.contactSheet, step))
        noteFailure(step);
    resetContactSheet();
    error = Current.failure;
    Current = Sinks{};
    return error.empty();
}

}  // namespace zarno::exports
