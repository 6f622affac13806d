// The sound kit in the page, on libxmp compiled for the browser. Device 0 mixes each tick's share
// of audio when the tick clock calls the timer service, and hands it to the page's audio output
// (on the virtual clock it is only mixed); device 1 mixes nothing, as nothing is heard.
#include "platform/sound_kit.h"

#include <emscripten.h>  // before xmp.h, which includes it inside extern "C"
#include <xmp.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/audio_capture.h"
#include "platform/timer.h"
#include "platform/web/page.h"

namespace zarno::platform {

namespace {

constexpr int MaxChannels = 32;

std::string LastError;

// Keeps the reason for soundKitError and returns the code, so a caller can fail in one statement.
// A later success does not clear the reason, so it means something only after a nonzero result.
// loadModule uses 2 for bytes that checkS3m refuses and 3 for a module libxmp will not load.
int fail(const std::string& why, int code = 1) {
    LastError = why;
    return code;
}

// ---- The player's state. The page runs no thread; the lock stays as on the desktop.
std::mutex PlayerMutex;
// The three depend on one another: Loaded is set only while Context exists, and Playing only while
// Loaded is set. Teardown therefore runs the other way, player first, then module, then context.
xmp_context Context = nullptr;
SoundModule* Loaded = nullptr;
bool Playing = false;
// Separate from Playing: a started module stays silent, and does not advance, until startUpdate
// sets this.
bool Updating = false;
int PlayerDevice = -1;

uint32_t MixingRate = 44100;
uint16_t OutputMode = OutputStereo;
uint16_t OpenChannels = 0;

int outputChannels() { return (OutputMode & OutputMono) ? 1 : 2; }

// Fills frames frames of 16-bit samples: the player's output while it plays and is updated,
// silence otherwise.
void mix(int16_t* out, size_t frames) {
    // xmp_play_buffer takes its size in bytes, not frames: 2,422 stereo frames are 4,844 samples,
    // or 9,688 bytes.
    const size_t bytes = frames * size_t(outputChannels()) * sizeof(int16_t);
    std::lock_guard lock(PlayerMutex);
    // The last argument 0 turns off libxmp's loop check, so a module that repeats is not cut off.
    // If the call fails, the whole buffer is overwritten with silence below.
    if (Context && Playing && Updating && xmp_play_buffer(Context, out, int(bytes), 0) == 0) return;
    std::memset(out, 0, bytes);
}

// ---- Device 0: each tick of the clock mixes that tick's share.
bool VirtualAudio = false;
uint64_t VirtualTicks = 0;
uint64_t VirtualFrames = 0;
std::vector<int16_t> TickBuffer;

// Both totals restart together because renderTick subtracts one from the other; frames counted at
// an earlier mixing rate would give a wrong first share.
int openTickOutput() {
    VirtualTicks = 0;
    VirtualFrames = 0;
    resetMixedAudioHash();
    VirtualAudio = true;
    return 0;
}

void renderTick() {
    ++VirtualTicks;
    // The share is the difference between two running totals rather than a fixed count, so
    // rounding does not add up. At 44,100 Hz a tick of 65,536 / 1,193,182 s lasts about 2,422.2
    // frames, and a fixed 2,422 would slowly fall behind the clock.
    const uint64_t target = framesAfterTicks(VirtualTicks, MixingRate);
    const size_t frames = size_t(target - VirtualFrames);
    VirtualFrames = target;
    TickBuffer.resize(frames * size_t(outputChannels()));
    if (frames == 0) return;
    mix(TickBuffer.data(), frames);
    // Hashed before the clock is considered, so a run on the virtual clock yields a hash too.
    hashMixedAudio(TickBuffer.data(), TickBuffer.size());
    if (!web::setup().virtualClock) web::playAudio(TickBuffer.data(), frames, outputChannels(), MixingRate);
}

// ---- The device table.
int initAudioOutput(SoundDevice*, uint16_t rate, uint16_t mode) {
    MixingRate = rate;
    OutputMode = mode;
    if (rate < XMP_MIN_SRATE || rate > XMP_MAX_SRATE) return fail("mixing rate out of range");
    return openTickOutput();
}

// Clearing the flag is what makes timerService stop mixing; the totals stay until openTickOutput
// resets them.
int closeAudioOutput(SoundDevice*) {
    VirtualAudio = false;
    return 0;
}

// Rate and mode are kept although nothing is heard, since playModule still passes them to libxmp.
int initSilent(SoundDevice*, uint16_t rate, uint16_t mode) {
    MixingRate = rate;
    OutputMode = mode;
    if (rate < XMP_MIN_SRATE || rate > XMP_MAX_SRATE) return fail("mixing rate out of range");
    return 0;
}

int closeSilent(SoundDevice*) { return 0; }

// Sets the number of open channels rather than adding to it; playModule checks its range against
// this. 32 is accepted, 33 refused.
int openChannels(SoundDevice*, uint16_t count) {
    if (count > MaxChannels) return fail("more channels than the device has");
    OpenChannels = count;
    return 0;
}

int closeChannels(SoundDevice*) {
    OpenChannels = 0;
    return 0;
}

// The order matters: playerInit stores a device's index here, and playModule compares it with
// AudioOutputDevice to choose the replay mode.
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
    // The subtraction gives an index only if device points into Devices.
    PlayerDevice = int(device - Devices);
    return 0;
}

// The caller must hold PlayerMutex, which is not recursive, so this must not lock it again. The
// player is ended before its module is released, and a SoundModule pointer handed out by
// loadModule is dead afterwards.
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

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The file is found, read, checked and adjusted before the lock is taken, so the player is touched
// only with bytes that passed checkS3m. On failure *module is left as it was.
int loadModule(SoundPlayer*, const char* fileName, SoundDevice*, SoundModule** module) {
    const std::string path = findModuleFile(fileName);
    if (path.empty()) return fail(std::string(fileName) + ": not found");
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes)) return fail(path + ": cannot be read");
    std::string reason;
    if (!checkS3m(bytes, reason)) return fail(path + ": not a valid S3M module: " + reason, 2);
    // Panning is changed in the file's bytes before libxmp parses them, so later changes to
    // Options do not reach a module already loaded.
    applyPanningOptions(bytes, Options);

    std::lock_guard lock(PlayerMutex);
    if (!Context) return fail("the player is not initialised");
    if (Loaded) return fail("a module is already loaded");
    if (xmp_load_module_from_memory(Context, bytes.data(), long(bytes.size())) != 0)
        return fail(path + ": the player cannot load it", 3);
    xmp_module_info info{};
    xmp_get_module_info(Context, &info);
    // The kit owns this object and releaseLoaded deletes it; the caller only borrows the pointer.
    Loaded = new SoundModule{uint16_t(info.mod ? info.mod->chn : 0), Context};
    *module = Loaded;
    return 0;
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
    // The sum is computed as int, so two large 16-bit values cannot wrap round and pass.
    if (firstChannel + channelCount > OpenChannels) return fail("the module needs more channels than are open");
    if (firstPosition > lastPosition) return fail("empty play range");
    const int format = (OutputMode & OutputMono) ? XMP_FORMAT_MONO : 0;
    // Must come before the mode and position calls below, which libxmp accepts only once the
    // player has started.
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
    // The module stays loaded and can be played again; Updating is left unchanged.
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
TimerHandler Predecessor = nullptr;
bool ServiceRunning = false;

// The handler that was there before runs first, then the tick's audio is mixed, so whatever that
// handler changes is already in this tick's share.
void timerService() {
    if (Predecessor) Predecessor();
    if (VirtualAudio) renderTick();
}

int startTimerService() {
    // Without this check a second start would save timerService as its own predecessor, and the
    // next tick would recurse without end.
    if (ServiceRunning) return fail("the timer service is already running");
    Predecessor = timerHandler();
    setTimerHandler(timerService);
    ServiceRunning = true;
    return 0;
}

int stopTimerService() {
    if (!ServiceRunning) return fail("the timer service is not running");
    setTimerHandler(Predecessor);
    ServiceRunning = false;
    return 0;
}

const SoundKit Kit = {Devices, 2, &S3mPlayer, &Options, startTimerService, stopTimerService};

}  // namespace

const SoundKit& soundKit() { return Kit; }

const std::string& soundKitError() { return LastError; }

}  // namespace zarno::platform
