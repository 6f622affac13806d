#include "export/recorder.h"

#include "export/process.h"
#include "export/wav_file.h"
#include "platform/dac.h"
#include "platform/tick_audio.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace zarno::exports {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* FrameRate = "1193182/65536";
constexpr auto ProgressInterval = std::chrono::milliseconds(100);
constexpr size_t MessageLimit = 200;

struct Recording {
    bool active = false;
    std::string file;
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

// The soundtrack: the audio output of the virtual clock writes each tick's share here.
WavFile Soundtrack;
bool SoundCaptured = false;

fs::path audioPath() { return Current.tempDir / "audio.wav"; }

bool openSoundtrack(uint32_t rate, int channels, std::string& why) {
    return Soundtrack.open(audioPath().string(), rate, channels, why);
}

void appendSoundtrack(const int16_t* samples, size_t count) {
    Soundtrack.append(samples, count);
    SoundCaptured = true;
}

bool closeSoundtrack(std::string& why) { return Soundtrack.finish(why); }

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

bool hasVideoExtension(const std::string& file) {
    std::string extension = fs::path(file).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mp4" || extension == ".mkv" || extension == ".mov";
}

bool checkTarget(const std::string& file, std::string& error) {
    if (!hasVideoExtension(file)) {
        error = "cannot record to " + file + ": the name must end in .mp4, .mkv or .mov";
        return false;
    }
    fs::path directory = fs::path(file).parent_path();
    if (directory.empty()) directory = ".";
    if (access(directory.c_str(), W_OK | X_OK) != 0) {
        error = "cannot record to " + file + ": " + directory.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool makeTempDir(fs::path& made, std::string& error) {
    std::error_code failure;
    fs::path base = fs::temp_directory_path(failure);
    if (failure) base = "/tmp";
    std::string pattern = (base / "zarno2-record-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a temporary directory in " + base.string() + ": " + std::strerror(errno);
        return false;
    }
    made = pattern;
    return true;
}

std::vector<std::string> encoderArguments(const fs::path& video) {
    return {program(), "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
            "-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size", "320x200", "-framerate", FrameRate,
            "-i", "pipe:0",
            "-vf", "scale=" + std::to_string(VideoWidth) + ":" + std::to_string(VideoHeight) +
                       ":flags=neighbor,format=yuv420p",
            "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
            video.string()};
}

std::vector<std::string> muxArguments(const fs::path& video, const fs::path& audio, const std::string& file) {
    std::vector<std::string> args = {program(), "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
                                     "-i", video.string()};
    if (audio.empty()) {
        args.insert(args.end(), {"-map", "0:v:0", "-c", "copy"});
    } else {
        args.insert(args.end(), {"-i", audio.string(), "-map", "0:v:0", "-map", "1:a:0",
                                 "-c:v", "copy", "-c:a", "aac", "-b:a", "192k"});
    }
    args.push_back(file);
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

// 0 when all was written, else the errno of the failed write.
int writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

std::string clockText(double seconds) {
    long whole = std::max(0L, static_cast<long>(seconds + 0.5));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

std::string progressLine(int done, double elapsed) {
    int total = std::max(done, ShowFrames);
    constexpr int Width = 30;
    int filled = done * Width / total;
    std::string bar = std::string(filled, '#') + std::string(Width - filled, '-');
    double left = done > 0 ? elapsed / done * (total - done) : 0.0;
    char text[160];
    std::snprintf(text, sizeof text, "\rrecording [%s] %4d/%d frames  %s elapsed  about %s left ",
                  bar.c_str(), done, total, clockText(elapsed).c_str(), clockText(left).c_str());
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
    int status = finishChild(Current.encoder);
    std::string what = "the video encode failed";
    if (writeError == EPIPE)
        what += ": " + program() + " stopped reading frames";
    else if (writeError != 0)
        what += std::string(": ") + std::strerror(writeError);
    Current.failure = failureText(what, status, encodeLog());
}

bool endEncode(std::string& error) {
    int status = finishChild(Current.encoder);
    if (!Current.failure.empty()) {
        error = Current.failure;
        return false;
    }
    if (describeStatus(status).empty()) return true;
    error = failureText("the video encode failed", status, encodeLog());
    return false;
}

fs::path capturedAudio() {
    if (!SoundCaptured) return {};
    std::error_code failure;
    fs::path audio = audioPath();
    return fs::is_regular_file(audio, failure) && fs::file_size(audio, failure) > 44 ? audio : fs::path();
}

bool mux(std::string& error) {
    fs::path audio = capturedAudio();
    if (audio.empty()) std::fputs("note: no soundtrack was captured, so the video has no sound\n", stderr);
    std::string startError;
    int status = runChild(muxArguments(videoPath(), audio, Current.file), muxLog().string(), startError);
    if (status < 0 && !startError.empty()) {
        error = startError;
        return false;
    }
    if (describeStatus(status).empty()) return true;
    error = failureText(program() + " could not write " + Current.file, status, muxLog());
    return false;
}

}  // namespace

void setEncoderProgram(const std::string& name) { EncoderProgram = name; }

bool startRecording(const std::string& file, std::string& error) {
    if (Current.active) {
        error = "a recording is already running";
        return false;
    }
    if (!programExists(program())) {
        error = program() + " not found: install it (apt-get install ffmpeg) to record a video";
        return false;
    }
    if (!checkTarget(file, error) || !makeTempDir(Current.tempDir, error)) return false;
    if (!startChild(encoderArguments(videoPath()), true, encodeLog().string(), Current.encoder, error)) {
        removeTempDir();
        return false;
    }
    ignoreBrokenPipes();
    SoundCaptured = false;
    platform::setTickAudioSink(&SoundtrackSink);
    Current.active = true;
    Current.file = file;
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
    restoreBrokenPipes();
    endCapture();
    removeTempDir();
    Current.active = false;
    return ok;
}

bool recordingActive() { return Current.active; }

std::string recordingDirectory() { return Current.tempDir.string(); }

}  // namespace zarno::exports
