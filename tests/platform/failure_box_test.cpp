// The failure box of a run without a terminal: when it is shown, and the lines it shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"

namespace zarno::platform {
namespace {

struct BoxCase {
    const char* what;
    RunEnd end;
    bool wanted;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.what; }

class FailureBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(FailureBox, IsShownOnlyForAFailureNobodyCouldRead) {
    EXPECT_EQ(failureBoxWanted(GetParam().end), GetParam().wanted);
}

// RunEnd: standard error a terminal, a window system, the window opened, exit code, lines kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailureBox,
    ::testing::Values(BoxCase{"GUS Error from the menu", {false, true, false, 0, true}, true},
                      BoxCase{"no window from the menu", {false, true, false, 1, true}, true},
                      BoxCase{"an output not finished after the show", {false, true, true, 1, true}, true},
                      BoxCase{"a show that played, with a notice on the way", {false, true, true, 0, true}, false},
                      BoxCase{"started from a terminal", {true, true, false, 1, true}, false},
                      BoxCase{"no display, as in CI", {false, false, false, 1, true}, false},
                      BoxCase{"nothing said", {false, true, false, 1, false}, false}));

// Everything written passes on to file descriptor 2 as it comes; the program's own lines are
// kept whole, however stdio cuts them, and only the last few.
TEST(OwnErrorLines, PassThroughAndTheProgramsOwnAreKept) {
    ::testing::internal::CaptureStderr();
    keepOwnErrorLines();
    std::string all;
    for (int i = 1; i <= 8; ++i) {
        std::fprintf(stderr, "zarno2: line %d\n", i);
        all += "zarno2: line " + std::to_string(i) + "\n";
    }
    std::fprintf(stderr, "ALSA lib pcm.c: Unknown PCM default\n");
    std::fprintf(stderr, "zarno2: in %d ", 3);
    std::fputs("pieces", stderr);
    std::fputc('\n', stderr);
    std::fprintf(stderr, "zarno2: not ended");
    all += "ALSA lib pcm.c: Unknown PCM default\nzarno2: in 3 pieces\nzarno2: not ended";
    const std::vector<std::string> kept = ownErrorLines();
    stopKeepingOwnErrorLines();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), all);
    // The last eight lines ended, and the one being written.
    std::vector<std::string> last;
    for (int i = 2; i <= 8; ++i) last.push_back("zarno2: line " + std::to_string(i));
    last.push_back("zarno2: in 3 pieces");
    last.push_back("zarno2: not ended");
    EXPECT_EQ(kept, last);
}

}  // namespace
}  // namespace zarno::platform
