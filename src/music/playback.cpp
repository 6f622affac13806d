// The layer over the module-player kit: one flag per started step, so that stopSound undoes
// exactly what was started, and one way to fail for every failure the kit reports.
#include "music/playback.h"

#include <cstdio>
#include <string>

#include "display/palette.h"
#include "platform/console.h"
#include "platform/sound_kit.h"

namespace zarno {

SoundSettingsRecord SoundSettings;

namespace {

const platform::SoundKit* KitOverride = nullptr;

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

bool failWith(const std::string& reason) {
    FailureReason = reason;
    soundFailure();
    return false;
}

// A step's answer: false once it has failed the sound.
bool check(int answer) { return answer == 0 || failWith(kit().lastError()); }

// An undo step: its flag is cleared whatever the kit answers, so no step is ever undone twice.
// Once the sound has failed, the answers of the undo steps are ignored.
bool undo(bool& flag, int answer) {
    flag = false;
    return answer == 0 || Failing || failWith(kit().lastError());
}

}  // namespace

void useSoundKit(const platform::SoundKit* kit) { KitOverride = kit; }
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

bool startSound() {
    const platform::SoundKit& k = kit();
    k.options->expandedMemory = false;
    k.options->requireExpandedMemory = false;
    if (SoundSettings.deviceNumber < 0 || SoundSettings.deviceNumber >= k.deviceCount)
        return failWith("no sound device " + std::to_string(SoundSettings.deviceNumber));
    Device = &k.devices[SoundSettings.deviceNumber];
    Device->port = SoundSettings.port;
    Device->irq = SoundSettings.irq;
    Device->dma = SoundSettings.dma;
    if (!check(k.startTimerService())) return false;
    Steps.timerServiceStarted = true;
    OpeningOutput = SoundSettings.deviceNumber == 0;
    const bool initialised = check(Device->init(Device, SoundSettings.mixingRate, SoundSettings.outputMode));
    OpeningOutput = false;
    if (!initialised) return false;
    Steps.deviceInitialised = true;
    return true;
}

void* startMusic(uint16_t firstChannel) {
    if (!Device) {
        failWith("no sound device was started");
        return nullptr;
    }
    Player = kit().s3mPlayer;
    if (!check(Player->init(Player, Device))) return nullptr;
    Steps.playerInitialised = true;
    platform::SoundModule* module = nullptr;
    if (!check(Player->loadModule(Player, ModuleFileName, Device, &module))) return nullptr;
    const uint16_t channels = module->channelCount;
    if (!check(Device->openChannels(Device, uint16_t(channels + firstChannel)))) return nullptr;
    Steps.channelsOpen = true;
    // 7FFFh lies past the end of any order list, so the whole list plays and then repeats.
    if (!check(Player->playModule(Player, module, firstChannel, channels, 0, 0x7FFF))) return nullptr;
    Steps.modulePlaying = true;
    if (!check(Player->startUpdate(Player))) return nullptr;
    Steps.updateRunning = true;
    return module;
}

bool stopMusic(void* moduleHandle) {
    if (!Player || !Device) return true;
    if (!undo(Steps.updateRunning, Player->stopUpdate(Player))) return false;
    if (!undo(Steps.modulePlaying, Player->stopModule(Player))) return false;
    if (!check(Player->freeModule(Player, static_cast<platform::SoundModule*>(moduleHandle), Device))) return false;
    if (!undo(Steps.playerInitialised, Player->close(Player))) return false;
    Player = nullptr;
    return undo(Steps.channelsOpen, Device->closeChannels(Device));
}

bool stopSound() {
    if (Steps.updateRunning && !undo(Steps.updateRunning, Player->stopUpdate(Player))) return false;
    if (Steps.modulePlaying && !undo(Steps.modulePlaying, Player->stopModule(Player))) return false;
    if (Steps.playerInitialised) {
        if (!undo(Steps.playerInitialised, Player->close(Player))) return false;
        Player = nullptr;
    }
    if (Steps.channelsOpen && !undo(Steps.channelsOpen, Device->closeChannels(Device))) return false;
    if (Steps.deviceInitialised) {
        if (!undo(Steps.deviceInitialised, Device->close(Device))) return false;
        Device = nullptr;
    }
    return !Steps.timerServiceStarted || undo(Steps.timerServiceStarted, kit().stopTimerService());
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
}

}  // namespace zarno
