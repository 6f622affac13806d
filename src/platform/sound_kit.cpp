// The sound kit on libxmp. Device 0 is the audio output of the platform's implementation;
// device 1 lets the implementation's own clock pace the player and drops what it mixes.
#include "platform/sound_kit.h"

#include <fcntl.h>
#include <unistd.h>
#include <xmp.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/audio_output.h"
#include "platform/tick_audio.h"
#include "platform/timer.h"

namespace zarno::platform {

namespace {

constexpr int MaxChannels = 32;

std::string LastError;

int fail(const std::string& why, int code = 1) {
    LastError = why;
    return code;
}

// ---- The player's state. The mixing threads (an output's callback, the silent device's clock)
// take PlayerMutex for every call of the player, so stopping or freeing never meets a mix.
std::mutex PlayerMutex;
xmp_context Context = nullptr;
SoundModule* Loaded = nullptr;
bool Playing = false;
bool Updating = false;
bool MusicHeld = false;
int PlayerDevice = -1;
uint16_t StartPosition = 0;

uint32_t MixingRate = 44100;
uint16_t OutputMode = OutputStereo;
uint16_t OpenChannels = 0;

int outputChannels() { return (OutputMode & OutputMono) ? 1 : 2; }

// ---- The music kept as it was mixed, for a viewer that moves the show (keepMusic). The player
// then only goes forward, and everything it mixes from the module's start is kept; the output
// plays what is kept from its own place, so a move puts it at any sample at once. Each mix also
// mixes some of what lies ahead, up to the show's end, so that a move forward seldom waits.
constexpr size_t AheadFactor = 4;  // frames mixed ahead for every frame played
bool Keeping = false;
std::vector<int16_t> KeptMusic;  // interleaved, from the module's start
uint64_t KeptFramesWanted = 0;   // the show's music, mixed ahead up to there
uint64_t PlayedFrames = 0;       // the output's place: frames played from the module's start

// The player's next frames, or silence where it has none. Called with PlayerMutex held.
void mixFromPlayer(int16_t* out, size_t frames) {
    const size_t bytes = frames * size_t(outputChannels()) * sizeof(int16_t);
    if (xmp_play_buffer(Context, out, int(bytes), 0) != 0) std::memset(out, 0, bytes);
}

uint64_t keptFrames() { return KeptMusic.size() / size_t(outputChannels()); }

// What is kept, mixed on up to `frames` frames from the start.
void keepUpTo(uint64_t frames) {
    constexpr size_t Chunk = 4096;
    while (keptFrames() < frames) {
        const size_t more = size_t(std::min<uint64_t>(frames - keptFrames(), Chunk));
        const size_t at = KeptMusic.size();
        KeptMusic.resize(at + more * size_t(outputChannels()));
        mixFromPlayer(KeptMusic.data() + at, more);
    }
}

// Fills frames frames of 16-bit samples: the player's output while it plays and is updated,
// silence otherwise.
void mix(int16_t* out, size_t frames) {
    const size_t samples = frames * size_t(outputChannels());
    std::lock_guard lock(PlayerMutex);
    if (!Context || !Playing || !Updating || MusicHeld) {
        std::memset(out, 0, samples * sizeof(int16_t));
        return;
    }
    if (!Keeping) {
        mixFromPlayer(out, frames);
        PlayedFrames += frames;
        return;
    }
    keepUpTo(std::max(PlayedFrames + frames, std::min(KeptFramesWanted, keptFrames() + AheadFactor * frames)));
    std::memcpy(out, KeptMusic.data() + PlayedFrames * size_t(outputChannels()), samples * sizeof(int16_t));
    PlayedFrames += frames;
}

// ---- The device table. An open device keeps the audio implementation it was opened with.
std::atomic<const AudioService*> TickedOutput{nullptr};
const AudioService* OpenOutput = nullptr;
const AudioService* SilentClock = nullptr;

int initAudioOutput(SoundDevice*, uint16_t rate, uint16_t mode) {
    MixingRate = rate;
    OutputMode = mode;
    if (rate < XMP_MIN_SRATE || rate > XMP_MAX_SRATE) return fail("mixing rate out of range");
    std::string why;
    const int code = audio().openOutput(MixingRate, outputChannels(), mix, why);
    if (code != 0) return fail(why, code);
    OpenOutput = &audio();
    if (OpenOutput->tick) TickedOutput.store(OpenOutput);
    return 0;
}

int closeAudioOutput(SoundDevice*) {
    if (!OpenOutput) return 0;
    TickedOutput.store(nullptr);
    const AudioService* output = OpenOutput;
    OpenOutput = nullptr;
    std::string why;
    const int code = output->closeOutput(why);
    return code == 0 ? 0 : fail(why, code);
}

int initSilent(SoundDevice*, uint16_t rate, uint16_t mode) {
    MixingRate = rate;
    OutputMode = mode;
    if (rate < XMP_MIN_SRATE || rate > XMP_MAX_SRATE) return fail("mixing rate out of range");
    SilentClock = &audio();
    SilentClock->startSilent(MixingRate, outputChannels(), mix);
    return 0;
}

int closeSilent(SoundDevice*) {
    if (SilentClock) SilentClock->stopSilent();
    SilentClock = nullptr;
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

void forgetKeptMusic();

void releaseLoaded() {
    if (!Loaded) return;
    if (Playing) xmp_end_player(Context);
    Playing = false;
    forgetKeptMusic();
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
    if (path.empty()) return fail(std::string(fileName) + ": " + std::strerror(ENOENT));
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

// Called with PlayerMutex held.
bool startPlayer(uint16_t firstPosition) {
    const int format = (OutputMode & OutputMono) ? XMP_FORMAT_MONO : 0;
    if (xmp_start_player(Context, int(MixingRate), format) != 0) return false;
    // The card's own quirks for the card, plain Scream Tracker 3 for the silent device.
    xmp_set_player(Context, XMP_PLAYER_MODE, PlayerDevice == AudioOutputDevice ? XMP_MODE_ST3GUS : XMP_MODE_ST3);
    if (firstPosition > 0) xmp_set_position(Context, firstPosition);
    StartPosition = firstPosition;
    PlayedFrames = 0;
    KeptMusic.clear();
    return true;
}

int playModule(SoundPlayer*, SoundModule* module, uint16_t firstChannel, uint16_t channelCount, uint16_t firstPosition,
               uint16_t lastPosition) {
    std::lock_guard lock(PlayerMutex);
    if (!module || module != Loaded) return fail("no such module");
    if (firstChannel + channelCount > OpenChannels) return fail("the module needs more channels than are open");
    if (firstPosition > lastPosition) return fail("empty play range");
    if (!startPlayer(firstPosition)) return fail("the player cannot start");
    // The order list ends long before 7FFFh; at its end the player goes on from position 0.
    Playing = true;
    MusicHeld = false;
    return 0;
}

// Called with PlayerMutex held.
void forgetKeptMusic() {
    Keeping = false;
    KeptMusic = {};
}

int stopModule(SoundPlayer*) {
    std::lock_guard lock(PlayerMutex);
    if (!Playing) return fail("no module is playing");
    xmp_end_player(Context);
    Playing = false;
    forgetKeptMusic();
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

SoundPlayer S3mPlayer = {"s3m",      playerInit, playerClose, loadModule, freeModule,
                         playModule, stopModule, startUpdate, stopUpdate};

// ---- The timer service.
std::atomic<TimerHandler> Predecessor{nullptr};
bool ServiceRunning = false;

void timerService() {
    if (TimerHandler tick = Predecessor.load()) tick();
    if (const AudioService* output = TickedOutput.load()) output->tick();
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

const std::string& lastError() { return LastError; }

}  // namespace

void holdMusic(bool held) {
    std::lock_guard lock(PlayerMutex);
    MusicHeld = held;
}

namespace {

// The player from the module's start again. Called with PlayerMutex held.
bool restartPlayer() {
    xmp_end_player(Context);
    if (startPlayer(StartPosition)) return true;
    Playing = false;
    return false;
}

}  // namespace

void keepMusic(uint64_t showTicks) {
    std::lock_guard lock(PlayerMutex);
    if (Keeping) return;
    Keeping = true;
    KeptFramesWanted = framesAfterTicks(showTicks, MixingRate);
    if (!Context || !Playing) return;
    // What was played before is mixed again from the start, kept this time.
    const uint64_t played = PlayedFrames;
    if (!restartPlayer()) return;
    KeptMusic.reserve(size_t(std::max(KeptFramesWanted, played)) * size_t(outputChannels()));
    keepUpTo(played);
    PlayedFrames = played;
}

size_t keptMusicBytes() {
    std::lock_guard lock(PlayerMutex);
    return KeptMusic.capacity() * sizeof(int16_t);
}

// Rendering from the start is exact where a seek in the module is not, and cheap: the whole
// show's music renders in a small fraction of its length. Kept music is only mixed on where the
// place lies past it.
void setMusicPosition(uint64_t ticks) {
    std::lock_guard lock(PlayerMutex);
    if (!Context || !Playing) return;
    const uint64_t frames = framesAfterTicks(ticks, MixingRate);
    if (Keeping) {
        keepUpTo(frames);
        PlayedFrames = frames;
        return;
    }
    if (!restartPlayer()) return;
    std::vector<int16_t> scratch(4096 * size_t(outputChannels()));
    for (uint64_t left = frames; left > 0;) {
        const size_t chunk = size_t(std::min<uint64_t>(left, 4096));
        mixFromPlayer(scratch.data(), chunk);
        left -= chunk;
    }
    PlayedFrames = frames;
}

namespace {

const SoundKit Kit = {Devices, 2, &S3mPlayer, &Options, startTimerService, stopTimerService, lastError};

}  // namespace

const SoundKit& soundKit() { return Kit; }

}  // namespace zarno::platform
