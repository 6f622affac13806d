// Sound on the desktop: device 0 is the machine's default audio output through SDL, which asks
// for its samples from a thread of its own; device 1's player is paced by a steady clock on a
// thread, and what it mixes is thrown away.
#include <SDL.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/heard_volume.h"
#include "platform/sdl/sdl_platform.h"

namespace zarno::platform {

namespace {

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

// With no sound card, SDL's audio drivers let their libraries write to stderr; the console is to
// show only the kit's verdict. Meanwhile standard error goes to a buffer in memory, and what the
// program's own threads wrote there (a screenshot's failure, say) is passed on afterwards: only
// the libraries' lines are dropped.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        buffer_ = memfd_create("zarno2-quiet-stderr", MFD_CLOEXEC);
        if (buffer_ < 0) return;  // the libraries' lines are shown rather than risk losing ours
        saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (saved_ < 0 || dup2(buffer_, STDERR_FILENO) < 0) restore();
    }
    ~QuietStderr() {
        std::fflush(stderr);
        restore();
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    void restore() {
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
            passOnOwnLines();
        }
        if (buffer_ >= 0) close(buffer_);
        buffer_ = -1;
    }

    // Every line of ours begins "zarno2: " and is written at once; a library writes its lines in
    // pieces, so one of ours may come in the middle of one of theirs.
    void passOnOwnLines() const {
        std::string text;
        char block[4096];
        ssize_t got = 0;
        lseek(buffer_, 0, SEEK_SET);
        while ((got = read(buffer_, block, sizeof block)) > 0 || (got < 0 && errno == EINTR))
            if (got > 0) text.append(block, size_t(got));
        for (size_t at = text.find("zarno2: "); at != std::string::npos; at = text.find("zarno2: ", at)) {
            const size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
            for (size_t done = at; done < end;) {
                const ssize_t put = write(STDERR_FILENO, text.data() + done, end - done);
                if (put < 0 && errno == EINTR) continue;
                if (put <= 0) return;
                done += size_t(put);
            }
            at = end;
        }
    }

    int buffer_ = -1;
    int saved_ = -1;
};

int openOutput(uint32_t rate, int channels, Mixer mix, std::string& why) {
    QuietStderr quiet;
    OutputMix = mix;
    OutputChannels = channels;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("no audio: ") + SDL_GetError();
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
        return 2;
    }
    SDL_PauseAudioDevice(AudioDevice, 0);
    return 0;
}

int closeOutput(std::string&) {
    if (AudioDevice == 0) return 0;
    QuietStderr quiet;
    SDL_CloseAudioDevice(AudioDevice);  // returns once the callback has finished
    AudioDevice = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
