#include "platform/processes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/posix_platform.h"
#include "support/files.h"
#include "support/scratch_dir.h"

namespace zarno::platform {
namespace {

using How = ChildEnd::How;

const ProcessService& Posix = PosixProcesses;

bool ignoresBrokenPipes() {
    struct sigaction now {};
    sigaction(SIGPIPE, nullptr, &now);
    return now.sa_handler == SIG_IGN;
}

// Whether the process has gone: it is not there, or only its exit status is left.
bool gone(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return true;
    const size_t name = stat.rfind(')');
    return name != std::string::npos && stat.compare(name + 1, 3, " Z ") == 0;
}

TEST(Processes, AProgramIsFoundByPathOrInPath) {
    test::ScratchDirectory dir;
    std::ofstream(dir / "plain") << "not a program";
    struct Case {
        std::string name;
        bool exists;
    };
    for (const Case& c : {Case{"sh", true}, Case{"/bin/sh", true}, Case{"zarno2-no-such-program", false},
                          Case{"", false}, Case{dir.path.string(), false}, Case{dir / "plain", false}})
        EXPECT_EQ(Posix.programExists(c.name), c.exists) << "'" << c.name << "'";
}

// What goes into the pipe reaches the child whole, and what the child writes goes to its log.
TEST(Processes, AChildReadsItsPipeAndWritesItsLog) {
    test::ScratchDirectory dir;
    ChildProcess child;
    std::string error;
    ASSERT_TRUE(Posix.start({"cat"}, 1 << 16, dir / "cat.log", child, error)) << error;
    ASSERT_TRUE(child.running() && child.hasInput());
    std::string sent;
    for (int i = 0; i < 5000; ++i) sent += std::to_string(i) + "\n";
    for (size_t done = 0; done < sent.size();) {
        const PipeWrite put = Posix.write(child, sent.data() + done, sent.size() - done, 100);
        ASSERT_EQ(put.state, PipeWrite::State::Open) << put.error;
        done += put.written;
    }
    Posix.closeInput(child);
    EXPECT_FALSE(child.hasInput());
    const ChildEnd end = Posix.wait(child, -1);
    EXPECT_EQ(end.how, How::Exited);
    EXPECT_EQ(end.code, 0);
    EXPECT_FALSE(child.running());
    EXPECT_EQ(test::readFile(dir / "cat.log"), sent);
}

TEST(Processes, AWaitTellsHowTheChildEnded) {
    struct Case {
        const char* script;
        How how;
        int code;
    };
    for (const Case& c : {Case{"exit 0", How::Exited, 0}, Case{"echo oops >&2; exit 3", How::Exited, 3},
                          Case{"kill -TERM $$", How::Killed, SIGTERM}}) {
        ChildProcess child;
        std::string error;
        ASSERT_TRUE(Posix.start({"sh", "-c", c.script}, 0, "", child, error)) << error;
        EXPECT_FALSE(child.hasInput()) << "no pipe was asked for";
        const ChildEnd end = Posix.wait(child, -1);
        EXPECT_EQ(end.how, c.how) << c.script;
        EXPECT_EQ(end.code, c.code) << c.script;
    }
}

// A limited wait comes back while the child still runs; ending it ends all it started.
TEST(Processes, AChildThatRunsOnIsWaitedForAWhileThenEnded) {
    test::ScratchDirectory dir;
    ChildProcess child;
    std::string error;
    ASSERT_TRUE(Posix.start({"sh", "-c", "sleep 30 & echo $!; sleep 30"}, 0, dir / "started.log", child, error))
        << error;
    EXPECT_EQ(Posix.wait(child, 30).how, How::Running);
    EXPECT_TRUE(child.running());
    EXPECT_EQ(::getpgid(static_cast<pid_t>(child.process)), child.process) << "a process group of its own";
    std::string started;
    for (int i = 0; i < 500 && started.empty(); ++i) {
        started = test::readFile(dir / "started.log");
        if (started.empty()) usleep(10000);
    }
    ASSERT_FALSE(started.empty());
    started.pop_back();
    Posix.kill(child);
    EXPECT_FALSE(child.running());
    bool ended = gone(started);
    for (int i = 0; i < 500 && !ended; ++i, ended = gone(started)) usleep(10000);
    EXPECT_TRUE(ended) << "what the child started went with it";
}

// A child that stops reading fails the next write, and the write does not end this program; the
// signal's disposition comes back once no pipe is open. A child started meanwhile gets the
// signals as the system gives them, whatever this program ignores.
TEST(Processes, AReaderThatIsGoneFailsTheWriteInsteadOfEndingTheProgram) {
    ASSERT_FALSE(ignoresBrokenPipes());
    ChildProcess child;
    std::string error;
    ASSERT_TRUE(Posix.start({"sh", "-c", "exec 0<&-; sleep 30"}, 1 << 16, "", child, error)) << error;
    EXPECT_TRUE(ignoresBrokenPipes());
    PipeWrite put;
    const std::string bytes(4096, 'x');
    for (int i = 0; i < 500 && put.state == PipeWrite::State::Open; ++i)
        put = Posix.write(child, bytes.data(), 4096, 10);
    EXPECT_EQ(put.state, PipeWrite::State::Closed);

    test::ScratchDirectory dir;
    ChildProcess second;
    ASSERT_TRUE(Posix.start({"grep", "SigIgn", "/proc/self/status"}, 0, dir / "signals.log", second, error));
    EXPECT_EQ(Posix.wait(second, -1).how, How::Exited);
    unsigned long long ignored = ~0ull;
    std::istringstream(test::readFile(dir / "signals.log").substr(std::string("SigIgn:").size())) >> std::hex >>
        ignored;
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << "the child does not ignore SIGPIPE";

    Posix.kill(child);
    EXPECT_FALSE(ignoresBrokenPipes());
}

// A child that reads nothing leaves every byte in its pipe, and a write that finds no room comes
// back empty when its wait is over.
TEST(Processes, WhatTheChildHasNotReadIsCounted) {
    ChildProcess child;
    std::string error;
    ASSERT_TRUE(Posix.start({"sleep", "30"}, 1 << 16, "", child, error)) << error;
    const std::vector<char> bytes(1 << 20, 'x');
    size_t sent = 0;
    for (PipeWrite put; (put = Posix.write(child, bytes.data(), bytes.size(), 0)).written > 0;) sent += put.written;
    EXPECT_GT(sent, 0u);
    EXPECT_LT(sent, bytes.size());
    EXPECT_EQ(Posix.unread(child), static_cast<long long>(sent));
    Posix.kill(child);
    EXPECT_EQ(Posix.unread(child), -1) << "a closed pipe cannot tell";
}

TEST(Processes, AProgramThatCannotStartIsRefusedInOneLine) {
    ChildProcess child;
    std::string error;
    EXPECT_FALSE(Posix.start({"zarno2-no-such-program", "-v"}, 1 << 16, "", child, error));
    EXPECT_EQ(error, "cannot start zarno2-no-such-program: No such file or directory");
    EXPECT_FALSE(child.running() || child.hasInput());
    EXPECT_FALSE(ignoresBrokenPipes()) << "no pipe is left open";

    EXPECT_FALSE(NoPrograms.programExists("sh"));
    EXPECT_FALSE(NoPrograms.start({"sh"}, 0, "", child, error));
    EXPECT_EQ(error, "cannot start sh: no program can be started here");
}

}  // namespace
}  // namespace zarno::platform
