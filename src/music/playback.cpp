// The layer over the module-player kit: one flag per started step, so that stopSound undoes
// exactly what was started, and one exit for every failure the kit reports.
#include "music/playback.h"

#include <cstdio>
#include <string>

#include "display/palette.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/sound_kit.h"

namespace zarno {

SoundSettingsRecord SoundSettings;

namespace {

const platform::SoundKit* KitOverride = nullptr;
void (*FailureExit)() = nullptr;

platform::SoundDevice* Device = nullptr;
platform::SoundPlayer* Player = nullptr;
SoundSteps Steps{};
// Set once soundFailure runs: from then on the undo steps are tried once and their answers ignored.
bool Failing = false;
// Why the first failing step failed, as the kit said it.
std::string FailureReason;
// Set while the audio output is being opened: the one failure that playing silently avoids.
bool OpeningOutput = false;

const platform::SoundKit& kit() { return KitOverride ? *KitOverride : platform::soundKit(); }

[[noreturn]] void failWith(const std::string& reason) {
    FailureReason = reason;
    soundFailure();
}

void check(int answer) {
    if (answer != 0) failWith(kit().lastError());
}

// An undo step: its flag is cleared whatever the kit answers, so no step is ever undone twice.
void undo(bool& flag, int answer) {
    flag = false;
    if (answer != 0 && !Failing) failWith(kit().lastError());
}

}  // namespace

void useSoundKit(const platform::SoundKit* kit) { KitOverride = kit; }
void setSoundFailureExit(void (*exit)()) { FailureExit = exit; }
SoundSteps soundSteps() { return Steps; }

void resetSoundSettings() {
    SoundSettings = {-1, -1, 255, 255, 44100, platform::OutputStereo};
    Steps = {};
    Device = nullptr;
    Player = nullptr;
    Failing = false;
    FailureReason.clear();
    OpeningOutput = false;
    kit().options->modulePanning = true;
    kit().options->surround = false;
}

void startSound() {
    const platform::SoundKit& k = kit();
    k.options->expandedMemory = false;
    k.options->requireExpandedMemory = false;
    if (SoundSettings.deviceNumber < 0 || SoundSettings.deviceNumber >= k.deviceCount)
        failWith("no sound device " + std::to_string(SoundSettings.deviceNumber));
    Device = &k.devices[SoundSettings.deviceNumber];
    Device->port = SoundSettings.port;
    Device->irq = SoundSettings.irq;
    Device->dma = SoundSettings.dma;
    check(k.startTimerService());
    Steps.timerServiceStarted = true;
    OpeningOutput = SoundSettings.deviceNumber == 0;
    check(Device->init(Device, SoundSettings.mixingRate, SoundSettings.outputMode));
    OpeningOutput = false;
    Steps.deviceInitialised = true;
}

void* startMusic(uint16_t firstChannel) {
    if (!Device) failWith("no sound device was started");
    Player = kit().s3mPlayer;
    check(Player->init(Player, Device));
    Steps.playerInitialised = true;
    platform::SoundModule* module = nullptr;
    check(Player->loadModule(Player, ModuleFileName, Device, &module));
    const uint16_t channels = module->channelCount;
    check(Device->openChannels(Device, uint16_t(channels + firstChannel)));
    Steps.channelsOpen = true;
    // 7FFFh lies past the end of any order list, so the whole list plays and then repeats.
    check(Player->playModule(Player, module, firstChannel, channels, 0, 0x7FFF));
    Steps.modulePlaying = true;
    check(Player->startUpdate(Player));
    Steps.updateRunning = true;
    return module;
}

void stopMusic(void* moduleHandle) {
    if (!Player || !Device) return;
    undo(Steps.updateRunning, Player->stopUpdate(Player));
    undo(Steps.modulePlaying, Player->stopModule(Player));
    check(Player->freeModule(Player, static_cast<platform::SoundModule*>(moduleHandle), Device));
    undo(Steps.playerInitialised, Player->close(Player));
    Player = nullptr;
    undo(Steps.channelsOpen, Device->closeChannels(Device));
}

void stopSound() {
    if (Steps.updateRunning) undo(Steps.updateRunning, Player->stopUpdate(Player));
    if (Steps.modulePlaying) undo(Steps.modulePlaying, Player->stopModule(Player));
    if (Steps.playerInitialised) {
        undo(Steps.playerInitialised, Player->close(Player));
        Player = nullptr;
    }
    if (Steps.channelsOpen) undo(Steps.channelsOpen, Device->closeChannels(Device));
    if (Steps.deviceInitialised) {
        undo(Steps.deviceInitialised, Device->close(Device));
        Device = nullptr;
    }
    if (Steps.timerServiceStarted) undo(Steps.timerServiceStarted, kit().stopTimerService());
}

void soundFailure() {
    Failing = true;
    enterTextMode();
    platform::writeLine("GUS Error");
    // Deviation: "GUS Error" alone does not say what went wrong; the reason follows on stderr,
    // and where there is no audio output to open, how to play the show without one.
    if (!FailureReason.empty()) std::fprintf(stderr, "zarno2: %s\n", FailureReason.c_str());
    if (OpeningOutput)
        std::fputs(
            "zarno2: to play the show silently, answer 2 to the first question or give --sound none "
            "(from the menu: Play silently)\n",
            stderr);
    stopSound();
    if (FailureExit) FailureExit();
    platform::endProcess(0);
}

}  // namespace zarno
