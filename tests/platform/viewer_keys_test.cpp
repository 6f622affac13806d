// The viewer's keys: scripted ones come at their frames, in order, before any pressed one.
#include <gtest/gtest.h>

#include "platform/viewer_keys.h"
#include "platform/virtual/virtual_platform.h"

namespace zarno::platform {
namespace {

// The viewer's keys are state shared by the process, so the test selects the virtual platform
// first and then walks through one script by hand, frame by frame.
TEST(ViewerKeys, ScriptedKeysComeAtTheirFramesInOrderThenPressedOnes) {
    useVirtualPlatform();
    // Each entry answers one poll: the nullopt uses up the second poll of frame 5, so NextFrame
    // comes at the third.
    scriptViewerKeys({{5, ViewerKey::Pause}, {5, std::nullopt}, {5, ViewerKey::NextFrame}, {6, ViewerKey::Shot}});
    pressViewerKey(ViewerKey::Mute);  // pressed after the script was set
    EXPECT_TRUE(viewerKeysCanCome(4)) << "a key pressed can come at any frame";
    EXPECT_EQ(pollViewerKey(4).key, ViewerKey::Mute);
    const KeyPoll none = pollViewerKey(4);
    EXPECT_FALSE(none.polled);
    EXPECT_FALSE(none.key);
    EXPECT_FALSE(viewerKeysCanCome(4)) << "no window, and the script waits for frame 5";

    EXPECT_TRUE(viewerKeysCanCome(5));
    EXPECT_EQ(pollViewerKey(5).key, ViewerKey::Pause);
    const KeyPoll idle = pollViewerKey(5);
    EXPECT_TRUE(idle.polled) << "a scripted poll without a key";
    EXPECT_FALSE(idle.key);
    EXPECT_EQ(pollViewerKey(5).key, ViewerKey::NextFrame);
    EXPECT_FALSE(pollViewerKey(5).polled);
    // Frames are matched exactly: asking for frame 7 neither gives nor drops the entry of frame 6.
    EXPECT_FALSE(pollViewerKey(7).polled) << "the key of frame 6 waits for frame 6";
    EXPECT_EQ(pollViewerKey(6).key, ViewerKey::Shot);
    EXPECT_FALSE(viewerKeysCanCome(6));

    // The press must come before the new script here; at the top the order is reversed and the key
    // survives.
    pressViewerKey(ViewerKey::Louder);
    scriptViewerKeys({});
    EXPECT_FALSE(pollViewerKey(6).key) << "a new script drops the keys pressed before it";
}

}  // namespace
}  // namespace zarno::platform
