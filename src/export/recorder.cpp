#include "export/recorder.h"

#include "export/frame_pipe.h"
#include "export/process.h"
#include "export/yuv.h"
#include "platform/dac.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/threads.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace zarno::exports {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* FrameRate = "1193182/65536";
constexpr auto ProgressInterval = std::chrono::milliseconds(100);
constexpr size_t MessageLimit = 200;
// After a request to quit, an encoder that takes no bytes for this long has stopped reading.
constexpr auto StuckAfterQuit = std::chrono::seconds(3);

// The pipes hold this much, so that the encoders and the worker seldom wait for each other.
constexpr size_t PipeBytes = 1 << 20;
// How long a write waits for room in a pipe before it looks for a request to quit again.
constexpr int PipeWaitMs = 100;

// How a write to an encoder came out: all of it went in, the wait for the encoder to take it
// was given up, the encoder no longer reads, or the pipe failed (error says why).
struct Written {
    enum class How : uint8_t { All, GivenUp, Closed, Failed };
    How how = How::All;
    std::string error;
};

struct Recording {
    bool active = false;
    std::string file;
    std::string format;  // ffmpeg's muxer for the file's extension
    VideoQuality quality = VideoQuality::Standard;
    fs::path tempDir;
    platform::ChildProcess encoder;
    platform::ChildProcess soundEncoder;
    uint64_t videoBytes = 0, soundBytes = 0;  // written to the encoders' pipes (the video's by the pipe)
    bool soundStarted = false;                // its first samples came, whether or not it could be started
    std::string failure;                      // the first error, once the encode has gone wrong
    VideoPicture picture;
    VideoTags tags;
    std::array<uint32_t, 320 * 200> colours{};  // the frame in its colours
    FramePipe pipe;                             // drawing the frames and writing them to the encoder
    Written writeFailure;                       // the pipe's failed write, once it has failed
    struct Chapter {
        std::string name;
        int first;  // the video's frame it begins at, from 0
    };
    std::vector<Chapter> chapters;
    int frames = 0;
    Clock::time_point started;
    Clock::time_point lastDrawn;
    bool barDrawn = false;
};

Recording Current;
std::string EncoderProgram;
std::atomic<int> ExpectedFrames = ShowFrames;
std::atomic<bool> GivenUp = false;

void noteFailure(const std::string& why) {
    if (Current.failure.empty()) Current.failure = why;
}

const std::string& program() {
    static const std::string fallback = "ffmpeg";
    return EncoderProgram.empty() ? fallback : EncoderProgram;
}

std::string lastLogLine(const fs::path& log) {
    std::ifstream in(log);
    std::string line, last;
    while (std::getline(in, line))
        if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
    if (last.size() > MessageLimit) last = last.substr(0, MessageLimit) + "...";
    return last;
}

std::string failureText(const std::string& what, const ChildStatus& status, const fs::path& log) {
    std::string text = what;
    std::string reason = describeStatus(status);
    if (!reason.empty()) text += " (" + reason + ")";
    std::string detail = lastLogLine(log);
    if (!detail.empty()) text += ": " + detail;
    return text;
}

// ffmpeg's muxer for the file's extension, "" for one that is not a video's.
std::string muxerFor(const std::string& file) {
    std::string extension = fs::path(file).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".mp4") return "mp4";
    if (extension == ".mkv") return "matroska";
    if (extension == ".mov") return "mov";
    return "";
}

// A name as ffmpeg is to read it: through its file protocol, by an absolute path, so that no
// name ("pipe:1.mkv", "a:b.mp4", "-y.mp4") is taken for another protocol or an option.
std::string fileUrl(const fs::path& path) { return "file:" + fs::absolute(path).string(); }

// Where the recording's own files go while it runs: $TMPDIR, else /tmp.
fs::path temporaryBase() {
    const char* named = std::getenv("TMPDIR");
    return named && *named ? fs::path(named) : fs::path("/tmp");
}

