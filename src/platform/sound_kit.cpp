// The sound kit on libxmp. Device 0 is the machine's default audio output through SDL (on the
// virtual platform: rendered tick by tick in step with the virtual clock, optionally into a WAV
// file); device 1 runs the player on a thread of its own and drops what it mixes.
#include "platform/sound_kit.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>
#include <xmp.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <new>
#include <mutex>
#include <thread>

#include "platform/audio_capture.h"
#include "platform/platform.h"
#include "platform/timer.h"

namespace zarno::platform {

namespace {

constexpr int MaxChannels = 32;

std::string LastError;

int fail(const std::string& why, int code = 1) {
    LastError = why;
    return code;
}

// ---- The player's state. The mixing threads (SDL's callback, the silent device) take
// PlayerMutex for every call of the player, so stopping or freeing never meets a mix.
std::mutex PlayerMutex;
xmp_context Context = nullptr;
SoundModule* Loaded = nullptr;
bool Playing = false;
bool Updating = false;
int PlayerDevice = -1;

uint32_t MixingRate = 44100;
uint16_t OutputMode = OutputStereo;
uint16_t OpenChannels = 0;

int outputChannels() { return (OutputMode & OutputMono) ? 1 : 2; }

// Fills frames frames of 16-bit samples: the player's output while it plays and is updated,
// silence otherwise.
void mix(int16_t* out, size_t frames) {
    const size_t bytes = frames * size_t(outputChannels()) * sizeof(int16_t);
    std::lock_guard lock(PlayerMutex);
    if (Context && Playing && Updating && xmp_play_buffer(Context, out, int(bytes), 0) == 0) return;
    std::memset(out, 0, bytes);
}

// ---- Device 0 on SDL.
SDL_AudioDeviceID AudioDevice = 0;

void audioCallback(void*, Uint8* stream, int length) {
    mix(reinterpret_cast<int16_t*>(stream), size_t(length) / (sizeof(int16_t) * size_t(outputChannels())));
}

// With no sound card, SDL's audio drivers let their libraries write to stderr; the console is to
// show only the kit's verdict, so their lines go to /dev/null meanwhile.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

int openSdlOutput() {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(std::string("no audio: ") + SDL_GetError());
    SDL_AudioSpec want{};
    want.freq = int(MixingRate);
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(outputChannels());
    want.samples = 1024;
    want.callback = audioCallback;
    AudioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (AudioDevice == 0) {
        const std::string why = std::string("no audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why, 2);
    }
    SDL_PauseAudioDevice(AudioDevice, 0);
    return 0;
}

void closeSdlOutput() {
    if (AudioDevice == 0) return;
    QuietStderr quiet;
    SDL_CloseAudioDevice(AudioDevice);  // returns once the callback has finished
    AudioDevice = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// ---- Device 0 on the virtual platform: each tick of the virtual clock mixes that tick's share.
std::atomic<bool> VirtualAudio{false};
uint64_t VirtualTicks = 0;
uint64_t VirtualFrames = 0;
std::vector<int16_t> TickBuffer;
std::FILE* Wav = nullptr;
uint64_t WavDataBytes = 0;

void put16(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}
void put32(uint8_t* at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
}

void writeWavHeader() {
    uint8_t h[44];
    const uint32_t channels = uint32_t(outputChannels());
    const uint32_t data = uint32_t(std::min<uint64_t>(WavDataBytes, 0xFFFFFFFFu - 36));
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, channels);
    put32(h + 24, MixingRate);
    put32(h + 28, MixingRate * channels * 2);
    put16(h + 32, channels * 2);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data);
    std::fseek(Wav, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, Wav);
}

int openVirtualOutput() {
    VirtualTicks = 0;
    VirtualFrames = 0;
    WavDataBytes = 0;
    const std::string& path = audioCapturePath();
    if (!path.empty()) {
        Wav = std::fopen(path.c_str(), "wb");
        if (!Wav) return fail("cannot write the audio capture file " + path, 3);
        writeWavHeader();
    }
    VirtualAudio.store(true);
    return 0;
}

void renderTick() {
    ++VirtualTicks;
    const uint64_t target = framesAfterTicks(VirtualTicks, MixingRate);
    const size_t frames = size_t(target - VirtualFrames);
    VirtualFrames = target;
    TickBuffer.resize(frames * size_t(outputChannels()));
    if (frames == 0) return;
    mix(TickBuffer.data(), frames);
    if (!Wav) return;
    const size_t bytes = TickBuffer.size() * sizeof(int16_t);
    if (std::fwrite(TickBuffer.data(), 1, bytes, Wav) == bytes) WavDataBytes += bytes;
    setAudioCaptured(true);
}

int closeVirtualOutput() {
    VirtualAudio.store(false);
    if (!Wav) return 0;
    writeWavHeader();
    const bool ok = std::fflush(Wav) == 0 && !std::ferror(Wav);
    std::fclose(Wav);
    Wav = nullptr;
    return ok ? 0 : fail("the audio capture file could not be written", 4);
}

// ---- Device 1: a steady clock paces the player; what it mixes is thrown away.
std::thread SilentThread;
std::mutex SilentMutex;
std::condition_variable SilentWake;
bool SilentRunning = false;

void runSilent() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto period = std::chrono::milliseconds(20);
    std::vector<int16_t> scratch;
    uint64_t mixed = 0;
    std::unique_lock lock(SilentMutex);
    for (uint64_t n = 1; SilentRunning; ++n) {
        if (SilentWake.wait_until(lock, start + n * period, [] { return !SilentRunning; })) break;
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        const uint64_t due = uint64_t(elapsed) * MixingRate / 1000000;
        const size_t frames = size_t(due - mixed);
        mixed = due;
        scratch.resize(frames * size_t(outputChannels()));
        lock.unlock();
        if (frames > 0) mix(scratch.data(), frames);
        lock.lock();
    }
}

// ---- The device table.
int initAudioOutput(SoundDevice*, uint16_t rate, uint16_t mode) {
    MixingRate = rate;
    OutputMode = mode;
    if (rate < XMP_MIN_SRATE || rate > XMP_MAX_SRATE) return fail("mixing rate out of range");
    return backend() == Backend::Virtual ? openVirtualOutput() : openSdlOutput();
}

int closeAudioOutput(SoundDevice*) {
    if (backend() == Backend::Virtual) return closeVirtualOutput();
    closeSdlOutput();
    return 0;
}

int initSilent(SoundDevice*, uint16_t rate, uint16_t mode) {
    MixingRate = rate;
    OutputMode = mode;
    if (rate < XMP_MIN_SRATE || rate > XMP_MAX_SRATE) return fail("mixing rate out of range");
    // On the virtual clock nothing is heard or kept, so nothing needs mixing.
    if (backend() == Backend::Virtual) return 0;
    std::lock_guard lock(SilentMutex);
    SilentRunning = true;
    SilentThread = std::thread(runSilent);
    return 0;
}

int closeSilent(SoundDevice*) {
    {
        std::lock_guard lock(SilentMutex);
        SilentRunning = false;
        SilentWake.notify_all();
    }
    if (SilentThread.joinable()) SilentThread.join();
    return 0;
}

int openChannels(SoundDevice*, uint16_t count) {
    if (count > MaxChannels) return fail("more channels than the device has");
    OpenChannels = count;
    return 0;
}

int closeChannels(SoundDevice*) {
    OpenChannels = 0;
    return 0;
}

SoundDevice Devices[2] = {
    {"gus", -1, 255, 255, initAudioOutput, closeAudioOutput, openChannels, closeChannels},
    {"nosound", -1, 255, 255, initSilent, closeSilent, openChannels, closeChannels},
};

// ---- The S3M player.
int playerInit(SoundPlayer*, SoundDevice* device) {
    std::lock_guard lock(PlayerMutex);
    if (Context) return fail("the player is already initialised");
    Context = xmp_create_context();
    if (!Context) return fail("no memory for the player");
    PlayerDevice = int(device - Devices);
    return 0;
}

void releaseLoaded() {
    if (!Loaded) return;
    if (Playing) xmp_end_player(Context);
    Playing = false;
    xmp_release_module(Context);
    delete Loaded;
    Loaded = nullptr;
}

int playerClose(SoundPlayer*) {
    std::lock_guard lock(PlayerMutex);
    if (!Context) return fail("the player is not initialised");
    releaseLoaded();
    Updating = false;
    xmp_free_context(Context);
    Context = nullptr;
    PlayerDevice = -1;
    return 0;
}

SoundOptions Options;

int loadModule(SoundPlayer*, const char* fileName, SoundDevice*, SoundModule** module) try {
    const std::string path = findModuleFile(fileName);
    if (path.empty()) return fail(std::string(fileName) + ": not found");
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!readModuleFile(path, bytes, reason)) return fail(reason);
    if (!checkS3m(bytes, reason)) return fail(path + ": not a valid S3M module: " + reason, 2);
    applyPanningOptions(bytes, Options);

