// The platform's kit under the layer: the project's module, bad module files, the timer chain,
// the tick audio of the virtual platform and the desktop's devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "music/playback.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sound_kit.h"
#include "platform/tick_audio.h"
#include "platform/timer.h"
#include "platform/virtual/virtual_platform.h"
#include "support/engine.h"
#include "support/scratch_dir.h"
#include "timing/tick_clock.h"

namespace zarno {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, not an error; the size check in the load
// test catches that.
std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so the file is flushed and closed before the function returns and the
// layer can load it at once.
void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A tick audio sink that keeps what it is given, one entry per tick.
struct Captured {
    bool opened = false, closed = false;
    uint32_t rate = 0;
    int channels = 0;
    std::vector<std::vector<int16_t>> ticks;
};
// The sink is a table of functions without captures, so they need a global to write to. SetUp
// clears it for each test.
Captured Capture;

const platform::TickAudioSink CaptureSink = {
    [](uint32_t rate, int channels, std::string&) {
        Capture.opened = true;
        Capture.rate = rate;
        Capture.channels = channels;
        return true;
    },
    [](const int16_t* samples, size_t count) { Capture.ticks.emplace_back(samples, samples + count); },
    [](std::string&) {
        Capture.closed = true;
        return true;
    },
};

class RealKit : public ::testing::Test {
protected:
    test::ScratchDirectory scratch;  // where the module is looked for
    // Has to follow scratch: members are initialised in the order they are declared.
    const fs::path dir = scratch.path;

    void SetUp() override {
        test::startVirtualEngine();
        platform::setModuleDirectory(ZARNO_BUILD_DIR);
        Capture = Captured{};
        platform::setTickAudioSink(&CaptureSink);
        resetSoundSettings();
    }
    // Runs also when an assertion left the test early, so stopSound comes first and ends whatever
    // still plays, before the sink is taken away. useVirtualPlatform follows for the tests that
    // switched to SdlAudio.
    void TearDown() override {
        stopSound();
        platform::setModuleDirectory("");
        platform::setTickAudioSink(nullptr);
        platform::useVirtualPlatform();
        test::stopVirtualEngine();
    }

    // The module's load, through the layer, with the module file taken from dir.
    void expectLoadFailure(const std::vector<uint8_t>* content, const std::string& reason) {
        // With null content the caller has already arranged what lies at the path: nothing at all,
        // a FIFO, a directory or a padded file.
        if (content) writeBytes(dir / ModuleFileName, *content);
        platform::setModuleDirectory(dir.string());
        SoundSettings.deviceNumber = platform::SilentDevice;
        startSound();
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(startMusic(0), nullptr) << reason;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "GUS Error\n") << reason;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind("zarno2: ", 0), 0u) << err;
        EXPECT_NE(err.find(reason), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // startMusic's failure must also undo the startSound above; the plain tick handler back in
        // place shows that the undoing went all the way down to the timer service.
        EXPECT_EQ(platform::timerHandler(), &tickHandler) << "the timer service was not stopped";
        // Removes a file, a FIFO or an empty directory alike, which lets the next case start with
        // a free path.
        fs::remove(dir / ModuleFileName);
    }
};

TEST_F(RealKit, TheProjectsModuleLoadsAndReportsItsChannels) {
    SoundSettings.deviceNumber = platform::SilentDevice;
    startSound();
    auto* module = static_cast<platform::SoundModule*>(startMusic(0));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->channelCount, 10);
    stopMusic(module);
    const SoundSteps s = soundSteps();
    EXPECT_TRUE(s.deviceInitialised && s.timerServiceStarted);
    EXPECT_FALSE(s.playerInitialised || s.channelsOpen);
}

