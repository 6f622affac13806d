// The sound questions answered through a pipe on standard input, and from a script.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "music/playback.h"
#include "music/prompts.h"

namespace zarno {
namespace {

const std::string DeviceLines = "Sound...\n1) gus      2) sb/nosound\n";
// Built from DeviceLines, which has to stand above it: globals in one source file are initialised
// in the order they appear.
const std::string AllLines = DeviceLines +
                             "Porto...\n1) 210h     2) 220h     3) 230h     4) 240h\n"
                             "IRQ...\n1) irq 1    2) irq 3    3) irq 5    4) irq 7     5) irq 11\n"
                             "DMA...\n1) dma 1    2) dma 3\n";

// Keys with their zero bytes.
template <size_t N>
std::string bytes(const char (&text)[N]) {
    // N counts the closing zero, hence N - 1. Passing the length keeps zero bytes inside the text,
    // where a plain conversion would stop at the first.
    return std::string(text, N - 1);
}

// Standard input replaced by a pipe holding keys, then closed (the input ends after them).
class PipedKeys : public ::testing::Test {
protected:
    int savedStdin = -1;

    void SetUp() override {
        savedStdin = dup(STDIN_FILENO);
        resetSoundSettings();
        setScriptedAnswers(nullptr);
    }
    void TearDown() override {
        dup2(savedStdin, STDIN_FILENO);
        close(savedStdin);
        setScriptedAnswers(nullptr);
        resetSoundSettings();
    }
    // Writes the keys before anything reads them, so they must fit in the pipe's buffer or write
    // would block. A second feed replaces the previous pipe together with the keys left unread in
    // it.
    void feed(const std::string& keys) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(write(fds[1], keys.data(), keys.size()), ssize_t(keys.size()));
        // With a write end still open, a reader that ran out of keys would wait instead of seeing
        // the end of the input.
        close(fds[1]);
        dup2(fds[0], STDIN_FILENO);
        close(fds[0]);
    }
    // Sees just what is still in the pipe, so the checks on it also require that the prompts take
    // no keys ahead into a buffer.
    std::string unreadInput() {
        std::string rest;
        char c;
        while (read(STDIN_FILENO, &c, 1) == 1) rest += c;
        return rest;
    }
    bool answer(const std::string& keys, std::string& output) {
        feed(keys);
        ::testing::internal::CaptureStdout();
        const bool answered = chooseSoundSetup();
        output = ::testing::internal::GetCapturedStdout();
        return answered;
    }
};

TEST_F(PipedKeys, AnswersFillTheSettingsAndTheKeysNeverShow) {
    struct Case {
        std::string keys;
        int16_t device, port;
        uint8_t irq, dma;
        const std::string& lines;
    };
    // In "1231" the device key 1 gives number 0, then 2 is port 220h, 3 is IRQ 5 and 1 is DMA 1. A
    // digit counts where its question offers it: in the last case the 5 is passed over at the port
    // question, which has four answers.
    const Case cases[] = {
        {"32", 1, -1, 255, 255, DeviceLines},
        {"1231", 0, 0x220, 5, 1, AllLines},
        {"1112", 0, 0x210, 1, 3, AllLines},
        {"1342", 0, 0x230, 7, 3, AllLines},
        // Ignored: other digits, letters, Enter, and the two codes of a function key (0, 3Bh).
        {bytes("x0\n\0;9 2"), 1, -1, 255, 255, DeviceLines},
        {bytes("1\0H5\x1b[A2q0\r4z1"), 0, 0x220, 7, 1, AllLines},
    };
    for (const Case& c : cases) {
        resetSoundSettings();
        std::string output;
        const bool answered = answer(c.keys, output);
        ASSERT_TRUE(answered) << c.keys;
        EXPECT_EQ(output, c.lines) << c.keys;
        EXPECT_EQ(SoundSettings.deviceNumber, c.device) << c.keys;
        EXPECT_EQ(SoundSettings.port, c.port) << c.keys;
        EXPECT_EQ(SoundSettings.irq, c.irq) << c.keys;
        EXPECT_EQ(SoundSettings.dma, c.dma) << c.keys;
    }
}

TEST_F(PipedKeys, EachQuestionTakesExactlyOneAcceptedKey) {
    std::string output;
    ASSERT_TRUE(answer("2123", output));
    EXPECT_EQ(unreadInput(), "123") << "the silent device ends the questions";
    resetSoundSettings();
    ASSERT_TRUE(answer("x12315", output));
    EXPECT_EQ(unreadInput(), "5");
}

TEST_F(PipedKeys, TheEndOfInputBeforeTheAnswersIsSaidInOneLine) {
    // "" and "3" do not get past the device question, "12" ends at the IRQ question, and "1234"
    // and "1455" end with a digit the DMA question does not offer.
    for (const std::string keys : {"", "3", "12", "1234", "1455"}) {
        std::string output;
        EXPECT_FALSE(answer(keys, output)) << '"' << keys << '"';
        // Cuts out the last line: the search starts at size - 2 to pass over the final newline.
        EXPECT_EQ(output.substr(output.rfind('\n', output.size() - 2) + 1),
                  "No answer to the sound questions: standard input ended\n")
            << '"' << keys << '"';
    }
}

TEST_F(PipedKeys, ScriptedAnswersReadNoKeysButStillAsk) {
    struct Case {
        const char* script;
        int16_t device, port;
        uint8_t irq, dma;
        const std::string& lines;
    };
    for (const Case& c : {Case{"2", 1, -1, 255, 255, DeviceLines}, Case{"1231", 0, 0x220, 5, 1, AllLines}}) {
        resetSoundSettings();
        setScriptedAnswers(c.script);
        std::string output;
        ASSERT_TRUE(answer("1111", output)) << c.script;
        EXPECT_EQ(output, c.lines);
        EXPECT_EQ(SoundSettings.deviceNumber, c.device);
        EXPECT_EQ(SoundSettings.port, c.port);
        EXPECT_EQ(SoundSettings.irq, c.irq);
        EXPECT_EQ(SoundSettings.dma, c.dma);
        EXPECT_EQ(unreadInput(), "1111") << "the keyboard was not read";
    }
}

}  // namespace
}  // namespace zarno
