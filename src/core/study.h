// What the show tells whoever studies it while it makes a frame: each stage the frame passes
// through, the loop it runs in, every number drawn from the random source and what the effects
// chose. Nothing is told while no observer is set, and the show never reads anything back.
#pragma once
#include <cstdint>

namespace zarno {

// The stages of a frame, each named for what it does, in the order the show can pass them.
// Carried is the frame buffer as the previous frame left it: the observer keeps it at the
// present, the show never tells it.
enum class Stage : uint8_t {
    Carried,
    PictureDecoded,
    KeyFrameDecoded,
    DeltaFrameDecoded,
    HalfFrameDimmed,
    RaysDrawn,
    HalfTextDrawn,
    DiscsDrawn,
    HeldFrameZoomed,
    LandscapeDrawn,
    Scratches,
    HalfFrameBlurred,
    HalfFrameCopied,
    ShakenCopy,
    WindowCopied,
    TextDrawn,
    DecayBlur,
};
inline constexpr int StageCount = static_cast<int>(Stage::DecayBlur) + 1;

// The picture a stage has changed: the 160x100 half frame or the 320x200 frame buffer.
enum class StageBuffer : uint8_t { HalfFrame, FrameBuffer };

struct StageInfo {
    const char* key;   // stable: the JSON's and the file names' word for it
    const char* name;  // what it does, as the inspector shows it
    StageBuffer buffer;
};
const StageInfo& stageInfo(Stage stage);

// The two shapes of a scene's frame loop and the two loops of their own: the animation player's
// hold of each decoded frame, and the zoom's steps of its factor.
enum class LoopKind : uint8_t { Timed, Counted, Hold, Zoom };

// Every method does nothing unless overridden.
class StudyObserver {
public:
    virtual ~StudyObserver() = default;
    // At the start of every frame of a loop: its limit (a tick threshold, a frame count, the
    // frame's hold, the zoom's last factor) and how far it has come (the ticks, the frame, the
    // factor).
    virtual void loop(LoopKind /*kind*/, uint16_t /*limit*/, uint16_t /*progress*/) {}
    virtual void stage(Stage /*stage*/) {}
    // After every present, shown or replayed, once it is counted.
    virtual void presented() {}
    virtual void draw(uint16_t /*range*/, uint16_t /*value*/) {}
    virtual void scratch(uint16_t /*column*/, uint8_t /*colour*/) {}
    virtual void shake(int16_t /*dx*/, int16_t /*dy*/) {}
    virtual void line(int16_t /*x1*/, int16_t /*y1*/, int16_t /*x2*/, int16_t /*y2*/, uint8_t /*colour*/) {}
    virtual void disc(int16_t /*x*/, int16_t /*y*/, int16_t /*radius*/) {}
    virtual void zoom(uint16_t /*factor*/) {}
    virtual void flight(uint8_t /*row*/, uint8_t /*column*/, uint8_t /*height*/) {}
};

// The one observer, or nullptr. The show tests it before every call.
extern StudyObserver* Study;
void setStudyObserver(StudyObserver* observer);

inline void passStage(Stage stage) {
    if (Study) [[unlikely]]
        Study->stage(stage);
}

}  // namespace zarno
