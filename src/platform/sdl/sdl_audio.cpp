// Sound on the desktop: device 0 is the machine's default audio output through SDL, which asks
// for its samples from a thread of its own; device 1's player is paced by a steady clock on a
// thread, and what it mixes is thrown away.
#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/heard_volume.h"
#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/sdl_platform.h"

namespace zarno::platform {

namespace {

namespace fs = std::filesystem;

// ---- Device 0.
SDL_AudioDeviceID AudioDevice = 0;
Mixer OutputMix = nullptr;
int OutputChannels = 2;

void audioCallback(void*, Uint8* stream, int length) {
    auto* samples = reinterpret_cast<int16_t*>(stream);
    const size_t frames = size_t(length) / (sizeof(int16_t) * size_t(OutputChannels));
    OutputMix(samples, frames);
    view::applyVolume(samples, frames * size_t(OutputChannels), view::volumeGain(heardVolume()));
}

// Without XDG_RUNTIME_DIR the sound server's client library makes itself a directory
// pulse-XXXXXXXXXXXX in the temporary directory, with a link to it (and the directories the link
// needs) in its configuration directory, and leaves them there when no server is found. Whatever
// of these the audio system made for nothing, still empty, is removed once it is shut down.
class RuntimeLeftovers {
public:
    void note() {
        *this = {};
        if (std::getenv("XDG_RUNTIME_DIR") || std::getenv("PULSE_RUNTIME_PATH")) return;
        for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"})
            if (const char* dir = std::getenv(name); dir && dir[0] == '/' && fs::is_directory(dir)) {
                temporary_ = dir;
                break;
            }
        if (temporary_.empty()) temporary_ = "/tmp";
        const char* config = std::getenv("XDG_CONFIG_HOME");
        const char* home = std::getenv("HOME");
        if (config && config[0] == '/') {
            configHome_ = config;
        } else if (home && home[0] == '/') {
            configHome_ = fs::path(home) / ".config";
        }
        before_ = entries();
        for (const fs::path& dir : {configHome_, configHome_ / "pulse"})
            if (!configHome_.empty() && !fs::exists(dir, failure_)) madeDirectories_.push_back(dir);
        noted_ = true;
    }

    void removeWhatWasMadeForNothing() {
        if (!noted_) return;
        noted_ = false;
        for (const fs::path& entry : newEntries()) {
            struct stat info {};
            if (::lstat(entry.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
                fs::is_empty(entry, failure_))
                fs::remove(entry, failure_);
        }
        // A new link goes once its end has gone, then the directories made for it, deepest first.
        for (const fs::path& entry : newEntries())
            if (fs::is_symlink(fs::symlink_status(entry, failure_)) && !fs::exists(entry, failure_))
                fs::remove(entry, failure_);
        for (auto dir = madeDirectories_.rbegin(); dir != madeDirectories_.rend(); ++dir)
            if (fs::is_empty(*dir, failure_)) fs::remove(*dir, failure_);
    }

private:
    // The client library's directories in the temporary directory, its links in its own.
    std::vector<fs::path> entries() {
        std::vector<fs::path> found;
        for (const fs::path& dir : {temporary_, configHome_ / "pulse"}) {
            if (dir.empty() || dir == "pulse") continue;
            for (const fs::directory_entry& entry : fs::directory_iterator(dir, failure_)) {
                const std::string name = entry.path().filename().string();
                if (name.rfind("pulse-", 0) == 0 || name.ends_with("-runtime")) found.push_back(entry.path());
            }
        }
        return found;
    }

    std::vector<fs::path> newEntries() {
        std::vector<fs::path> found = entries();
        std::erase_if(
            found, [this](const fs::path& p) { return std::find(before_.begin(), before_.end(), p) != before_.end(); });
        return found;
    }

    bool noted_ = false;
    fs::path temporary_, configHome_;
    std::vector<fs::path> before_, madeDirectories_;
    std::error_code failure_;
};

RuntimeLeftovers Leftovers;

int openOutput(uint32_t rate, int channels, Mixer mix, std::string& why) {
    const QuietStderr quiet;
    OutputMix = mix;
    OutputChannels = channels;
    Leftovers.note();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("no audio: ") + SDL_GetError();
        Leftovers.removeWhatWasMadeForNothing();
        return 1;
    }
    SDL_AudioSpec want{};
    want.freq = int(rate);
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(channels);
    want.samples = 1024;
    want.callback = audioCallback;
    AudioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (AudioDevice == 0) {
        why = std::string("no audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        Leftovers.removeWhatWasMadeForNothing();
        return 2;
    }
    SDL_PauseAudioDevice(AudioDevice, 0);
    return 0;
}

int closeOutput(std::string&) {
    if (AudioDevice == 0) return 0;
    const QuietStderr quiet;
    SDL_CloseAudioDevice(AudioDevice);  // returns once the callback has finished
    AudioDevice = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Leftovers.removeWhatWasMadeForNothing();
    return 0;
}

// ---- Device 1.
std::thread SilentThread;
std::mutex SilentMutex;
std::condition_variable SilentWake;
bool SilentRunning = false;

void runSilent(uint32_t rate, int channels, Mixer mix) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto period = std::chrono::milliseconds(20);
    std::vector<int16_t> scratch;
    uint64_t mixed = 0;
    std::unique_lock lock(SilentMutex);
    for (uint64_t n = 1; SilentRunning; ++n) {
        if (SilentWake.wait_until(lock, start + n * period, [] { return !SilentRunning; })) break;
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        const uint64_t due = uint64_t(elapsed) * rate / 1000000;
        const size_t frames = size_t(due - mixed);
        mixed = due;
        scratch.resize(frames * size_t(channels));
        lock.unlock();
        if (frames > 0) mix(scratch.data(), frames);
        lock.lock();
    }
}

void startSilent(uint32_t rate, int channels, Mixer mix) {
    std::lock_guard lock(SilentMutex);
    SilentRunning = true;
    SilentThread = std::thread(runSilent, rate, channels, mix);
}

void stopSilent() {
    {
        std::lock_guard lock(SilentMutex);
        SilentRunning = false;
        SilentWake.notify_all();
    }
    if (SilentThread.joinable()) SilentThread.join();
}

}  // namespace

const AudioService SdlAudio = {openOutput, closeOutput, nullptr, startSilent, stopSilent};

}  // namespace zarno::platform
