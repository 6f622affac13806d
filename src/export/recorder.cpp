#include "export/recorder.h"

#include "export/process.h"
#include "export/wav_file.h"
#include "platform/dac.h"
#include "platform/platform.h"
#include "platform/tick_audio.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <unistd.h>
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

struct Recording {
    bool active = false;
    std::string file;
    std::string format;  // ffmpeg's muxer for the file's extension
    fs::path tempDir;
    ChildProcess encoder;
    std::string failure;  // the first error, once the encode has gone wrong
    std::vector<uint8_t> rgb;
    int frames = 0;
    Clock::time_point started;
    Clock::time_point lastDrawn;
    bool barDrawn = false;
    struct sigaction previousPipeAction {};
};

Recording Current;
std::string EncoderProgram;
int ExpectedFrames = ShowFrames;

// The soundtrack: the audio output of the virtual clock writes each tick's share here.
WavFile Soundtrack;
bool SoundCaptured = false;

fs::path audioPath() { return Current.tempDir / "audio.wav"; }

void noteFailure(const std::string& why) {
    if (Current.failure.empty()) Current.failure = why;
}

// A soundtrack that cannot be written fails the video, not the sound: the show plays on and
// the export reports it at the end.
bool openSoundtrack(uint32_t rate, int channels, std::string&) {
    std::string why;
    if (!Soundtrack.open(audioPath().string(), rate, channels, why)) noteFailure(why);
    return true;
}

void appendSoundtrack(const int16_t* samples, size_t count) {
    Soundtrack.append(samples, count);
    SoundCaptured = true;
}

bool closeSoundtrack(std::string&) {
    std::string why;
    if (!Soundtrack.finish(why)) noteFailure(why);
    return true;
}

const platform::TickAudioSink SoundtrackSink = {openSoundtrack, appendSoundtrack, closeSoundtrack};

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

std::string failureText(const std::string& what, int status, const fs::path& log) {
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

bool makeTempDir(fs::path& made, std::string& error) {
    const fs::path base = temporaryBase();
    std::string pattern = (base / "zarno2-record-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a temporary directory in " + base.string() + ": " + std::strerror(errno);
        return false;
    }
    made = pattern;
    return true;
}

std::vector<std::string> encoderArguments(const fs::path& video) {
    // clang-format off
    return {program(), "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
            "-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size", "320x200", "-framerate", FrameRate,
            "-i", "pipe:0",
            "-vf", "scale=" + std::to_string(VideoWidth) + ":" + std::to_string(VideoHeight) +
                       ":flags=neighbor,format=yuv420p",
            "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
            "-f", "mp4", fileUrl(video)};
    // clang-format on
}

std::vector<std::string> muxArguments(const fs::path& video, const fs::path& audio, const fs::path& out) {
    // clang-format off
    std::vector<std::string> args = {program(), "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
                                     "-i", fileUrl(video)};
    // clang-format on
    if (audio.empty()) {
        args.insert(args.end(), {"-map", "0:v:0", "-c", "copy"});
    } else {
        args.insert(args.end(), {"-i", fileUrl(audio), "-map", "0:v:0", "-map", "1:a:0", "-c:v", "copy", "-c:a", "aac",
                                 "-b:a", "192k"});
    }
    args.insert(args.end(), {"-f", Current.format, fileUrl(out)});
    return args;
}

fs::path videoPath() { return Current.tempDir / "video.mp4"; }
fs::path encodeLog() { return Current.tempDir / "encode.log"; }
fs::path muxLog() { return Current.tempDir / "mux.log"; }

void ignoreBrokenPipes() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &Current.previousPipeAction);
}

void restoreBrokenPipes() { sigaction(SIGPIPE, &Current.previousPipeAction, nullptr); }

void removeTempDir() {
    std::error_code ignored;
    if (!Current.tempDir.empty()) fs::remove_all(Current.tempDir, ignored);
    Current.tempDir.clear();
}

void endCapture() {
    platform::setTickAudioSink(nullptr);
    std::string ignored;
    Soundtrack.finish(ignored);
    SoundCaptured = false;
}

// 0 when all was written, else the errno of the failed write: ECANCELED when the wait for the
// encoder to take the bytes was given up. It is given up at once for an abandoning signal, and
// after a request to quit once the encoder has taken nothing for a while: a request that comes
// while it reads at its pace lets the frame go out whole, so the video can still be finished.
int writeAll(int fd, const uint8_t* data, size_t size) {
    Clock::time_point lastTaken = Clock::now();
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<size_t>(written);
            lastTaken = Clock::now();
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EINTR) return errno;
        if (platform::abandoningSignal() || (platform::quitRequested() && Clock::now() - lastTaken > StuckAfterQuit))
            return ECANCELED;
        pollfd out{fd, POLLOUT, 0};
        poll(&out, 1, 100);
    }
    return 0;
}

// A wait for the encoder to finish writing output gives up at once for an abandoning signal or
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
        if (platform::abandoningSignal() != 0 || platform::quitRequests() > watch->quitsBefore) return true;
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
    int total = std::max(done, ExpectedFrames);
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