// An encode that fails for want of room in the temporary directory says so, as its log, which
// lies there too, may hold nothing of it.
std::string encodeFailureText(const std::string& what, const ChildStatus& status, const fs::path& log) {
    constexpr uintmax_t FullBelow = 1 << 20;
    std::error_code unknown;
    const fs::space_info room = fs::space(Current.tempDir, unknown);
    if (unknown || room.available >= FullBelow) return failureText(what, status, log);
    return failureText(what, status, {}) + ": the temporary directory " + temporaryBase().string() + " is full";
}

bool makeTempDir(fs::path& made, std::string& error) {
    const fs::path base = temporaryBase();
    std::string directory, reason;
    if (!platform::makeTemporaryDirectory(base.string(), "zarno2-record-", directory, reason)) {
        error = "cannot make a temporary directory in " + base.string() + ": " + reason;
        return false;
    }
    made = directory;
    return true;
}

std::string frameSize() {
    return std::to_string(Current.picture.size.width) + "x" + std::to_string(Current.picture.size.height);
}

// The standard video comes as Y'CbCr 4:2:0 by the rules of high-definition video, which players
// assume for it and which the file says. x264's fastest preset with its arithmetic coder, and
// with a light adaptive quantiser at one step finer than its default quality: against the exact
// frames in RGB that measures no worse than the slower preset did, in mean and least PSNR and in
// SSIM.
std::vector<std::string> standardVideo() {
    // clang-format off
    return {"-f", "rawvideo", "-pix_fmt", "yuv420p", "-video_size", frameSize(), "-framerate", FrameRate,
            "-color_range", "tv", "-colorspace", "bt709", "-i", "pipe:0",
            "-c:v", "libx264", "-preset", "ultrafast", "-crf", "17", "-x264-params", "cabac=1:aq-mode=1:aq-strength=0.6",
            "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv",
            "-f", "mp4"};
    // clang-format on
}

// The archive comes as the pipeline drew it, four bytes a pixel, and keeps every pixel.
std::vector<std::string> archiveVideo() {
    // clang-format off
    return {"-f", "rawvideo", "-pix_fmt", std::endian::native == std::endian::little ? "bgr0" : "0rgb",
            "-video_size", frameSize(), "-framerate", FrameRate, "-i", "pipe:0",
            "-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "30", "-slicecrc", "1", "-f", "matroska"};
    // clang-format on
}

fs::path videoPath() {
    return Current.tempDir / (Current.quality == VideoQuality::Archive ? "video.mkv" : "video.mp4");
}
fs::path soundPath() {
    return Current.tempDir / (Current.quality == VideoQuality::Archive ? "sound.flac" : "sound.m4a");
}
fs::path encodeLog() { return Current.tempDir / "encode.log"; }
fs::path soundLog() { return Current.tempDir / "sound.log"; }
fs::path muxLog() { return Current.tempDir / "mux.log"; }

std::vector<std::string> encoderArguments() {
    std::vector<std::string> args = {program(), "-hide_banner", "-nostdin", "-loglevel", "error", "-y"};
    const std::vector<std::string> coded = Current.quality == VideoQuality::Archive ? archiveVideo() : standardVideo();
    args.insert(args.end(), coded.begin(), coded.end());
    args.push_back(fileUrl(videoPath()));
    return args;
}

std::vector<std::string> soundArguments(uint32_t rate, int channels) {
    const char* samples = std::endian::native == std::endian::little ? "s16le" : "s16be";
    // clang-format off
    std::vector<std::string> args = {program(), "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
            "-f", samples, "-ar", std::to_string(rate), "-ac", std::to_string(channels), "-i", "pipe:0"};
    if (Current.quality == VideoQuality::Archive)
        args.insert(args.end(), {"-c:a", "flac", "-f", "flac"});
    else
        args.insert(args.end(), {"-c:a", "aac", "-aac_coder", "fast", "-b:a", "192k", "-f", "mp4"});
    // clang-format on
    args.push_back(fileUrl(soundPath()));
    return args;
}

fs::path chaptersPath() { return Current.tempDir / "chapters.txt"; }

// A value in ffmpeg's metadata file: its special characters escaped.
std::string metadataValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n') out += '\\';
        out += c;
    }
    return out;
}

