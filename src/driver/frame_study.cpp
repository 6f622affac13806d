/*
 * Builds a record of a frame while the show makes it. Drawing code reports through the study
 * observer and DAC writes arrive through a callback; one Collector gathers both in `current`. The
 * first report of a frame decides whether it is kept, the DecayBlur stage completes the record and
 * swaps it into `last`, and presented() updates its tick count and starts the next frame. Nothing
 * here is locked, so `last` belongs to the thread that runs the show.
 */
#include "driver/frame_study.h"

#include <algorithm>
#include <cstring>

#include "core/buffers.h"
#include "core/random.h"
#include "display/palette.h"
#include "display/present.h"
#include "driver/animation_player.h"
#include "driver/scene_loop.h"
#include "platform/dac.h"
#include "timing/tick_clock.h"

namespace zarno {

namespace {

void copyStagePicture(Stage stage, StagePicture& into) {
    into.stage = stage;
    if (stageInfo(stage).buffer == StageBuffer::FrameBuffer) {
        std::memcpy(into.pixels.data(), FrameBuffer, StudyPixels);
        return;
    }
    for (int y = 0; y < StudyHeight; ++y) {
        // Each half-frame pixel fills a 2x2 block: study pixel (5, 3) reads column 2 of row 1.
        const uint8_t* from = HalfFrame + (y / 2) * HalfWidth;
        uint8_t* to = into.pixels.data() + y * StudyWidth;
        for (int x = 0; x < StudyWidth; ++x) to[x] = from[x / 2];
    }
}

class Collector : public StudyObserver {
public:
    StudyChoice choice;
    FrameStudy last;

    void begin() {
        last = FrameStudy{};
        beginFrame();
    }

    void loop(LoopKind kind, uint16_t limit, uint16_t progress) override {
        if (!keep()) return;
        current.loop = LoopStudy{kind, limit, progress};
        current.animation.reset();
        if (kind == LoopKind::Hold) current.animation = std::pair<uint8_t, uint8_t>(FrameIndex, DeltaFrameCount);
    }

    void stage(Stage stage) override {
        if (!keep()) return;
        if (stage == Stage::HalfFrameDimmed) current.halfFrameDimmed = true;
        // A stage passed again at once (one line of text after another) is one stage.
        if (stagesUsed == 0 || current.stages[stagesUsed - 1].stage != stage) {
            // Slots left from earlier frames are filled again before the vector grows, which saves
            // allocating 64,000 bytes for each stage.
            if (stagesUsed == current.stages.size()) current.stages.emplace_back();
            ++stagesUsed;
        }
        // A repeated stage writes over its own slot, so the slot ends with the latest picture.
        copyStagePicture(stage, current.stages[stagesUsed - 1]);
        // The decay is the frame's last stage: what follows is the screen's.
        if (stage == Stage::DecayBlur) finishFrame();
    }

    void presented() override {
        if (keep()) {
            // finishFrame took its count before the wait for the tick, so it is read again here.
            last.tickCount = static_cast<uint16_t>(TickCount.load());
            if (choice.told) choice.told(last);
        }
        beginFrame();
    }

    void draw(uint16_t range, uint16_t value) override {
        // Counted whether or not the frame is kept, since finishFrame subtracts this from the
        // running total.
        ++drawsThisFrame;
        if (keep()) current.draws.emplace_back(range, value);
    }
    void scratch(uint16_t column, uint8_t colour) override {
        if (keep()) current.scratches.push_back({column, colour});
    }
    void shake(int16_t dx, int16_t dy) override {
        if (keep()) current.shake = std::pair<int16_t, int16_t>(dx, dy);
    }
    void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) override {
        if (keep()) current.rays.push_back({x1, y1, x2, y2, colour});
    }
    void disc(int16_t x, int16_t y, int16_t radius) override {
        if (keep()) current.discs.push_back({x, y, radius});
    }
    void zoom(uint16_t factor) override {
        if (keep()) current.zoomFactor = factor;
    }
    void flight(uint8_t row, uint8_t column, uint8_t height) override {
        if (keep()) current.flight = FlightStudy{row, column, height};
    }

    // Also while a replay puts the show's start back: its palette is the first frame's.
    void dacWritten(int first, int count) {
        // Clipped to the 256 entries: first = 250 with count = 10 marks 250 to 255. This does not
        // ask keep(), so a DAC write never triggers the decision.
        for (int i = std::max(first, 0); i < first + count && i < 256; ++i) current.written.set(static_cast<size_t>(i));
    }

private:
    FrameStudy current;
    size_t stagesUsed = 0;  // current.stages keeps its pictures from frame to frame
    uint64_t drawsThisFrame = 0;
    bool decided = false;
    bool keeping = false;

