// The desktop platform started under SDL's dummy video driver, as on a machine without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "display/palette.h"
#include "platform/dac.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/video.h"
#include "platform/virtual/virtual_platform.h"

namespace zarno {
namespace {

// Runs the SDL platform through entering graphics, showing a picture and going back to text mode,
// once with the dummy driver and once with a driver name SDL does not know. SDL reads the driver
// from the environment, so it is set before graphics are entered. Both tests end on the virtual
// platform, as the chosen platform is shared state.
TEST(SdlVideo, OpensShowsAndClosesTheWindow) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::useSdlPlatform({});
    std::string reason;
    ASSERT_TRUE(platform::sdlDisplayAvailable(reason)) << reason;
    ASSERT_TRUE(enterGraphics(reason)) << reason;
    ASSERT_TRUE(platform::windowOpen());
    std::vector<uint8_t> picture(64000);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i);
    platform::waitRetrace();
    platform::copyToScreen(picture.data());
    // Index 577 is the second component of palette entry 192.
    EXPECT_EQ(platform::dac()[192 * 3 + 1], 59);
    enterTextMode();
    EXPECT_FALSE(platform::windowOpen());
    platform::useVirtualPlatform();
}

TEST(SdlVideo, AWindowThatCannotOpenSaysWhy) {
    setenv("SDL_VIDEODRIVER", "zarno2-no-such-driver", 1);
    platform::useSdlPlatform({});
    std::string reason;
    EXPECT_FALSE(enterGraphics(reason));
    EXPECT_NE(reason.find("no video"), std::string::npos) << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
    EXPECT_FALSE(platform::windowOpen());
    EXPECT_EQ(platform::dac()[192 * 3 + 1], 59) << "the palette is loaded all the same";
    enterTextMode();
    // Without this the unknown driver name would stay in the environment for later tests in the
    // process.
    unsetenv("SDL_VIDEODRIVER");
    platform::useVirtualPlatform();
}

}  // namespace
}  // namespace zarno