// The tags and a chapter for every scene, each lasting to the next one's first frame, counted
// in frames of the video.
bool writeChapters(std::string& error) {
    std::ofstream out(chaptersPath());
    out << ";FFMETADATA1\n";
    if (!Current.tags.title.empty()) out << "title=" << metadataValue(Current.tags.title) << "\n";
    if (!Current.tags.date.empty()) out << "date=" << metadataValue(Current.tags.date) << "\n";
    const auto& chapters = Current.chapters;
    for (size_t i = 0; i < chapters.size(); ++i) {
        const int end = i + 1 < chapters.size() ? chapters[i + 1].first : Current.frames;
        if (end <= chapters[i].first) continue;
        out << "[CHAPTER]\nTIMEBASE=65536/1193182\nSTART=" << chapters[i].first << "\nEND=" << end
            << "\ntitle=" << metadataValue(chapters[i].name) << "\n";
    }
    out.close();
    if (out) return true;
    error = "cannot write the video's chapters in " + Current.tempDir.string();
    return false;
}

// Both streams as they were encoded, into the file's container with the tags and chapters; an
// MP4's or a MOV's index goes to the front, so that the video plays before it has all arrived.
std::vector<std::string> muxArguments(bool withSound, const fs::path& out) {
    // clang-format off
    std::vector<std::string> args = {program(), "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
                                     "-i", fileUrl(videoPath())};
    // clang-format on
    if (withSound) args.insert(args.end(), {"-i", fileUrl(soundPath())});
    const std::string tags = withSound ? "2" : "1";
    args.insert(args.end(), {"-f", "ffmetadata", "-i", fileUrl(chaptersPath()), "-map", "0:v:0"});
    if (withSound) args.insert(args.end(), {"-map", "1:a:0"});
    args.insert(args.end(), {"-map_metadata", tags, "-map_chapters", tags, "-c", "copy"});
    if (Current.format != "matroska") args.insert(args.end(), {"-movflags", "+faststart"});
    args.insert(args.end(), {"-f", Current.format, fileUrl(out)});
    return args;
}

void removeTempDir() {
    std::error_code ignored;
    if (!Current.tempDir.empty()) fs::remove_all(Current.tempDir, ignored);
    Current.tempDir.clear();
}

bool givingUp() { return GivenUp.load() || platform::abandoningSignal() != 0; }

// The wait for the encoder to take the bytes is given up at once for an abandoning signal, and
// after a request to quit once the encoder has taken nothing for a while: a request that comes
// while it reads at its pace lets the frame go out whole, so the video can still be finished.
Written writeAll(platform::ChildProcess& child, const uint8_t* data, size_t size) {
    Clock::time_point lastTaken = Clock::now();
    while (size > 0) {
        const platform::PipeWrite put = platform::processes().write(child, data, size, PipeWaitMs);
        if (put.state == platform::PipeWrite::State::Closed) return {Written::How::Closed, {}};
        if (put.state == platform::PipeWrite::State::Failed) return {Written::How::Failed, put.error};
        if (put.written > 0) {
            data += put.written;
            size -= put.written;
            lastTaken = Clock::now();
            continue;
        }
        if (givingUp() || (platform::quitRequested() && Clock::now() - lastTaken > StuckAfterQuit))
            return {Written::How::GivenUp, {}};
    }
    return {};
}

