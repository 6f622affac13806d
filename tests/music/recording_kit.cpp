/*
 * Plays the part of the sound hardware with a table of functions that note their call as text and
 * answer 0, or 1 when the operation is named in Recording.failing. RecordedSound's constructor
 * clears the state and hands the table to the layer; the layer's calls then land in file-level
 * objects, which the accessors open to the test. The kit's functions reach that state as globals,
 * so two RecordedSound objects alive at once would share it, and the first to go would take the
 * kit away from the other.
 */
#include "music/recording_kit.h"

#include <algorithm>

#include "music/playback.h"

namespace zarno::test {

namespace {

RecordingKit Recording;
platform::SoundModule Module;
platform::SoundOptions Options;
std::string LastError;

int answer(const std::string& call, const std::string& name) {
    // Recorded before the failure is looked up, so a call that fails is in the list too.
    Recording.calls.push_back(call);
    if (!std::count(Recording.failing.begin(), Recording.failing.end(), name)) return 0;
    LastError = name + " was told to fail";
    return 1;
}

std::string deviceName(platform::SoundDevice* d) { return d->name; }

int deviceInit(platform::SoundDevice* d, uint16_t rate, uint16_t mode) {
    return answer("init " + deviceName(d) + " " + std::to_string(rate) + " " + std::to_string(mode), "init");
}
int deviceClose(platform::SoundDevice* d) { return answer("close " + deviceName(d), "close"); }
int openChannels(platform::SoundDevice*, uint16_t count) {
    return answer("openChannels " + std::to_string(count), "openChannels");
}
int closeChannels(platform::SoundDevice*) { return answer("closeChannels", "closeChannels"); }

platform::SoundDevice Devices[2] = {
    {"gus", 0, 0, 0, deviceInit, deviceClose, openChannels, closeChannels},
    {"nosound", 0, 0, 0, deviceInit, deviceClose, openChannels, closeChannels},
};

int playerInit(platform::SoundPlayer*, platform::SoundDevice* d) {
    return answer("playerInit " + deviceName(d), "playerInit");
}
int playerClose(platform::SoundPlayer*) { return answer("playerClose", "playerClose"); }
int loadModule(platform::SoundPlayer*, const char* name, platform::SoundDevice*, platform::SoundModule** m) {
    // Takes the count at load time, so a test must set moduleChannels before it starts the music.
    Module.channelCount = Recording.moduleChannels;
    *m = &Module;
    return answer(std::string("loadModule ") + name, "loadModule");
}
int freeModule(platform::SoundPlayer*, platform::SoundModule* m, platform::SoundDevice*) {
    // A wrong handle shows up in the call list, while the name a test fails it by stays the same.
    return answer(m == &Module ? "freeModule" : "freeModule of another module", "freeModule");
}
int playModule(platform::SoundPlayer*, platform::SoundModule*, uint16_t first, uint16_t count, uint16_t from,
               uint16_t to) {
    return answer("playModule " + std::to_string(first) + " " + std::to_string(count) + " " + std::to_string(from) +
                      " " + std::to_string(to),
                  "playModule");
}
int stopModule(platform::SoundPlayer*) { return answer("stopModule", "stopModule"); }
int startUpdate(platform::SoundPlayer*) { return answer("startUpdate", "startUpdate"); }
int stopUpdate(platform::SoundPlayer*) { return answer("stopUpdate", "stopUpdate"); }

platform::SoundPlayer Player = {"s3m",      playerInit, playerClose, loadModule, freeModule,
                                playModule, stopModule, startUpdate, stopUpdate};

int startTimerService() { return answer("startTimerService", "startTimerService"); }
int stopTimerService() { return answer("stopTimerService", "stopTimerService"); }

const std::string& lastError() { return LastError; }

const platform::SoundKit Kit = {Devices, 2, &Player, &Options, startTimerService, stopTimerService, lastError};

}  // namespace

RecordedSound::RecordedSound() {
    Recording = RecordingKit{};
    LastError.clear();
    Options = platform::SoundOptions{true, true, true, true};
    for (auto& d : Devices) d.port = 0, d.irq = 0, d.dma = 0;
    useSoundKit(&Kit);
    // Comes after useSoundKit because the reset also writes sound options, and those must land in
    // this kit's Options.
    resetSoundSettings();
}

RecordedSound::~RecordedSound() {
    // Done while the recording kit is still installed, so the option writes of the reset do not
    // reach the platform's kit.
    resetSoundSettings();
    useSoundKit(nullptr);
}

RecordingKit& RecordedSound::kit() { return Recording; }
platform::SoundDevice& RecordedSound::device(int number) { return Devices[number]; }
platform::SoundModule& RecordedSound::module() { return Module; }
platform::SoundOptions& RecordedSound::options() { return Options; }

}  // namespace zarno::test
