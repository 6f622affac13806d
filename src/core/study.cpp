/*
 * Holds the pointer through which the show reports to its observer, and maps each stage to its
 * texts and the buffer it changes.
 */
#include "core/study.h"

namespace zarno {

StudyObserver* Study = nullptr;

// Stores the bare pointer without taking ownership, so the observer must stay alive until another
// one or nullptr replaces it.
void setStudyObserver(StudyObserver* observer) { Study = observer; }

const StageInfo& stageInfo(Stage stage) {
    using B = StageBuffer;
    // Rows match Stage by position alone: a stage added or moved in the enum needs its row at the
    // same place, and a forgotten row leaves null texts at the end.
    static const StageInfo table[StageCount] = {
        {"carried", "the frame buffer as the last frame left it", B::FrameBuffer},
        {"picture-decoded", "picture decoded into the half frame", B::HalfFrame},
        {"key-frame-decoded", "key frame decoded into the half frame", B::HalfFrame},
        {"delta-frame-decoded", "delta frame decoded over the last one", B::HalfFrame},
        {"half-frame-dimmed", "half frame dimmed by 20", B::HalfFrame},
        {"rays-drawn", "rays drawn from the centre", B::HalfFrame},
        {"half-text-drawn", "text drawn into the half frame", B::HalfFrame},
        {"discs-drawn", "discs drawn", B::HalfFrame},
        {"held-frame-zoomed", "held picture scaled into the half frame", B::HalfFrame},
        {"landscape-drawn", "landscape drawn column by column", B::HalfFrame},
        {"scratches", "scratches drawn down the frame", B::FrameBuffer},
        {"half-frame-blurred", "half frame softened", B::HalfFrame},
        {"half-frame-copied", "half frame copied doubled", B::FrameBuffer},
        {"shaken-copy", "half frame copied doubled and shaken", B::FrameBuffer},
        {"window-copied", "picture window copied doubled and shaken", B::FrameBuffer},
        {"text-drawn", "text drawn over the frame", B::FrameBuffer},
        {"decay-blur", "decay blur: what the screen shows", B::FrameBuffer},
    };
    // The stage must be a named one: DecayBlur, 16, takes the last of the 17 rows.
    return table[static_cast<int>(stage)];
}

}  // namespace zarno