// A wait for an encoder to finish writing output gives up at once for an abandoning signal or
// a request to quit that comes during it. After an earlier request it goes on while the
// encoder still writes, and gives up once output has not grown for a while: the partial video
// of a show ended early is finished, but an encoder that no longer works does not hold us.
StopWaiting stopOnQuit(const fs::path& output) {
    struct Watch {
        unsigned quitsBefore;
        uintmax_t size = 0;
        Clock::time_point grown = Clock::now();
    };
    auto watch = std::make_shared<Watch>(Watch{platform::quitRequests()});
    return [watch, output] {
        if (givingUp() || platform::quitRequests() > watch->quitsBefore) return true;
        std::error_code missing;
        const uintmax_t size = fs::file_size(output, missing);
        if (!missing && size != watch->size) {
            watch->size = size;
            watch->grown = Clock::now();
        }
        return platform::quitRequested() && Clock::now() - watch->grown > StuckAfterQuit;
    };
}

std::string clockText(double seconds) {
    long whole = std::max(0L, static_cast<long>(seconds + 0.5));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

std::string progressLine(int done, double elapsed) {
    int total = std::max(done, ExpectedFrames.load());
    constexpr int Width = 30;
    int filled = done * Width / total;
    std::string bar = std::string(filled, '#') + std::string(Width - filled, '-');
    double left = done > 0 ? elapsed / done * (total - done) : 0.0;
    char text[160];
    std::snprintf(text, sizeof text, "\rrecording [%s] %4d/%d frames  %s elapsed  about %s left ", bar.c_str(), done,
                  total, clockText(elapsed).c_str(), clockText(left).c_str());
    return text;
}

void drawProgress(bool force) {
    Clock::time_point now = Clock::now();
    if (!force && Current.barDrawn && now - Current.lastDrawn < ProgressInterval) return;
    double elapsed = std::chrono::duration<double>(now - Current.started).count();
    std::fputs(progressLine(Current.frames, elapsed).c_str(), stderr);
    std::fflush(stderr);
    Current.lastDrawn = now;
    Current.barDrawn = true;
}

void endProgress() {
    if (!Current.barDrawn) return;
    drawProgress(true);
    std::fputc('\n', stderr);
    Current.barDrawn = false;
}

// What an encoder takes: its name in messages, one piece of it and the many.
struct Stream {
    platform::ChildProcess& encoder;
    uint64_t& written;   // bytes written to its pipe
    const char* name;    // "video", "sound"
    const char* piece;   // "frame", "sound"
    const char* pieces;  // "frames", "sound"
    fs::path output, log;
};

Stream pictureStream() {
    return {Current.encoder, Current.videoBytes, "video", "frame", "frames", videoPath(), encodeLog()};
}
Stream soundStream() {
    return {Current.soundEncoder, Current.soundBytes, "sound", "sound", "sound", soundPath(), soundLog()};
}

// Whether the encoder has read nothing of what was written to it: it is all still in the pipe.
bool tookNothing(const Stream& stream) {
    return stream.written > 0 && stream.encoder.hasInput() &&
           platform::processes().unread(stream.encoder) == static_cast<long long>(stream.written);
}

// A write to an encoder failed: the message says how the encoder ended, with its last line.
void failEncode(const Written& written, const Stream& stream) {
    if (written.how == Written::How::GivenUp) {
        platform::processes().kill(stream.encoder);
        noteFailure("the video was abandoned: " + program() + " took no " + stream.piece +
                    " after the request to quit");
        return;
    }
    const ChildStatus status = finishChild(stream.encoder, stopOnQuit(stream.output));
    std::string what = std::string("the ") + stream.name + " encode failed";
    if (written.how == Written::How::Closed)
        what += ": " + program() + " stopped reading " + stream.pieces;
    else
        what += ": " + written.error;
    noteFailure(encodeFailureText(what, status, stream.log));
}

// Waits for an encoder whose input has been closed. False with the message when it failed.
bool endEncoder(const Stream& stream, bool untouched, std::string& error) {
    const ChildStatus status = finishChild(stream.encoder, stopOnQuit(stream.output));
    if (!Current.failure.empty()) {
        error = Current.failure;
        return false;
    }
    if (describeStatus(status).empty()) return true;
    if (status.endedByUs && untouched)
        error = "the video was abandoned: " + program() + " took no " + stream.piece + " after the request to quit";
    else if (status.endedByUs)
        error = "the video was abandoned: " + program() + " did not finish it after the request to quit";
    else
        error = encodeFailureText(std::string("the ") + stream.name + " encode failed", status, stream.log);
    return false;
}

// Both encoders are told the end at once, so that the sound is done while the picture is.
bool endEncodes(std::string& error) {
    const bool pictureUntouched = tookNothing(pictureStream()), soundUntouched = tookNothing(soundStream());
    platform::processes().closeInput(Current.soundEncoder);
    return endEncoder(pictureStream(), pictureUntouched, error) &&
           (!Current.soundStarted || endEncoder(soundStream(), soundUntouched, error));
}

// The picture and its sound into a temporary beside the file, renamed over it once whole.
bool mux(std::string& error) {
    if (!Current.soundStarted) std::fputs("note: no soundtrack was captured, so the video has no sound\n", stderr);
    if (!writeChapters(error)) return false;
    platform::WholeFile out;
    if (!out.open(Current.file, error)) return false;
    ChildStatus status;
    if (!runChild(muxArguments(Current.soundStarted, out.temporaryPath()), muxLog().string(), status, error,
                  stopOnQuit(out.temporaryPath())))
        return false;
    if (status.endedByUs) {
        error = "the video was abandoned: " + program() + " did not write it after the request to quit";
        return false;
    }
    if (!describeStatus(status).empty()) {
        error = failureText(program() + " could not write " + Current.file, status, muxLog());
        return false;
    }
    // A muxer that ends well but wrote nothing would put an empty file in the old one's place.
    std::error_code unreadable;
    const uintmax_t size = fs::file_size(out.temporaryPath(), unreadable);
    if (unreadable || size == 0) {
        error = failureText(program() + " wrote nothing to " + Current.file, status, muxLog());
        return false;
    }
    return out.commit(error);
}

void endRecording() {
    platform::processes().kill(Current.encoder);
    platform::processes().kill(Current.soundEncoder);
    removeTempDir();
    Current.active = false;
    Current.soundStarted = false;
    ExpectedFrames = ShowFrames;
    GivenUp = false;
}

// The frames drawn on the pipe's threads, as the window would show them at the video's size, and
// written to the encoder by its writer; a failed write is taken up by the recorder's thread.
void startPipe() {
    const VideoPicture p = Current.picture;
    const int drawers = std::clamp(platform::usableCores() / 4, 1, 4);
    const bool archive = Current.quality == VideoQuality::Archive;
    const size_t pixels = size_t(p.size.width) * size_t(p.size.height);
    const auto draw = [p, archive, pixels](const uint32_t* picture, uint8_t* frame, view::PicturePipeline& pipeline) {
        if (archive) {
            pipeline.drawFrame(picture, p.look, p.scale, p.aspect, reinterpret_cast<uint32_t*>(frame), p.size.width,
                               p.size.height);
            return;
        }
        thread_local std::vector<uint32_t> drawn;
        drawn.resize(pixels);
        pipeline.drawFrame(picture, p.look, p.scale, p.aspect, drawn.data(), p.size.width, p.size.height);
        toYuv420(drawn.data(), p.size.width, p.size.height, frame);
    };
    const auto write = [](const uint8_t* frame, size_t size) {
        Written written = writeAll(Current.encoder, frame, size);
        Current.videoBytes += size;
        if (written.how == Written::How::All) return true;
        Current.writeFailure = std::move(written);
        return false;
    };
    Current.writeFailure = {};
    Current.pipe.start(drawers, archive ? pixels * sizeof(uint32_t) : yuv420Bytes(p.size.width, p.size.height), draw,
                       write);
}

void noteWriteFailure() {
    if (Current.failure.empty() && Current.pipe.failed()) failEncode(Current.writeFailure, pictureStream());
}

}  // namespace

