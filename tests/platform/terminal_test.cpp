// Keys from a terminal: the settings it had come back after the raw reads, after Ctrl+C and
// after a crash, and a key pressed is never shown.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "music/playback.h"
#include "music/prompts.h"
#include "platform/keyboard.h"
#include "platform/platform.h"

namespace zarno {
namespace {

bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A child on a fresh pseudo-terminal. The parent sees everything the child writes.
class Terminal : public ::testing::Test {
protected:
    int master = -1;
    pid_t child = -1;
    std::string seen;
    termios fresh{};  // a new terminal's settings, as the child's starts

    void SetUp() override {
        int m = -1, s = -1;
        ASSERT_EQ(openpty(&m, &s, nullptr, nullptr, nullptr), 0);
        tcgetattr(s, &fresh);
        close(s);
        close(m);
    }

    template <typename Body>
    void start(Body body) {
        child = forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(child, 0);
        if (child == 0) {
            body();
            std::_Exit(0);
        }
    }
    void TearDown() override {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (master >= 0) close(master);
    }
    // Reads what the child wrote until text appears (or 10 s pass).
    bool waitFor(const std::string& text) {
        for (int i = 0; i < 1000 && seen.find(text) == std::string::npos; ++i) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 10) > 0) {
                char buffer[256];
                const ssize_t n = read(master, buffer, sizeof buffer);
                if (n > 0) seen.append(buffer, size_t(n));
            }
        }
        return seen.find(text) != std::string::npos;
    }
    // The terminal's line settings as the child's side has them.
    termios settings() {
        termios t{};
        tcgetattr(master, &t);
        return t;
    }
    bool waitForRawMode() {
        for (int i = 0; i < 1000; ++i) {
            if (!(settings().c_lflag & (ECHO | ICANON))) return true;
            usleep(10000);
        }
        return false;
    }
    int finish() {
        int status = 0;
        waitpid(child, &status, 0);
        child = -1;
        // Whatever the child wrote last; the read fails once its side is closed.
        for (;;) {
            pollfd p{master, POLLIN, 0};
            char buffer[256];
            if (poll(&p, 1, 100) <= 0) break;
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            seen.append(buffer, size_t(n));
        }
        return status;
    }
};

// In the child: the sound questions on its terminal; true when the terminal's settings are the
// same afterwards as they were found.
bool askKeepingTheTerminal(bool& answered) {
    termios found{};
    tcgetattr(STDIN_FILENO, &found);
    resetSoundSettings();
    answered = chooseSoundSetup();
    termios after{};
    tcgetattr(STDIN_FILENO, &after);
    return sameSettings(found, after);
}

// The child's verdict on its own terminal, as one word, so the parent needs no shared memory.
void report(bool restored) {
    const char* word = restored ? "RESTORED\n" : "CHANGED\n";
    write(STDOUT_FILENO, word, std::strlen(word));
}

TEST_F(Terminal, TheAnswersAreReadRawAndTheSettingsComeBackAfterwards) {
    start([] {
        bool answered = false;
        const bool kept = askKeepingTheTerminal(answered);
        report(answered && kept && SoundSettings.port == 0x220);
    });
    for (const char* key : {"1", "2", "3", "1"}) {
        ASSERT_TRUE(waitForRawMode());
        ASSERT_EQ(write(master, key, 1), 1);
        usleep(20000);
    }
    ASSERT_TRUE(waitFor("RESTORED")) << seen;
    finish();
    EXPECT_EQ(seen.find("1231"), std::string::npos) << "no key was echoed: " << seen;
    EXPECT_NE(seen.find("DMA..."), std::string::npos);
    EXPECT_TRUE(sameSettings(fresh, settings()));
}

TEST_F(Terminal, CtrlCWhileWaitingForAKeyEndsTheQuestionsWithTheTerminalRestored) {
    start([] {
        platform::installQuitSignals();
        bool answered = true;
        const bool kept = askKeepingTheTerminal(answered);
        report(!answered && kept);
    });
    ASSERT_TRUE(waitFor("2) sb/nosound"));
    ASSERT_TRUE(waitForRawMode());
    kill(child, SIGINT);
    ASSERT_TRUE(waitFor("RESTORED")) << seen;
    EXPECT_NE(seen.find("No answer to the sound questions: the program was interrupted"), std::string::npos) << seen;
    finish();
}

// In the child, which plays the shell: the sound questions run as a job of its own in the
// foreground, with a second thread beside them if asked (the window's timer thread is one).
pid_t startPromptJob(bool withThread) {
    signal(SIGTTOU, SIG_IGN);
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        while (tcgetpgrp(STDIN_FILENO) != getpgrp()) usleep(1000);
        signal(SIGTTOU, SIG_DFL);
        std::atomic<bool> asked{false};
        std::thread busy;
        if (withThread)
            busy = std::thread([&asked] {
                while (!asked.load()) {}
            });
        resetSoundSettings();
        const bool answered = chooseSoundSetup();
        asked = true;
        if (busy.joinable()) busy.join();
        report(answered && SoundSettings.deviceNumber == 1);
        std::_Exit(0);
    }
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    return job;
}

// At the job's stop the shell looks at the terminal, puts its own settings back as shells do,
// and continues the job in the foreground. True when the terminal was as the shell left it.
bool cookedAtStop(pid_t job, const termios& found) {
    int status = 0;
    waitpid(job, &status, WUNTRACED);
    if (!WIFSTOPPED(status)) std::_Exit(1);
    tcsetpgrp(STDIN_FILENO, getpgrp());
    termios now{};
    tcgetattr(STDIN_FILENO, &now);
    tcsetattr(STDIN_FILENO, TCSANOW, &found);
    tcsetpgrp(STDIN_FILENO, job);
    kill(-job, SIGCONT);
    return sameSettings(found, now);
}

