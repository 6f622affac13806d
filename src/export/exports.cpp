// Deviation: the original only showed its frames on the screen; these sinks also log, save,
// export and summarise them, for checking the re-creation and for sharing the show.
#include "export/exports.h"

#include "export/audio_master.h"
#include "export/contact_sheet.h"
#include "export/frame_hash.h"
#include "export/frame_log.h"
#include "export/png_writer.h"
#include "export/recorder.h"
#include "export/sink_queue.h"
#include "platform/dac.h"
#include "platform/threads.h"
#include "platform/tick_audio.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace zarno::exports {

namespace {

// A frame's PNG, whole under a temporary name beside its place.
struct StagedFrame {
    std::string temporary, target;
};

struct Sinks {
    SinkOptions options;
    std::unique_ptr<platform::WholeFile> log;
    std::string scene;
    std::string failure;  // the first error of the show, reported by closeSinks
    uint32_t soundRate = 0;
    int soundChannels = 0;
    std::vector<StagedFrame> frames;  // in the order shown, for closeSinks to put in place
};

Sinks Current;
SinkQueue Queue;

// The frame directory is made with the first frame, so a run that saves none leaves none. The
// frames lie under temporary names until the outputs are finished, so that a run whose outputs
// are dropped leaves the directory as it was: every temporary made is listed here.
struct FramesDirectory {
    std::mutex mutex;
    bool tried = false;
    std::string failure;
    std::vector<std::filesystem::path> made;  // the directories made, the deepest first
    std::vector<std::string> temporaries;
};
FramesDirectory Directory;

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

// False with the reason when the frame directory cannot be made.
bool makeFramesDirectory(std::string& error) {
    std::lock_guard lock(Directory.mutex);
    if (!Directory.tried) {
        Directory.tried = true;
        const std::filesystem::path dir(Current.options.framesDir);
        std::error_code failure;
        for (std::filesystem::path missing = std::filesystem::absolute(dir, failure);
             !failure && missing.has_relative_path() && !std::filesystem::exists(missing, failure);
             missing = missing.parent_path())
            Directory.made.push_back(missing);
        failure.clear();
        std::filesystem::create_directories(dir, failure);
        if (!std::filesystem::is_directory(dir, failure))
            Directory.failure = "cannot make the frame directory " + dir.string() + ": " +
                                (failure ? failure.message() : std::string("not a directory"));
    }
    error = Directory.failure;
    return error.empty();
}

std::string framePath(uint32_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "%05u.png", unsigned{frame});
    return (std::filesystem::path(Current.options.framesDir) / name).string();
}

// A frame at a size asked for: drawn as the window draws the picture at that size, in its look,
// by a pipeline of the worker's own.
bool stageSizedFrame(QueuedItem& item) {
    thread_local view::PicturePipeline pipeline;
    thread_local std::vector<uint32_t> colours(64000), frame;
    thread_local std::vector<uint8_t> rgb;
    const VideoPicture& p = Current.options.picture;
    const view::FrameSize size = Current.options.framesSize;
    const std::array<uint8_t, 768> dac = platform::dacTo8Bit(item.dac.data());
    for (size_t i = 0; i < colours.size(); ++i) {
        const uint8_t* c = &dac[3 * size_t(item.pixels[i])];
        colours[i] = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    }
    frame.resize(size_t(size.width) * size_t(size.height));
    pipeline.drawFrame(colours.data(), p.look, p.scale, p.aspect, frame.data(), size.width, size.height);
    rgb.resize(frame.size() * 3);
    view::toRgb(frame.data(), frame.size(), rgb.data());
    return stageRgbPng(framePath(item.frame), rgb.data(), size.width, size.height, item.staged, item.failure);
}

void saveFrame(QueuedItem& item) {
    if (!makeFramesDirectory(item.failure)) return;
    const bool staged = Current.options.framesSize.width > 0
                            ? stageSizedFrame(item)
                            : stageIndexedPng(framePath(item.frame), item.pixels.data(), 320, 200, item.dac.data(),
                                              item.staged, item.failure, PixelShape::Vga);
    if (!staged) return;
    std::lock_guard lock(Directory.mutex);
    try {
        Directory.temporaries.push_back(item.staged);
    } catch (const std::bad_alloc&) {
        std::remove(item.staged.c_str());  // a temporary no list holds would stay behind
        item.staged.clear();
        throw;
    }
}