    std::lock_guard lock(PlayerMutex);
    if (!Context) return fail("the player is not initialised");
    if (Loaded) return fail("a module is already loaded");
    if (xmp_load_module_from_memory(Context, bytes.data(), long(bytes.size())) != 0)
        return fail(path + ": the player cannot load it", 3);
    xmp_module_info info{};
    xmp_get_module_info(Context, &info);
    Loaded = new SoundModule{uint16_t(info.mod ? info.mod->chn : 0), Context};
    *module = Loaded;
    return 0;
} catch (const std::bad_alloc&) {
    return fail(std::string(fileName) + ": not enough memory to load it", 4);
}

int freeModule(SoundPlayer*, SoundModule* module, SoundDevice*) {
    std::lock_guard lock(PlayerMutex);
    if (!module || module != Loaded) return fail("no such module");
    releaseLoaded();
    return 0;
}

int playModule(SoundPlayer*, SoundModule* module, uint16_t firstChannel, uint16_t channelCount,
               uint16_t firstPosition, uint16_t lastPosition) {
    std::lock_guard lock(PlayerMutex);
    if (!module || module != Loaded) return fail("no such module");
    if (firstChannel + channelCount > OpenChannels) return fail("the module needs more channels than are open");
    if (firstPosition > lastPosition) return fail("empty play range");
    const int format = (OutputMode & OutputMono) ? XMP_FORMAT_MONO : 0;
    if (xmp_start_player(Context, int(MixingRate), format) != 0) return fail("the player cannot start");
    // The card's own quirks for the card, plain Scream Tracker 3 for the silent device.
    xmp_set_player(Context, XMP_PLAYER_MODE, PlayerDevice == AudioOutputDevice ? XMP_MODE_ST3GUS : XMP_MODE_ST3);
    if (firstPosition > 0) xmp_set_position(Context, firstPosition);
    // The order list ends long before 7FFFh; at its end the player goes on from position 0.
    Playing = true;
    return 0;
}

