#include "driver/inspector.h"

#include <algorithm>
#include <array>
#include <vector>

#include "display/present.h"
#include "driver/frame_study.h"
#include "driver/inspector_panel.h"
#include "platform/video.h"

namespace zarno {

namespace {

struct Inspector {
    bool on = false;
    // The stage shown by its kind, so that it stays chosen from frame to frame; the frame itself
    // when the frame has no such stage.
    Stage shown = Stage::DecayBlur;
    PanelView view;
    std::vector<uint32_t> panel = std::vector<uint32_t>(size_t(PanelWidth) * PanelHeight);
    std::array<uint8_t, StudyPixels> stage{};
    std::array<uint8_t, 768> dac{};
    platform::InspectorLayer layer;
};

Inspector I;

size_t shownIndex(const FrameStudy& study) {
    for (size_t i = 0; i < study.stages.size(); ++i)
        if (study.stages[i].stage == I.shown) return i;
    return study.stages.empty() ? 0 : study.stages.size() - 1;
}

// The layer of a study: the stage chosen in the frame's place (none for the frame itself), the
// panels beside it. The window keeps what it is given until it is given another.
void showStudy(const FrameStudy& study, bool now) {
    if (!I.on || !platform::windowOpen() || study.stages.empty()) return;
    I.view.stage = shownIndex(study);
    drawInspectorPanel(study, I.view, I.panel.data());
    const bool frameItself = I.view.stage + 1 == study.stages.size();
    if (!frameItself) I.stage = study.stages[I.view.stage].pixels;
    I.dac = study.dac;
    I.layer = {frameItself ? nullptr : I.stage.data(),
               I.dac.data(),
               I.panel.data(),
               PanelWidth,
               PanelHeight,
               I.view.probeX,
               I.view.probeY};
    platform::showInspectorLayer(&I.layer, now);
}

void onReady(const FrameStudy& study) { showStudy(study, false); }

// The next or the previous stage of the frame on screen.
void stepStage(int by) {
    const FrameStudy& study = lastStudy();
    if (study.stages.empty()) return;
    const size_t at = shownIndex(study);
    const size_t to = by > 0 ? std::min(at + 1, study.stages.size() - 1) : (at == 0 ? 0 : at - 1);
    I.shown = study.stages[to].stage;
}

void moveProbe(int dx, int dy) {
    I.view.probeX = std::clamp(I.view.probeX + dx, 0, StudyWidth - 1);
    I.view.probeY = std::clamp(I.view.probeY + dy, 0, StudyHeight - 1);
}

}  // namespace

void startInspector() {
    I.on = true;
    if (!studying()) startStudy({.ready = onReady});
}

void stopInspector() {
    I.on = false;
    stopStudy();
    platform::showInspectorLayer(nullptr, false);
}

bool inspectorOn() { return I.on; }

bool inspectorKey(platform::ViewerKey key, uint32_t value, bool paused) {
    using platform::ViewerKey;
    switch (key) {
        case ViewerKey::Inspect:
            if (I.on) {
                I.on = false;
                stopStudy();
                platform::showInspectorLayer(nullptr, paused);
                return false;
            }
            startInspector();
            // Paused, the frame on screen was made unwatched: it is made again.
            return paused;
        case ViewerKey::NextStage: stepStage(1); break;
        case ViewerKey::PreviousStage: stepStage(-1); break;
        case ViewerKey::ProbeLeft: moveProbe(-1, 0); break;
        case ViewerKey::ProbeRight: moveProbe(1, 0); break;
        case ViewerKey::ProbeUp: moveProbe(0, -1); break;
        case ViewerKey::ProbeDown: moveProbe(0, 1); break;
        case ViewerKey::ProbeAt:
            I.view.probeX = std::clamp(int(value % StudyWidth), 0, StudyWidth - 1);
            I.view.probeY = std::clamp(int(value / StudyWidth), 0, StudyHeight - 1);
            break;
        default: return false;
    }
    // Playing, the next frame shows the change; paused, the frame on screen does at once.
    if (paused && lastStudy().frame == PresentCount) showStudy(lastStudy(), true);
    return false;
}

}  // namespace zarno