void failEncode(int writeError) {
    if (writeError == ECANCELED) {
        killChild(Current.encoder);
        noteFailure("the video was abandoned: " + program() + " took no frame after the request to quit");
        return;
    }
    int status = finishChild(Current.encoder, stopOnQuit(videoPath()));
    std::string what = "the video encode failed";
    if (writeError == EPIPE)
        what += ": " + program() + " stopped reading frames";
    else if (writeError != 0)
        what += std::string(": ") + std::strerror(writeError);
    noteFailure(failureText(what, status, encodeLog()));
}

bool endEncode(std::string& error) {
    int status = finishChild(Current.encoder, stopOnQuit(videoPath()));
    if (!Current.failure.empty()) {
        error = Current.failure;
        return false;
    }
    if (describeStatus(status).empty()) return true;
    if (status == EndedByUs)
        error = "the video was abandoned: " + program() + " did not finish it after the request to quit";
    else
        error = failureText("the video encode failed", status, encodeLog());
    return false;
}

fs::path capturedAudio() {
    if (!SoundCaptured) return {};
    std::error_code failure;
    fs::path audio = audioPath();
    return fs::is_regular_file(audio, failure) && fs::file_size(audio, failure) > 44 ? audio : fs::path();
}

// The video and its soundtrack into a temporary beside the file, renamed over it once whole.
bool mux(std::string& error) {
    fs::path audio = capturedAudio();
    if (audio.empty()) std::fputs("note: no soundtrack was captured, so the video has no sound\n", stderr);
    platform::WholeFile out;
    if (!out.open(Current.file, error)) return false;
    std::string startError;
    int status = runChild(muxArguments(videoPath(), audio, out.temporaryPath()), muxLog().string(), startError,
                          stopOnQuit(out.temporaryPath()));
    if (status == -1 && !startError.empty()) {
        error = startError;
        return false;
    }
    if (status == EndedByUs) {
        error = "the video was abandoned: " + program() + " did not write it after the request to quit";
        return false;
    }
    if (!describeStatus(status).empty()) {
        error = failureText(program() + " could not write " + Current.file, status, muxLog());
        return false;
    }
    return out.commit(error);
}

void endRecording() {
    restoreBrokenPipes();
    endCapture();
    removeTempDir();
    Current.active = false;
    ExpectedFrames = ShowFrames;
}

}  // namespace

void setEncoderProgram(const std::string& name) { EncoderProgram = name; }

bool checkRecording(const std::string& file, std::string& error) {
    if (!programExists(program())) {
        error = program() + " not found: install it (apt-get install ffmpeg) to record a video";
        return false;
    }
    if (muxerFor(file).empty()) {
        error = "cannot record to " + file + ": the name must end in .mp4, .mkv or .mov";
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

bool startRecording(const std::string& file, std::string& error) {
    if (Current.active) {
        error = "a recording is already running";
        return false;
    }
    if (!checkRecording(file, error) || !makeTempDir(Current.tempDir, error)) return false;
    if (!startChild(encoderArguments(videoPath()), true, encodeLog().string(), Current.encoder, error)) {
        removeTempDir();
        return false;
    }
    // Written without blocking, so that every wait for the encoder can see a request to quit.
    fcntl(Current.encoder.input, F_SETFL, fcntl(Current.encoder.input, F_GETFL) | O_NONBLOCK);
    ignoreBrokenPipes();
    SoundCaptured = false;
    platform::setTickAudioSink(&SoundtrackSink);
    Current.active = true;
    Current.file = file;
    Current.format = muxerFor(file);
    Current.failure.clear();
    Current.rgb.assign(3 * 64000, 0);
    Current.frames = 0;
    Current.started = Clock::now();
    Current.barDrawn = false;
    return true;
}

bool recordFrame(const uint8_t* pixels64000, const uint8_t* dac768, std::string& error) {
    if (!Current.active) return true;
    if (!Current.failure.empty()) {
        error = Current.failure;
        return false;
    }
    platform::indexedToRgb(pixels64000, 64000, dac768, Current.rgb.data());
    int writeError = writeAll(Current.encoder.input, Current.rgb.data(), Current.rgb.size());
    if (writeError != 0) {
        failEncode(writeError);
        error = Current.failure;
        return false;
    }
    ++Current.frames;
    drawProgress(false);
    return true;
}

bool finishRecording(std::string& error) {
    if (!Current.active) return true;
    endProgress();
    bool ok = endEncode(error) && mux(error);
    endRecording();
    return ok;
}

void abandonRecording() {
    if (!Current.active) return;
    endProgress();
    killChild(Current.encoder);
    endRecording();
}

bool recordingActive() { return Current.active; }

void setRecordingLength(int frames) { ExpectedFrames = std::max(frames, 1); }

std::string recordingDirectory() { return Current.tempDir.string(); }

}  // namespace zarno::exports