// The frames in their places, in the order shown: a frame shown twice (after a seek) is the later.
bool placeFrames(std::string& error) {
    for (const StagedFrame& frame : Current.frames) {
        std::error_code failure;
        std::filesystem::rename(frame.temporary, frame.target, failure);
        if (failure && error.empty()) error = "cannot write " + frame.target + ": " + failure.message();
    }
    std::lock_guard lock(Directory.mutex);
    Directory.temporaries.clear();
    return error.empty();
}

// The frames of a run whose outputs are dropped go, and so do the directories it made for them.
void dropFrames() {
    std::lock_guard lock(Directory.mutex);
    std::error_code ignored;
    for (const std::string& temporary : Directory.temporaries) std::filesystem::remove(temporary, ignored);
    Directory.temporaries.clear();
    // A directory that holds anything but what this run put there stays.
    for (const std::filesystem::path& dir : Directory.made) std::filesystem::remove(dir, ignored);
}

// On any worker, several frames at once: the work of one frame that no other frame needs.
void prepare(QueuedItem& item) {
    if (item.kind != QueuedItem::Kind::Frame) return;
    item.failure.clear();
    item.staged.clear();
    if (Current.log) item.hash = fnv1a64(item.pixels.data(), item.pixels.size());
    if (!Current.options.framesDir.empty()) saveFrame(item);
}

void (*LogTap)(std::string_view line) = nullptr;

void logFrame(const QueuedItem& item) {
    if (!Current.log) return;
    std::string line = frameLogLine(item.frame, item.tickCount, item.hash, Current.scene, item.micros);
    if (LogTap) LogTap(line);
    line += '\n';
    if (!Current.log->write(line.data(), line.size()))
        noteFailure("cannot write the frame log " + Current.options.frameLog + ": " + Current.log->writeFailure());
}

// One item at a time, in the order the show gave them.
void deliver(QueuedItem& item) {
    switch (item.kind) {
        case QueuedItem::Kind::Scene:
            Current.scene = item.scene;
            recordScene(item.scene);
            if (!Current.options.contactSheet.empty()) contactSheetScene(item.scene.c_str());
            break;
        case QueuedItem::Kind::Sound:
            recordSound(item.rate, item.channels, item.samples.data(), item.samples.size());
            writeAudioMaster(item.rate, item.channels, item.samples.data(), item.samples.size());
            break;
        case QueuedItem::Kind::Frame: {
            logFrame(item);
            if (!item.failure.empty()) noteFailure(item.failure);
            if (!item.staged.empty()) Current.frames.push_back({item.staged, framePath(item.frame)});
            std::string error;
            if (!recordFrame(item.pixels.data(), item.dac.data(), error)) noteFailure(error);
            if (!Current.options.contactSheet.empty()) contactSheetFrame(item.pixels.data(), item.dac.data());
            break;
        }
    }
}

// The headless show makes a frame in about 12 us on average and in a few in its quick scenes. A
// frame's hash takes about 17 us in AVX-512 and 60 us byte by byte, a PNG about 2 ms: five
// workers keep up with the first through the quick scenes, six with the others as far as the
// cores go. The other outputs keep one busy at most. One core is the show's.
int workersFor(const SinkOptions& options) {
    int wanted = 1;
    if (!options.frameLog.empty()) wanted = fnv1a64VectorRuns() ? 5 : 6;
    if (!options.framesDir.empty()) wanted = 6;
    return std::clamp(platform::usableCores() - 1, 1, wanted);
}

// The soundtrack of a video: every tick's samples join the frames in the queue.
bool openSound(uint32_t rate, int channels, std::string&) {
    Current.soundRate = rate;
    Current.soundChannels = channels;
    return true;
}

