// A show whose window cannot open stops before its first frame with the reason and exit code 1.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "driver/lifecycle.h"
#include "platform/video.h"
#include "platform/virtual/virtual_platform.h"

namespace zarno {
namespace {

bool refuseToOpen(std::string& reason) {
    reason = "no screen here";
    return false;
}
void nothing() {}
void showNothing(const uint8_t*, const uint8_t*) {}
bool noWindow() { return false; }

const platform::VideoService RefusingScreen = {refuseToOpen, nothing, nothing, showNothing, nothing,
                                               noWindow,     nullptr, nullptr, nullptr,     nullptr};

TEST(Window, AWindowThatCannotOpenStopsTheShowWithItsReason) {
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The whole start-up of the program, on the virtual platform but for the screen.
        dup2(err[1], STDERR_FILENO);
        close(err[0]);
        if (!freopen("/dev/null", "w", stdout)) _exit(125);
        platform::useVirtualPlatform();
        platform::useVideo(RefusingScreen);
        ShowOptions options;
        options.sound = SoundChoice::None;
        options.pack = ZARNO_BUILD_DIR "/zarno2.pak";
        _exit(runProgram(options));
    }
    close(err[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    close(err[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(text, "zarno2: cannot open the window: no screen here\n");
}

}  // namespace
}  // namespace zarno
