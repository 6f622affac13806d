// Deviation: the PC showed only the finished frames; a study of a frame keeps every stage it
// passed through and everything the show chose while making it, for the inspector and for
// --inspect-frame. Watching changes nothing the show draws or plays.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/study.h"

namespace zarno {

inline constexpr int StudyWidth = 320;
inline constexpr int StudyHeight = 200;
inline constexpr int StudyPixels = StudyWidth * StudyHeight;

// A stage's picture at 320x200: the frame buffer as it was, the half frame with each pixel doubled.
struct StagePicture {
    Stage stage = Stage::Carried;
    std::array<uint8_t, StudyPixels> pixels{};
};

struct LoopStudy {
    LoopKind kind = LoopKind::Timed;
    uint16_t limit = 0, progress = 0;
};

struct RayStudy {
    int16_t x1, y1, x2, y2;
    uint8_t colour;
};
struct DiscStudy {
    int16_t x, y, radius;
};
struct ScratchStudy {
    uint16_t column;
    uint8_t colour;
};
struct FlightStudy {
    uint8_t row, column, height;
};

// One frame as the show made it.
struct FrameStudy {
    uint32_t frame = 0;  // its number in the show, from 1
    uint16_t tickCount = 0;
    std::string scene;
    std::optional<LoopStudy> loop;
    // In an animation's hold: the frame of the animation (0 for the key frame) and how many
    // delta frames follow the key frame.
    std::optional<std::pair<uint8_t, uint8_t>> animation;
    std::vector<StagePicture> stages;  // in order, the first Carried, the last DecayBlur
    uint64_t drawsBefore = 0;          // numbers drawn in the show before this frame
    uint32_t seedAfter = 0;
    std::vector<std::pair<uint16_t, uint16_t>> draws;  // (range, value)
    std::vector<ScratchStudy> scratches;
    std::optional<std::pair<int16_t, int16_t>> shake;
    std::vector<RayStudy> rays;
    std::vector<DiscStudy> discs;
    std::optional<uint16_t> zoomFactor;
    std::optional<FlightStudy> flight;
    std::array<uint8_t, 768> dac{};  // the DAC the frame was shown in
    std::bitset<256> written;        // the DAC entries written while it was made
    bool halfFrameDimmed = false;
    // The source pictures the effects read, as they stood when the frame was shown.
    std::array<uint8_t, 16000> halfFrame{}, heldFrame{};
    std::vector<uint8_t> pictureBuffer, heightMap, shadeMap;  // 65,536 bytes each
    uint16_t windowOffset = 0;
};

// The palette's steps below the built-in one: how far a fade of the DAC has come (0 when the DAC
// shows the palette as it is).
int fadeSteps(const std::array<uint8_t, 768>& dac);

// The value pixel (x, y) had after each stage.
std::vector<uint8_t> probeStages(const FrameStudy& study, int x, int y);

// Which frames to study, every frame shown or one frame only, and who is told of each study, on
// the show's thread: ready once its last stage is there, before the screen shows the frame
// (its tick count is then the one the frame was made at), told once the present has counted it,
// before the viewer's controls run.
struct StudyChoice {
    uint32_t only = 0;
    void (*ready)(const FrameStudy& study) = nullptr;
    void (*told)(const FrameStudy& study) = nullptr;
};

// Takes the show's observers (the study observer and the DAC's) and keeps the study of every
// chosen frame. Stopping puts the observers back to none.
void startStudy(StudyChoice choice);
void stopStudy();
bool studying();
// The latest frame studied; frame 0 when none has been.
const FrameStudy& lastStudy();

}  // namespace zarno