TEST_F(RealKit, MissingTruncatedAndForeignFilesFailTheLoad) {
    const std::vector<uint8_t> good = readBytes(fs::path(ZARNO_BUILD_DIR) / ModuleFileName);
    // The cuts below take 0x70 bytes from the front and 20000 off the end, which an empty or short
    // file would not allow.
    ASSERT_GT(good.size(), 100000u);
    expectLoadFailure(nullptr, "zarno2.s3m: No such file or directory");
    const std::vector<uint8_t> header(good.begin(), good.begin() + 0x70);
    expectLoadFailure(&header, "not a valid S3M module");
    const std::vector<uint8_t> halfSamples(good.begin(), good.end() - 20000);
    expectLoadFailure(&halfSamples, "not a valid S3M module");
    std::vector<uint8_t> text(4096, 'x');
    expectLoadFailure(&text, "not a valid S3M module");
    // A whole module with its marks changed: S3M's "SCRM" at 0x2C is overwritten and the start
    // reads like an XM file.
    std::vector<uint8_t> otherFormat(good);
    std::copy_n("Extended Module: ", 17, otherFormat.begin());
    std::copy_n("XXXX", 4, otherFormat.begin() + 0x2C);
    expectLoadFailure(&otherFormat, "not a valid S3M module");
}

// A module file that is no plain file, or larger than any module can be, is refused before a
// byte of it is read; one at the bound still plays.
TEST_F(RealKit, ModuleFilesAreReadOnlyWhenTheyArePlainFilesWithinTheBound) {
    const fs::path module = dir / ModuleFileName;
    // copy_file refuses an existing target, so this relies on expectLoadFailure having cleared the
    // path. The growth is zeros past the module's own data.
    const auto padded = [&](uintmax_t size) {
        fs::copy_file(fs::path(ZARNO_BUILD_DIR) / ModuleFileName, module);
        fs::resize_file(module, size);
    };
    // Opening a FIFO for reading normally waits for a writer, and none comes, so a loader that
    // opened it without looking first could hang the test.
    mkfifo(module.c_str(), 0644);
    expectLoadFailure(nullptr, "zarno2.s3m: not a regular file");
    fs::create_directory(module);
    expectLoadFailure(nullptr, "zarno2.s3m: is a directory");
    padded(platform::LargestModuleBytes + 1);
    expectLoadFailure(nullptr, "holds 27000833 bytes, more than the 27000832 allowed");

    padded(platform::LargestModuleBytes);
    platform::setModuleDirectory(dir.string());
    SoundSettings.deviceNumber = platform::SilentDevice;
    startSound();
    void* loaded = startMusic(0);
    EXPECT_NE(loaded, nullptr);
    stopMusic(loaded);
}

TEST_F(RealKit, TheTimerServiceChainsTheTickHandlerAndHandsTheTimerBack) {
    SoundSettings.deviceNumber = platform::SilentDevice;
    ASSERT_EQ(platform::timerHandler(), &tickHandler);
    startSound();
    const platform::TimerHandler service = platform::timerHandler();
    EXPECT_NE(service, &tickHandler);
    TickCount = 0;
    // Calls the handler directly, so no clock is involved: 67 calls of 6 make 402.
    for (int i = 0; i < 67; ++i) service();
    EXPECT_EQ(TickCount, 402);  // one step of 6 per call: the standard rate
    stopSound();
    EXPECT_EQ(platform::timerHandler(), &tickHandler);
}

TEST(VirtualAudioClock, FramesFollowTheTickRateWithoutDrift) {
    struct Case {
        uint64_t ticks;
        uint32_t rate;
        uint64_t frames;
    };
    // The count is ticks * 65536 * rate / 1193182, rounded down once at the end. One tick at 44100
    // Hz is 2422.21 frames, so 3 ticks give 7266 and 2291 give 5549283; adding a truncated 2422
    // per tick would come out 481 frames short.
    for (const Case& c : {Case{0, 44100, 0}, Case{1, 44100, 2422}, Case{2, 44100, 4844}, Case{3, 44100, 7266},
                          Case{2291, 44100, 5549283}, Case{1193182, 44100, 65536ull * 44100}, Case{1, 22050, 1211}})
        EXPECT_EQ(platform::framesAfterTicks(c.ticks, c.rate), c.frames) << c.ticks << " ticks at " << c.rate;
}