void setEncoderProgram(const std::string& name) { EncoderProgram = name; }

const std::string& encoderProgram() { return program(); }

bool checkRecording(const std::string& file, VideoQuality quality, std::string& error) {
    if (!platform::processes().programExists(program())) {
        error = program() + " not found: install it (apt-get install ffmpeg) to record a video";
        return false;
    }
    const std::string muxer = muxerFor(file);
    if (muxer.empty()) {
        error = "cannot record to " + file + ": the name must end in .mp4, .mkv or .mov";
        return false;
    }
    if (quality == VideoQuality::Archive && muxer != "matroska") {
        error = "cannot record to " + file + ": an archive is a .mkv (lossless FFV1 in Matroska)";
        return false;
    }
    std::string reason;
    if (!platform::checkOutputTarget(file, reason)) {
        error = "cannot record to " + file + ": " + reason;
        return false;
    }
    if (!platform::writableDirectory(temporaryBase().string(), reason)) {
        error = "cannot record to " + file + ": the temporary directory " + reason;
        return false;
    }
    return true;
}

bool startRecording(const std::string& file, VideoQuality quality, const VideoPicture& picture, const VideoTags& tags,
                    std::string& error) {
    if (Current.active) {
        error = "a recording is already running";
        return false;
    }
    if (!checkRecording(file, quality, error) || !makeTempDir(Current.tempDir, error)) return false;
    Current.quality = quality;
    Current.picture = picture;
    Current.tags = tags;
    Current.chapters.clear();
    if (!platform::processes().start(encoderArguments(), PipeBytes, encodeLog().string(), Current.encoder, error)) {
        removeTempDir();
        return false;
    }
    GivenUp = false;
    startPipe();
    Current.active = true;
    Current.file = file;
    Current.format = muxerFor(file);
    Current.soundStarted = false;
    Current.videoBytes = Current.soundBytes = 0;
    Current.failure.clear();
    Current.frames = 0;
    Current.started = Clock::now();
    Current.barDrawn = false;
    return true;
}

