// The desktop platform started under SDL's dummy video driver, as on a machine without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "display/palette.h"
#include "platform/platform.h"
#include "platform/video.h"

namespace zarno {
namespace {

TEST(SdlVideo, OpensShowsAndClosesTheWindow) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::selectBackend({platform::Backend::Sdl, false});
    std::string reason;
    ASSERT_TRUE(platform::displayAvailable(reason)) << reason;
    enterGraphics();
    ASSERT_TRUE(platform::windowOpen());
    std::vector<uint8_t> picture(64000);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i);
    platform::waitRetrace();
    platform::copyToScreen(picture.data());
    EXPECT_EQ(platform::dac()[192 * 3 + 1], 59);
    enterTextMode();
    EXPECT_FALSE(platform::windowOpen());
    platform::selectBackend({platform::Backend::Virtual, false});
}

}  // namespace
}  // namespace zarno
