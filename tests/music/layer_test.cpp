// The layer's steps, flags and failure path, against a kit that records what it is asked.
#include <gtest/gtest.h>

#include <algorithm>

#include "music/playback.h"
#include "music/recording_kit.h"

namespace zarno {
namespace {

using Calls = std::vector<std::string>;

// GoogleTest builds this fixture anew for each test, so the recording kit goes in before a test
// body runs and comes out after it; no test sees the calls, failures or settings of another.
class Layer : public ::testing::Test {
protected:
    test::RecordedSound sound;
    Calls& calls() { return sound.kit().calls; }

    // The port, IRQ and DMA stay at the reset values -1, 255 and 255, which the silent device's
    // test expects to find in the device record.
    void chooseSilent() { SoundSettings.deviceNumber = 1; }
    void chooseCard() {
        SoundSettings.deviceNumber = 0;
        SoundSettings.port = 0x220;
        SoundSettings.irq = 5;
        SoundSettings.dma = 1;
    }
    // A failed startSound ends the expression, so startMusic is not tried on a device that did not
    // open. That lets one call drive a failure at any step of the start-up.
    bool startAll() { return startSound() && startMusic(0) != nullptr; }
};

TEST_F(Layer, ResetGivesTheDefaultsAndThePanningSettings) {
    // None of these values equals a default, so the checks below can pass only if the reset has
    // written them.
    SoundSettings = {3, 0x240, 7, 3, 22050, 1};
    sound.options() = {false, true, true, true};
    resetSoundSettings();
    EXPECT_EQ(SoundSettings.deviceNumber, -1);
    EXPECT_EQ(SoundSettings.port, -1);
    EXPECT_EQ(SoundSettings.irq, 255);
    EXPECT_EQ(SoundSettings.dma, 255);
    EXPECT_EQ(SoundSettings.mixingRate, 44100);
    EXPECT_EQ(SoundSettings.outputMode, 2);
    EXPECT_TRUE(sound.options().modulePanning);
    EXPECT_FALSE(sound.options().surround);
    const SoundSteps s = soundSteps();
    EXPECT_FALSE(s.updateRunning || s.modulePlaying || s.playerInitialised || s.channelsOpen || s.deviceInitialised ||
                 s.timerServiceStarted);
}

TEST_F(Layer, StartSoundWithTheSilentDevicePassesTheUnsetCardAddress) {
    chooseSilent();
    startSound();
    EXPECT_EQ(calls(), (Calls{"startTimerService", "init nosound 44100 2"}));
    EXPECT_FALSE(sound.options().expandedMemory);
    EXPECT_FALSE(sound.options().requireExpandedMemory);
    // RecordedSound set the record to zeros, so -1 and 255 must have come from the unset settings.
    EXPECT_EQ(sound.device(1).port, -1);
    EXPECT_EQ(sound.device(1).irq, 255);
    EXPECT_EQ(sound.device(1).dma, 255);
    EXPECT_TRUE(soundSteps().timerServiceStarted);
    EXPECT_TRUE(soundSteps().deviceInitialised);
}

TEST_F(Layer, StartSoundWithTheCardWritesItsAddressIntoTheDeviceRecord) {
    chooseCard();
    startSound();
    EXPECT_EQ(calls(), (Calls{"startTimerService", "init gus 44100 2"}));
    EXPECT_EQ(sound.device(0).port, 0x220);
    EXPECT_EQ(sound.device(0).irq, 5);
    EXPECT_EQ(sound.device(0).dma, 1);
}

TEST_F(Layer, StartMusicLoadsOpensPlaysAndStartsTheUpdateInOrder) {
    chooseSilent();
    startSound();
    calls().clear();
    void* handle = startMusic(0);
    EXPECT_EQ(handle, &sound.module());
    EXPECT_EQ(calls(), (Calls{"playerInit nosound", "loadModule zarno2.s3m", "openChannels 10",
                              "playModule 0 10 0 32767", "startUpdate"}));
    const SoundSteps s = soundSteps();
    EXPECT_TRUE(s.updateRunning && s.modulePlaying && s.playerInitialised && s.channelsOpen);
}

// The layer opens the first channel's number plus the module's channels, because the channels
// below the first have to exist too: 4 channels starting at 3 take up 3 to 6, so 7 are opened,
// while playModule is still told 4.
TEST_F(Layer, ChannelsOpenedAreTheModulesChannelsAfterTheFirstChannel) {
    struct Case {
        uint16_t moduleChannels, firstChannel;
        const char* open;
        const char* play;
    };
    for (const Case& c : {Case{10, 0, "openChannels 10", "playModule 0 10 0 32767"},
                          Case{4, 3, "openChannels 7", "playModule 3 4 0 32767"},
                          Case{32, 0, "openChannels 32", "playModule 0 32 0 32767"}}) {
        resetSoundSettings();
        chooseSilent();
        sound.kit().moduleChannels = c.moduleChannels;
        startSound();
        calls().clear();
        startMusic(c.firstChannel);
        ASSERT_EQ(calls().size(), 5u);
        EXPECT_EQ(calls()[2], c.open) << c.moduleChannels << " channels from " << c.firstChannel;
        EXPECT_EQ(calls()[3], c.play) << c.moduleChannels << " channels from " << c.firstChannel;
    }
}

TEST_F(Layer, StopMusicThenStopSoundUndoEveryStepOnceInOrder) {
    chooseSilent();
    ASSERT_TRUE(startAll());
    calls().clear();
    // stopMusic undoes startMusic's part and leaves the device and the timer service to stopSound.
    // A second stopSound finds no step left to undo and makes no call.
    EXPECT_TRUE(stopMusic(&sound.module()));
    EXPECT_EQ(calls(), (Calls{"stopUpdate", "stopModule", "freeModule", "playerClose", "closeChannels"}));
    const SoundSteps s = soundSteps();
    EXPECT_FALSE(s.updateRunning || s.modulePlaying || s.playerInitialised || s.channelsOpen);
    EXPECT_TRUE(s.deviceInitialised && s.timerServiceStarted);
    calls().clear();
    EXPECT_TRUE(stopSound());
    EXPECT_EQ(calls(), (Calls{"close nosound", "stopTimerService"}));
    calls().clear();
    stopSound();
    EXPECT_TRUE(calls().empty());
}

// No freeModule is expected here: that call belongs to stopMusic, which is given the module's
// handle.
TEST_F(Layer, StopSoundWhilePlayingUndoesTheSixStepsInItsOrder) {
    chooseCard();
    startAll();
    calls().clear();
    stopSound();
    EXPECT_EQ(calls(),
              (Calls{"stopUpdate", "stopModule", "playerClose", "closeChannels", "close gus", "stopTimerService"}));
}

// Each kit operation of the start-up failing in turn: the "GUS Error" line, then exactly the
// started steps undone in stopSound's order, and the step answers that it failed.
TEST_F(Layer, AFailureUndoesExactlyTheStepsThatHadSucceeded) {
    struct Case {
        const char* failing;
        Calls undone;
    };
    // The failed operation itself is not undone: when playModule fails there is no stopModule, but
    // the channels opened before it are closed. A loaded module gets no freeModule on this path,
    // as in stopSound.
    const Case cases[] = {
        {"startTimerService", {}},
        {"init", {"stopTimerService"}},
        {"playerInit", {"close nosound", "stopTimerService"}},
        {"loadModule", {"playerClose", "close nosound", "stopTimerService"}},
        {"openChannels", {"playerClose", "close nosound", "stopTimerService"}},
        {"playModule", {"playerClose", "closeChannels", "close nosound", "stopTimerService"}},
        {"startUpdate", {"stopModule", "playerClose", "closeChannels", "close nosound", "stopTimerService"}},
    };
    for (const Case& c : cases) {
        resetSoundSettings();
        chooseSilent();
        sound.kit().calls.clear();
        sound.kit().failing = {c.failing};
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(startAll()) << c.failing;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "GUS Error\n") << c.failing;
        // Matches the start of the call, since a recorded call may carry arguments: "init" has to
        // find "init nosound 44100 2". The kit records a call before failing it, so the failing
        // call is in the list and what follows it is the undoing.
        const auto failed = std::find_if(calls().begin(), calls().end(),
                                         [&](const std::string& call) { return call.rfind(c.failing, 0) == 0; });
        ASSERT_NE(failed, calls().end()) << c.failing;
        EXPECT_EQ(Calls(failed + 1, calls().end()), c.undone) << "after " << c.failing << " failed";
    }
}

TEST_F(Layer, FailuresWhileUndoingAreIgnoredAndEveryStepIsTriedOnce) {
    chooseSilent();
    sound.kit().failing = {"openChannels", "playerClose", "close"};
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(startAll());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "GUS Error\n");
    // playerClose and the device's close both answer 1 here, yet the timer service is still
    // stopped, and the console has just the one line for the first failure.
    EXPECT_EQ(Calls(calls().end() - 3, calls().end()), (Calls{"playerClose", "close nosound", "stopTimerService"}));
    EXPECT_FALSE(soundSteps().timerServiceStarted);
}

TEST_F(Layer, AFailureAtShutdownClosesWhatIsLeftOnce) {
    chooseSilent();
    startAll();
    sound.kit().failing = {"freeModule"};
    calls().clear();
    ::testing::internal::CaptureStdout();
    // A stopMusic that succeeds leaves the device running; here the failed freeModule makes it go
    // on through the device and the timer service. stopUpdate and stopModule were done before the
    // failure and are not repeated.
    EXPECT_FALSE(stopMusic(&sound.module()));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "GUS Error\n");
    EXPECT_EQ(calls(), (Calls{"stopUpdate", "stopModule", "freeModule", "playerClose", "closeChannels", "close nosound",
                              "stopTimerService"}));
}

TEST_F(Layer, ADeviceNumberOutsideTheTableIsASoundFailure) {
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(startSound());  // no answer stored: device number -1
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "GUS Error\n");
    // The number is checked before the timer service starts, so there is nothing to undo.
    EXPECT_TRUE(calls().empty());
}

}  // namespace
}  // namespace zarno