bool recordFrame(const uint8_t* pixels64000, const uint8_t* dac768, std::string& error) {
    if (!Current.active) return true;
    noteWriteFailure();
    if (!Current.failure.empty()) {
        error = Current.failure;
        return false;
    }
    const std::array<uint8_t, 768> rgb = platform::dacTo8Bit(dac768);
    std::array<uint32_t, 256> palette;
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    for (size_t i = 0; i < Current.colours.size(); ++i) Current.colours[i] = palette[pixels64000[i]];
    Current.pipe.put(Current.colours.data());
    ++Current.frames;
    drawProgress(false);
    return true;
}

// A soundtrack that cannot be encoded fails the video, not the sound: the show plays on and the
// export reports it at the end.
void recordSound(uint32_t rate, int channels, const int16_t* samples, size_t count) {
    if (!Current.active || !Current.failure.empty() || count == 0) return;
    if (!Current.soundStarted) {
        Current.soundStarted = true;
        std::string error;
        if (!platform::processes().start(soundArguments(rate, channels), PipeBytes, soundLog().string(),
                                         Current.soundEncoder, error)) {
            noteFailure(error);
            return;
        }
    }
    const Written written =
        writeAll(Current.soundEncoder, reinterpret_cast<const uint8_t*>(samples), count * sizeof(int16_t));
    if (written.how != Written::How::All) failEncode(written, soundStream());
}

void recordScene(const std::string& name) {
    if (Current.active) Current.chapters.push_back({name, Current.frames});
}

void giveUpRecordingWaits() { GivenUp = true; }

bool finishRecording(std::string& error) {
    if (!Current.active) return true;
    Current.pipe.finish();
    noteWriteFailure();
    endProgress();
    bool ok = endEncodes(error) && mux(error);
    endRecording();
    return ok;
}

void abandonRecording() {
    if (!Current.active) return;
    GivenUp = true;
    Current.pipe.drop();
    endProgress();
    endRecording();
}

bool recordingActive() { return Current.active; }

void setRecordingLength(int frames) { ExpectedFrames = std::max(frames, 1); }

std::string recordingDirectory() { return Current.tempDir.string(); }

}  // namespace zarno::exports