// A tick output that stays open after the outputs are closed finds nothing to feed.
void queueSound(const int16_t* samples, size_t count) {
    if (!Queue.running()) return;
    QueuedItem& item = Queue.claim();
    item.kind = QueuedItem::Kind::Sound;
    item.rate = Current.soundRate;
    item.channels = Current.soundChannels;
    item.samples.assign(samples, samples + count);
    Queue.publish();
}

bool closeSound(std::string&) { return true; }

const platform::TickAudioSink Soundtrack = {openSound, queueSound, closeSound};

bool closeLog(std::string& error) {
    if (!Current.log) return true;
    const bool ok = Current.log->commit(error);
    Current.log.reset();
    if (!ok) error = "cannot write the frame log " + Current.options.frameLog + ": " + error;
    return ok;
}

void clear() {
    platform::setTickAudioSink(nullptr);
    Current = Sinks{};
    Directory.tried = false;
    Directory.failure.clear();
    Directory.made.clear();
    resetContactSheet();
}

}  // namespace

bool checkSinks(const SinkOptions& options, std::string& error) {
    if (!checkFile("frame log", options.frameLog, error)) return false;
    std::string reason;
    if (!options.framesDir.empty() && !platform::checkOutputDirectory(options.framesDir, reason)) {
        error = "cannot make the frame directory " + options.framesDir + ": " + reason;
        return false;
    }
    if (!options.record.empty() && !checkRecording(options.record, options.quality, error)) return false;
    if (!options.audio.empty() && !checkAudioMaster(options.audio, error)) return false;
    return checkFile("contact sheet", options.contactSheet, error);
}

bool openSinks(const SinkOptions& options, std::string& error) {
    abandonSinks();
    Current.options = options;
    if (!checkSinks(options, error) || (!options.frameLog.empty() && !openLog(options.frameLog, error)) ||
        (!options.record.empty() &&
         !startRecording(options.record, options.quality, options.picture, options.tags, error)) ||
        (!options.audio.empty() && !openAudioMaster(options.audio, error))) {
        abandonSinks();
        return false;
    }
    if (!options.record.empty() || !options.audio.empty()) platform::setTickAudioSink(&Soundtrack);
    if (!options.frameLog.empty() || !options.framesDir.empty() || !options.record.empty() ||
        !options.contactSheet.empty() || !options.audio.empty())
        Queue.start(workersFor(options), prepare, deliver);
    return true;
}

void setFrameLogTap(void (*tap)(std::string_view line)) { LogTap = tap; }

void markScene(const char* name) {
    if (!Queue.running()) return;
    QueuedItem& item = Queue.claim();
    item.kind = QueuedItem::Kind::Scene;
    item.scene = name ? name : "";
    Queue.publish();
}

void framePresented(const uint8_t* pixels64000, const uint8_t* dac768, uint16_t tickCount, uint32_t frame,
                    int64_t shownMicros) {
    if (!Queue.running()) return;
    QueuedItem& item = Queue.claim();
    item.kind = QueuedItem::Kind::Frame;
    std::memcpy(item.pixels.data(), pixels64000, item.pixels.size());
    std::memcpy(item.dac.data(), dac768, item.dac.size());
    item.tickCount = tickCount;
    item.frame = frame;
    item.micros = shownMicros;
    Queue.publish();
}

bool closeSinks(std::string& error) {
    Queue.finish();
    // What a worker lost for want of memory is missing from an output, and which one cannot be
    // told: none is kept.
    if (Queue.ranOutOfMemory()) {
        abandonSinks();
        error = "not enough memory to write the outputs; none was kept";
        return false;
    }
    std::string step;
    if (!placeFrames(step)) noteFailure(step);
    if (!closeLog(step)) noteFailure(step);
    if (!finishRecording(step)) noteFailure(step);
    if (!finishAudioMaster(step)) noteFailure(step);
    if (!Current.options.contactSheet.empty() && !writeContactSheet(Current.options.contactSheet, step))
        noteFailure(step);
    error = Current.failure;
    clear();
    return error.empty();
}

void abandonSinks() {
    giveUpRecordingWaits();
    Queue.drop();
    dropFrames();
    if (Current.log) Current.log->discard();
    abandonRecording();
    abandonAudioMaster();
    clear();
}

}  // namespace zarno::exports
