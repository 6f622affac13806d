// Sound on the desktop: device 0 is the machine's default audio output through SDL, which asks
// for its samples from a thread of its own; device 1's player is paced by a steady clock on a
// thread, and what it mixes is thrown away.
#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/heard_volume.h"
#include "platform/sdl/quiet_stderr.h"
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

int openOutput(uint32_t rate, int channels, Mixer mix, std::string& why) {
    const QuietStderr quiet;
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
    const QuietStderr quiet;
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
