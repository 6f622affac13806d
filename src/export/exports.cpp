// Deviation: the original only showed its frames on the screen; these sinks also log, save,
// export and summarise them, for checking the re-creation and for sharing the show.
#include "export/exports.h"

#include "export/contact_sheet.h"
#include "export/frame_log.h"
#include "export/png_writer.h"
#include "export/recorder.h"
#include "platform/whole_file.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace zarno::exports {

namespace {

struct Sinks {
    SinkOptions options;
    std::unique_ptr<platform::WholeFile> log;
    bool framesDirMade = false;
    std::string scene;
    std::string failure;  // the first error of the show, reported by closeSinks
};

Sinks Current;

void noteFailure(const std::string& error) {
    if (Current.failure.empty()) Current.failure = error;
}

bool checkFile(const std::string& what, const std::string& path, std::string& error) {
    std::string reason;
    if (path.empty() || platform::checkOutputTarget(path, reason)) return true;
    error = "cannot write the " + what + " " + path + ": " + reason;
    return false;
}

bool openLog(const std::string& path, std::string& error) {
    Current.log = std::make_unique<platform::WholeFile>();
    if (Current.log->open(path, error)) return true;
    error = "cannot write the frame log " + path + ": " + error;
    Current.log.reset();
    return false;
}

void logFrame(const uint8_t* pixels, uint16_t tickCount, uint32_t frame, int64_t micros) {
    if (!Current.log) return;
    std::string line = frameLogLine(frame, tickCount, fnv1a64(pixels, 64000), Current.scene, micros);
    line += '\n';
    if (!Current.log->write(line.data(), line.size()))
        noteFailure("cannot write the frame log " + Current.options.frameLog + ": " + Current.log->writeFailure());
}

// The frame directory is made with the first frame, so a run that saves none leaves none.
void saveFrame(const uint8_t* pixels, const uint8_t* dac, uint32_t frame) {
    if (Current.options.framesDir.empty()) return;
    const std::filesystem::path dir(Current.options.framesDir);
    if (!Current.framesDirMade) {
        std::error_code failure;
        std::filesystem::create_directories(dir, failure);
        Current.framesDirMade = std::filesystem::is_directory(dir, failure);
        if (!Current.framesDirMade) {
            noteFailure("cannot make the frame directory " + dir.string() + ": " +
                        (failure ? failure.message() : std::string("not a directory")));
            return;
        }
    }
    char name[32];
    std::snprintf(name, sizeof name, "%05u.png", unsigned{frame});
    std::string error;
    if (!writeIndexedPng((dir / name).string(), pixels, 320, 200, dac, error)) noteFailure(error);
}

bool closeLog(std::string& error) {
    if (!Current.log) return true;
    const bool ok = Current.log->commit(error);
    Current.log.reset();
    if (!ok) error = "cannot write the frame log " + Current.options.frameLog + ": " + error;
    return ok;
}

}  // namespace

bool checkSinks(const SinkOptions& options, std::string& error) {
    if (!checkFile("frame log", options.frameLog, error)) return false;
    std::string reason;
    if (!options.framesDir.empty() && !platform::checkOutputDirectory(options.framesDir, reason)) {
        error = "cannot make the frame directory " + options.framesDir + ": " + reason;
        return false;
    }
    if (!options.record.empty() && !checkRecording(options.record, error)) return false;
    return checkFile("contact sheet", options.contactSheet, error);
}

bool openSinks(const SinkOptions& options, std::string& error) {
    abandonSinks();
    Current.options = options;
    if (checkSinks(options, error) && (options.frameLog.empty() || openLog(options.frameLog, error)) &&
        (options.record.empty() || startRecording(options.record, error)))
        return true;
    abandonSinks();
    return false;
}

void markScene(const char* name) {
    Current.scene = name ? name : "";
    if (!Current.options.contactSheet.empty()) contactSheetScene(name);
}

void framePresented(const uint8_t* pixels64000, const uint8_t* dac768, uint16_t tickCount, uint32_t frame,
                    int64_t shownMicros) {
    logFrame(pixels64000, tickCount, frame, shownMicros);
    saveFrame(pixels64000, dac768, frame);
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
    error = Current.failure;
    Current = Sinks{};
    resetContactSheet();
    return error.empty();
}

void abandonSinks() {
    if (Current.log) Current.log->discard();
    abandonRecording();
    Current = Sinks{};
    resetContactSheet();
}

}  // namespace zarno::exports
