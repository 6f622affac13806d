// The show's state as one value: every module's part of it, and the DAC's registers.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/buffers.h"
#include "core/random.h"
#include "core/state.h"
#include "display/present.h"
#include "display/text.h"
#include "driver/acts.h"
#include "driver/animation_player.h"
#include "driver/scene_loop.h"
#include "effects/discs.h"
#include "effects/landscape.h"
#include "effects/zoom.h"
#include "store/pack.h"
#include "timing/tick_clock.h"

namespace zarno {

// The DAC's 768 components. They are the platform's: kept and put back through it.
struct DacState {
    static constexpr std::string_view Name = "dac";
    std::array<uint8_t, 768> Dac{};
    bool operator==(const DacState&) const = default;
};

// A part is kept from, and put back into, its live object; the DAC through the platform.
template <class Part>
void keepPart(Part& kept) {
    kept = Live<Part>;
}
template <class Part>
void restorePart(const Part& kept) {
    Live<Part> = kept;
}
void keepPart(DacState& kept);
void restorePart(const DacState& kept);

template <class... Parts>
struct StateParts : Parts... {
    template <class Part>
    const Part& part() const {
        return *this;
    }
    // Every part as (its name, the part), in the list's order.
    template <class Visit>
    void forEachPart(Visit&& visit) const {
        (visit(Parts::Name, static_cast<const Parts&>(*this)), ...);
    }
    bool operator==(const StateParts&) const = default;

protected:
    void keepParts() { (keepPart(static_cast<Parts&>(*this)), ...); }
    void restoreParts() const { (restorePart(static_cast<const Parts&>(*this)), ...); }
};

// Everything the show reads and writes, so a replay from a kept state draws what the show drew
// from there: the four blocks and the small pictures and tables, the random source, the tick
// clock's counters, the pack's cursors, the present count, the glyphs, every effect's state, the
// animation player, the scene and the DAC. Not in it: the pack itself, which nothing writes once
// it is loaded, and what start-up holds (the extended block's handle, the pack file, the module,
// the sound settings). Its fields are read by their names: state.PresentCount, state.TickCount,
// state.part<ZoomState>().
struct ShowState : StateParts<PictureState, RandomState, TickState, PackState, PresentState, GlyphState, DiscState,
                              LandscapeState, ZoomState, StarburstState, AnimationState, SceneState, DacState> {
    // The running show's state into this value (into the storage its blocks already have).
    void keep() { keepParts(); }
    // This value back into the running show; the blocks keep their addresses.
    void restore() const { restoreParts(); }
    // The memory it holds, its blocks included.
    size_t bytes() const;
};

// Every part back to its first values: the blocks reserved and zero-filled as start-up reserves
// them, the DAC as text mode has it.
void resetShow();

}  // namespace zarno
