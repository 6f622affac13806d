// The sound alone: names it cannot take are refused on one line before anything starts, and the
// file appears whole when the outputs are finished, or not at all when they are dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "export/exports.h"
#include "export/recorder.h"
#include "export/scratch.h"
#include "platform/tick_audio.h"
#include "platform/timer.h"

namespace zarno::exports {
namespace {

using test::ScratchDirectory;

TEST(AudioMaster, RefusesOnOneLineWhatItCannotWrite) {
    ScratchDirectory dir;
    struct Case {
        std::string file, encoder, message;
    };
    const Case cases[] = {
        {dir / "sound.mp3", "",
         "cannot write the sound to " + (dir / "sound.mp3") + ": the name must end in .wav or .flac"},
        {dir / "no/such/sound.wav", "", "no/such: No such file or directory"},
        {dir / "sound.flac", "zarno2-no-such-encoder",
         "zarno2-no-such-encoder not found: install it (apt-get install ffmpeg) to write FLAC"},
    };
    for (const Case& c : cases) {
        setEncoderProgram(c.encoder);
        SinkOptions options;
        options.audio = c.file;
        std::string error;
        EXPECT_FALSE(openSinks(options, error)) << c.file;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        setEncoderProgram("");
    }
    EXPECT_TRUE(test::entries(dir.path).empty());
}

// A tone for some ticks through the tick audio output, as the show's sound would come.
void playTicks(int ticks) {
    std::string why;
    const platform::Mixer tone = [](int16_t* samples, size_t frames) {
        static int phase = 0;
        for (size_t i = 0; i < 2 * frames; ++i) samples[i] = int16_t(1000 * std::sin(phase++ * 0.05));
    };
    ASSERT_EQ(platform::openTickOutput(44100, 2, tone, why), 0) << why;
    for (int i = 0; i < ticks; ++i) {
        platform::callTimerHandler();
        platform::renderTick();
    }
    ASSERT_EQ(platform::closeTickOutput(why), 0) << why;
}

TEST(AudioMaster, AWavIsWrittenWholeOrTheOldOneStays) {
    ScratchDirectory dir;
    const std::string file = dir / "sound.wav";
    std::ofstream(file) << "old";
    SinkOptions options;
    options.audio = file;
    std::string error;
    ASSERT_TRUE(openSinks(options, error)) << error;
    playTicks(3);
    abandonSinks();
    EXPECT_EQ(test::readFile(file), "old") << "dropped: the old file stays";

    ASSERT_TRUE(openSinks(options, error)) << error;
    playTicks(3);
    ASSERT_TRUE(closeSinks(error)) << error;
    const std::string wav = test::readFile(file);
    // Three ticks at 44,100 Hz: 7,266 frames of two channels, after the 44 bytes of the header.
    const size_t frames = size_t(platform::framesAfterTicks(3, 44100));
    ASSERT_EQ(wav.size(), 44 + frames * 4);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(test::entries(dir.path).size(), 1u) << "nothing beside it";
}

}  // namespace
}  // namespace zarno::exports