    bool chosen(uint32_t frame) const { return choice.only == 0 || frame == choice.only; }

    // Whether the frame being made is kept, decided when the show first tells of it: by then the
    // frame buffer is still as the frame before left it (every frame's loop tells of it before
    // anything is drawn, and a replay has put back the state it starts from), and the viewer has
    // said whether the frame is shown or replayed.
    bool keep() {
        if (!decided) {
            // Must be set before stage() is called below: stage() calls keep() again, and the two
            // would otherwise recurse without end.
            decided = true;
            keeping = presentsShown() && chosen(PresentCount + 1);
            if (keeping) stage(Stage::Carried);
        }
        return keeping;
    }

    // After a swap `current` holds an older study, so whatever finishFrame does not overwrite has
    // to be reset here; a new per-frame field needs one or the other. The stage pictures stay for
    // reuse, with stagesUsed marking how many count.
    void beginFrame() {
        decided = false;
        keeping = false;
        drawsThisFrame = 0;
        stagesUsed = 0;
        current.loop.reset();
        current.animation.reset();
        current.draws.clear();
        current.scratches.clear();
        current.shake.reset();
        current.rays.clear();
        current.discs.clear();
        current.zoomFactor.reset();
        current.flight.reset();
        current.written.reset();
        current.halfFrameDimmed = false;
    }

    void finishFrame() {
        current.frame = PresentCount + 1;
        current.tickCount = static_cast<uint16_t>(TickCount.load());
        current.scene = std::string(sceneName(SceneNumber));
        // With 1,200 numbers drawn in all and 12 of them in this frame, 1,188 came before it.
        current.drawsBefore = RandomDraws - drawsThisFrame;
        current.seedAfter = RandSeed;
        std::memcpy(current.dac.data(), platform::dac(), current.dac.size());
        std::memcpy(current.halfFrame.data(), HalfFrame, sizeof HalfFrame);
        std::memcpy(current.heldFrame.data(), HeldFrame, sizeof HeldFrame);
        current.pictureBuffer.assign(PictureBuffer, PictureBuffer + BlockSize);
        current.heightMap.assign(HeightMap, HeightMap + BlockSize);
        current.shadeMap.assign(ShadeMap, ShadeMap + BlockSize);
        current.windowOffset = WindowOffset;
        // Drops slots left over from a frame with more stages, so the study lists this frame's
        // alone.
        current.stages.resize(stagesUsed);
        // Swapping lets two studies trade their large buffers instead of copying them. A reference
        // from lastStudy() therefore changes content when the next kept frame is finished.
        std::swap(current, last);
        stagesUsed = 0;
        if (choice.ready) choice.ready(last);
    }
};

Collector* Running = nullptr;

void onDacWrite(const uint8_t*, int first, int count) {
    if (Running) Running->dacWritten(first, count);
}

}  // namespace

// The largest shortfall of any component is taken because dark ones reach 0 early: a 5 faded to 0
// shows 5 steps, while a 63 now at 50 shows 13. Components above the palette are ignored.
int fadeSteps(const std::array<uint8_t, 768>& dac) {
    int steps = 0;
    for (size_t i = 0; i < dac.size(); ++i) steps = std::max(steps, int(Palette[i]) - int(dac[i]));
    return steps;
}

std::vector<uint8_t> probeStages(const FrameStudy& study, int x, int y) {
    std::vector<uint8_t> values;
    // A point outside the picture gives an empty list, not zeros.
    if (x < 0 || x >= StudyWidth || y < 0 || y >= StudyHeight) return values;
    for (const StagePicture& stage : study.stages)
        values.push_back(stage.pixels[static_cast<size_t>(y * StudyWidth + x)]);
    return values;
}

void startStudy(StudyChoice choice) {
    stopStudy();
    // Static because the observer set below keeps a pointer to it. It outlives a stop, so begin()
    // must clear what an earlier study left before the observers are connected.
    static Collector collector;
    collector.choice = choice;
    collector.begin();
    Running = &collector;
    setStudyObserver(&collector);
    platform::setDacWriteObserver(onDacWrite);
}

void stopStudy() {
    // Without a running study the observers are left alone, so a second stop does nothing.
    if (!Running) return;
    setStudyObserver(nullptr);
    platform::setDacWriteObserver(nullptr);
    Running = nullptr;
}

bool studying() { return Running != nullptr; }

const FrameStudy& lastStudy() {
    static const FrameStudy none;
    // Once stopped, this gives the empty study with frame 0, although the collector still holds
    // its last one.
    return Running ? Running->last : none;
}

}  // namespace zarno