// Ctrl+Z at a prompt hands the shell the terminal as it was found; after fg the prompt is raw
// again and takes one key without Enter.
TEST_F(Terminal, CtrlZAtAPromptGivesTheTerminalBackAndFgTakesItRawAgain) {
    start([] {
        termios found{};
        tcgetattr(STDIN_FILENO, &found);
        const pid_t job = startPromptJob(false);
        const char* word = cookedAtStop(job, found) ? "STOPPED COOKED\n" : "STOPPED RAW\n";
        write(STDOUT_FILENO, word, std::strlen(word));
        waitpid(job, nullptr, 0);
    });
    ASSERT_TRUE(waitFor("2) sb/nosound"));
    ASSERT_TRUE(waitForRawMode());
    ASSERT_EQ(write(master, "\x1a", 1), 1);  // Ctrl+Z
    ASSERT_TRUE(waitFor("STOPPED")) << seen;
    EXPECT_TRUE(waitFor("STOPPED COOKED")) << "the terminal was left raw at the stop: " << seen;
    ASSERT_TRUE(waitForRawMode()) << "the continued prompt is not raw";
    ASSERT_EQ(write(master, "2", 1), 1);
    ASSERT_TRUE(waitFor("RESTORED")) << seen;
    finish();
    EXPECT_TRUE(sameSettings(fresh, settings()));
}

// As above, with a second thread that may take the stop, and stops sent to the whole job again
// and again, each as the continued prompt takes the terminal raw again or just after: at every
// stop the shell finds its terminal as it was.
TEST_F(Terminal, EveryStopOfAJobWithThreadsGivesTheTerminalBack) {
    start([] {
        termios found{};
        tcgetattr(STDIN_FILENO, &found);
        const pid_t job = startPromptJob(true);
        usleep(100000);  // the prompt is up and raw
        int raw = 0;
        for (int i = 0; i < 400; ++i) {
            kill(-job, SIGTSTP);
            raw += !cookedAtStop(job, found);
            // The next stop comes as the prompt takes the terminal again, or just after.
            termios again = found;
            for (int wait = 0; wait < 100000 && sameSettings(found, again); ++wait) tcgetattr(STDIN_FILENO, &again);
            usleep(useconds_t(i % 8) * 25);
        }
        const std::string line = "RAW AT " + std::to_string(raw) + " STOPS\n";
        write(STDOUT_FILENO, line.data(), line.size());
        waitpid(job, nullptr, 0);
    });
    ASSERT_TRUE(waitFor("STOPS")) << seen;
    EXPECT_NE(seen.find("RAW AT 0 STOPS"), std::string::npos) << seen;
    ASSERT_TRUE(waitForRawMode()) << "the continued prompt is not raw";
    ASSERT_EQ(write(master, "2", 1), 1);
    ASSERT_TRUE(waitFor("RESTORED")) << seen;
    finish();
    EXPECT_TRUE(sameSettings(fresh, settings()));
}

TEST_F(Terminal, ACrashInRawModeRestoresTheTerminalAndStillEndsByTheSignal) {
    start([] {
        platform::readKey();  // the terminal stays raw until it is restored
        raise(SIGSEGV);
    });
    ASSERT_TRUE(waitForRawMode());
    ASSERT_EQ(write(master, "k", 1), 1);
    const int status = finish();
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // (A sanitizer's own handler comes after ours and ends the child with its report instead.)
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_EQ(seen.find('k'), std::string::npos) << "the key was not echoed";
#else
    EXPECT_NE(status, 0);
#endif
    EXPECT_TRUE(sameSettings(fresh, settings()));
}

TEST_F(Terminal, CtrlBackslashInRawModeRestoresTheTerminalAndStillEndsByTheSignal) {
    start([] {
        // A shell starts a background job with SIGQUIT ignored; the handler would pass that on.
        signal(SIGQUIT, SIG_DFL);
        platform::readKey();
        raise(SIGQUIT);
    });
    ASSERT_TRUE(waitForRawMode());
    ASSERT_EQ(write(master, "k", 1), 1);
    const int status = finish();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGQUIT);
    EXPECT_TRUE(sameSettings(fresh, settings()));
}

// A cursor key's escape sequence carries digits ("ESC [ 1 ; 5 A" is Ctrl+Up); none of them
// may answer a question, as the PC's scan codes never did.
TEST_F(Terminal, CursorKeysAnswerNoQuestion) {
    start([] {
        resetSoundSettings();
        const bool answered = chooseSoundSetup();
        report(answered && SoundSettings.deviceNumber == 1);
    });
    ASSERT_TRUE(waitFor("2) sb/nosound"));
    ASSERT_TRUE(waitForRawMode());
    ASSERT_EQ(write(master, "\x1b[1;5A", 6), 6);
    usleep(100000);
    ASSERT_EQ(write(master, "2", 1), 1);
    ASSERT_TRUE(waitFor("RESTORED")) << seen;
    EXPECT_EQ(seen.find("Porto..."), std::string::npos) << seen;
    finish();
}

TEST_F(Terminal, RestoringIsHarmlessWhenNothingWasChanged) {
    start([] {
        termios found{};
        tcgetattr(STDIN_FILENO, &found);
        platform::restoreTerminal();
        platform::restoreTerminal();
        termios after{};
        tcgetattr(STDIN_FILENO, &after);
        report(sameSettings(found, after));
    });
    ASSERT_TRUE(waitFor("RESTORED")) << seen;
    finish();
}

}  // namespace
}  // namespace zarno