TEST_F(RealKit, TheCardOnTheVirtualClockMixesEachTicksShareOfAudio) {
    SoundSettings.deviceNumber = platform::AudioOutputDevice;
    startSound();
    void* module = startMusic(0);
    constexpr int Ticks = 400;  // 22 s: past the first pads and into the bass
    for (int i = 0; i < Ticks; ++i) platform::waitForTick([] { return true; });
    stopMusic(module);
    stopSound();

    EXPECT_TRUE(Capture.opened && Capture.closed);
    EXPECT_EQ(Capture.rate, 44100u);
    EXPECT_EQ(Capture.channels, 2);
    ASSERT_EQ(Capture.ticks.size(), size_t(Ticks));
    uint64_t frames = 0;
    int peak = 0;
    for (size_t k = 0; k < Capture.ticks.size(); ++k) {
        // A tick's share is the difference of two running totals, so it varies: the first four
        // ticks get 2422 frames, the fifth 2423. A frame holds one sample for each of the two
        // channels, hence 2 * due.
        const uint64_t due = platform::framesAfterTicks(k + 1, 44100) - platform::framesAfterTicks(k, 44100);
        ASSERT_EQ(Capture.ticks[k].size(), 2 * due) << "tick " << k + 1;
        frames += due;
        for (int16_t sample : Capture.ticks[k]) peak = std::max(peak, std::abs(int(sample)));
    }
    EXPECT_EQ(frames, platform::framesAfterTicks(Ticks, 44100));
    EXPECT_GT(peak, 1000) << "the module should be heard";
    EXPECT_LT(peak, 32767) << "and never reach full scale";
}

TEST_F(RealKit, TheSilentDeviceOnTheVirtualClockMixesNothing) {
    SoundSettings.deviceNumber = platform::SilentDevice;
    startSound();
    void* module = startMusic(0);
    for (int i = 0; i < 20; ++i) platform::waitForTick([] { return true; });
    stopMusic(module);
    stopSound();
    // Ticks pass as they do with the card, but the silent device does not even open the sink.
    EXPECT_FALSE(Capture.opened);
    EXPECT_TRUE(Capture.ticks.empty());
}

// The silent device's own thread mixes while the main thread stops and frees the module.
TEST_F(RealKit, TheSilentDeviceRunsThePlayerOnItsOwnClock) {
    platform::useAudio(platform::SdlAudio);
    SoundSettings.deviceNumber = platform::SilentDevice;
    // Repeated so that a stop can meet the mixing thread at different moments and a start follows
    // a stop.
    for (int round = 0; round < 3; ++round) {
        startSound();
        void* module = startMusic(0);
        usleep(60000);
        stopMusic(module);
        stopSound();
    }
}

// Without a sound card the audio libraries complain on stderr; the console shows the verdict,
// the kit's reason and how to play silently, one line each.
TEST_F(RealKit, AnAudioOutputThatCannotOpenShowsTheGusErrorLineAndWhy) {
    platform::useAudio(platform::SdlAudio);
    SoundSettings.deviceNumber = platform::AudioOutputDevice;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const bool failed = !startSound();
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    stopSound();
    // Both captures have been collected by here, since GTEST_SKIP returns from the test and would
    // leave them open.
    if (!failed) GTEST_SKIP() << "this machine has an audio device";
    EXPECT_EQ(out, "GUS Error\n");
    EXPECT_EQ(err.rfind("zarno2: no audio", 0), 0u) << err;
    // The two lines are the reason and the hint; a complaint from an audio library would raise the
    // count.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_NE(err.find("\nzarno2: to play the show silently, "), std::string::npos) << err;
}

// Only the audio libraries are kept quiet while the device opens and closes: the lines another
// thread of the program writes meanwhile (a screenshot's failure, say) all come through.
TEST_F(RealKit, OtherThreadsLinesComeThroughWhileTheDeviceOpensAndCloses) {
    platform::useAudio(platform::SdlAudio);
    SoundSettings.deviceNumber = platform::AudioOutputDevice;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    std::atomic<bool> speaking{true};
    std::atomic<int> said{0};
    std::thread other([&] {
        for (; speaking; usleep(100)) std::fprintf(stderr, "zarno2: line %d\n", said++);
    });
    for (int round = 0; round < 3; ++round) {
        startSound();
        stopSound();
    }
    // The order matters: the flag ends the loop, join waits for the last line, and after that the
    // capture can be read with nobody writing and said no longer changing.
    speaking = false;
    other.join();
    ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    std::vector<int> lost;
    for (int i = 0; i < said; ++i)
        if (err.find("zarno2: line " + std::to_string(i) + "\n") == std::string::npos) lost.push_back(i);
    EXPECT_TRUE(lost.empty()) << lost.size() << " of " << said << " lines lost, the first "
                              << (lost.empty() ? -1 : lost.front());
}

}  // namespace
}  // namespace zarno
