// The inspector under the viewer's keys, in process, on a screen that keeps the layers it is
// given: it comes on while the show plays and while it is paused (the frame on screen made
// again), its stages and probe follow the keys at once while paused, it goes off, and no frame
// of the show changes meanwhile.
#include <gtest/gtest.h>

#include <map>

#include "display/palette.h"
#include "display/present.h"
#include "driver/frame_study.h"
#include "driver/inspector.h"
#include "driver/inspector_panel.h"
#include "driver/viewer.h"
#include "export/frame_log.h"
#include "platform/video.h"
#include "platform/viewer_keys.h"
#include "platform/virtual/virtual_platform.h"
#include "support/engine.h"
#include "support/golden.h"

namespace zarno {
namespace {

using platform::ScriptedKey;
using platform::ViewerKey;

// A layer as the screen was given it, with the frame on screen then.
struct Given {
    uint32_t shownBefore;  // PresentCount when it came: the frame on screen, or the one before it
    bool none;
    std::vector<uint8_t> stage;  // empty for the frame itself
    std::vector<uint32_t> panel;
    int probeX, probeY;
    bool now;
};

std::vector<Given> Layers;
std::vector<std::pair<uint32_t, uint64_t>> Shown;

bool openScreen(std::string&) { return true; }
void nothing() {}
void showFrame(const uint8_t*, const uint8_t*) {}
bool windowOpen() { return true; }
void keepLayer(const platform::InspectorLayer* layer, bool now) {
    Given g{PresentCount, layer == nullptr, {}, {}, -1, -1, now};
    if (layer) {
        if (layer->stage) g.stage.assign(layer->stage, layer->stage + StudyPixels);
        g.panel.assign(layer->panel, layer->panel + size_t(layer->panelWidth) * size_t(layer->panelHeight));
        g.probeX = layer->probeX;
        g.probeY = layer->probeY;
    }
    Layers.push_back(std::move(g));
}
const platform::VideoService KeepingScreen = {openScreen, nothing, nothing, showFrame, nothing,
                                              windowOpen, nullptr, nullptr, nullptr,   keepLayer};

void shown(const PresentedFrame& frame) { Shown.emplace_back(frame.number, exports::fnv1a64(frame.pixels, 64000)); }

std::vector<uint32_t> panelOf(const FrameStudy& study, size_t stage, int x, int y) {
    std::vector<uint32_t> panel(size_t(PanelWidth) * PanelHeight);
    drawInspectorPanel(study, PanelView{stage, x, y}, panel.data());
    return panel;
}

TEST(Inspector, FollowsTheKeysWhilePlayingAndPausedAndChangesNoFrame) {
    Layers.clear();
    Shown.clear();
    ASSERT_TRUE(test::startVirtualShow());
    platform::useVideo(KeepingScreen);
    std::string reason;
    ASSERT_TRUE(enterGraphics(reason));
    platform::scriptViewerKeys({
        ScriptedKey{300, ViewerKey::Inspect},        // on while playing: from frame 301
        ScriptedKey{305, ViewerKey::Pause},          //
        ScriptedKey{305, ViewerKey::PreviousStage},  // the stage before the decay, at once
        ScriptedKey{305, ViewerKey::PreviousStage},
        ScriptedKey{305, ViewerKey::ProbeRight},
        ScriptedKey{305, ViewerKey::ProbeAt, 50 * 320 + 7},
        ScriptedKey{305, ViewerKey::Inspect},  // off
        ScriptedKey{305, ViewerKey::Inspect},  // on again while paused: frame 305 made again
        ScriptedKey{305, ViewerKey::Pause},
    });
    ViewerSettings viewer;
    viewer.end = "310";
    viewer.frames = shown;
    std::string error;
    try {
        EXPECT_TRUE(runViewedShow(viewer, error)) << error;
    } catch (const ShowStopped&) {}
    platform::scriptViewerKeys({});
    platform::useVirtualPlatform();
    stopInspector();
    test::stopVirtualShow();

    const auto& golden = test::goldenHashes();
    for (const auto& [frame, hash] : Shown) EXPECT_EQ(hash, golden.at(frame)) << "frame " << frame;

    const FrameStudy at305 = test::studyOfFrame(305);
    const size_t decay = at305.stages.size() - 1;
    // Playing: each frame's layer comes before the screen shows the frame, the frame itself in
    // the picture's place, the probe at the picture's middle.
    size_t i = 0;
    for (uint32_t frame = 301; frame <= 305; ++frame, ++i) {
        ASSERT_LT(i, Layers.size());
        EXPECT_EQ(Layers[i].shownBefore, frame - 1);
        EXPECT_FALSE(Layers[i].now);
        EXPECT_TRUE(Layers[i].stage.empty()) << "frame " << frame;
    }
    EXPECT_TRUE(Layers[i - 1].panel == panelOf(at305, decay, 160, 100));
    // Paused at 305: two stages back, the probe a pixel right, then to the pointer, each at once.
    const struct {
        size_t stage;
        int x, y;
    } paused[] = {{decay - 1, 160, 100}, {decay - 2, 160, 100}, {decay - 2, 161, 100}, {decay - 2, 7, 50}};
    for (const auto& p : paused) {
        ASSERT_LT(i, Layers.size());
        const Given& g = Layers[i++];
        EXPECT_TRUE(g.now);
        EXPECT_EQ(g.shownBefore, 305u);
        EXPECT_TRUE(std::equal(g.stage.begin(), g.stage.end(), at305.stages[p.stage].pixels.begin()))
            << "stage " << p.stage + 1;
        EXPECT_EQ(std::make_pair(g.probeX, g.probeY), std::make_pair(p.x, p.y));
        EXPECT_TRUE(g.panel == panelOf(at305, p.stage, p.x, p.y)) << "stage " << p.stage + 1;
    }
    ASSERT_LT(i + 1, Layers.size());
    EXPECT_TRUE(Layers[i].none) << "off";
    // On again: frame 305 made again by a replay and studied, the same stage chosen.
    const Given& again = Layers[i + 1];
    EXPECT_EQ(again.shownBefore, 304u);
    EXPECT_TRUE(std::equal(again.stage.begin(), again.stage.end(), at305.stages[decay - 2].pixels.begin()));
    // Then on to the end, a layer before every frame.
    EXPECT_EQ(Layers.size(), i + 2 + 5);
    EXPECT_EQ(Shown.back().first, 310u);
}

}  // namespace
}  // namespace zarno