int stopModule(SoundPlayer*) {
    std::lock_guard lock(PlayerMutex);
    if (!Playing) return fail("no module is playing");
    xmp_end_player(Context);
    Playing = false;
    return 0;
}

int startUpdate(SoundPlayer*) {
    std::lock_guard lock(PlayerMutex);
    if (!Playing) return fail("no module is playing");
    Updating = true;
    return 0;
}

int stopUpdate(SoundPlayer*) {
    std::lock_guard lock(PlayerMutex);
    Updating = false;
    return 0;
}

SoundPlayer S3mPlayer = {"s3m",       playerInit, playerClose, loadModule, freeModule,
                         playModule,  stopModule, startUpdate, stopUpdate};

// ---- The timer service.
std::atomic<TimerHandler> Predecessor{nullptr};
bool ServiceRunning = false;

void timerService() {
    if (TimerHandler tick = Predecessor.load()) tick();
    if (VirtualAudio.load()) renderTick();
}

int startTimerService() {
    if (ServiceRunning) return fail("the timer service is already running");
    Predecessor.store(timerHandler());
    setTimerHandler(timerService);
    ServiceRunning = true;
    return 0;
}

int stopTimerService() {
    if (!ServiceRunning) return fail("the timer service is not running");
    setTimerHandler(Predecessor.load());
    ServiceRunning = false;
    return 0;
}

const SoundKit Kit = {Devices, 2, &S3mPlayer, &Options, startTimerService, stopTimerService};

}  // namespace

const SoundKit& soundKit() { return Kit; }

const std::string& soundKitError() { return LastError; }

}  // namespace zarno::platform
