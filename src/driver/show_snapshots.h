// The show's state kept at the start of its scenes, so that a replay begins at the nearest
// scene start before the frame it wants instead of at the show's start. The four blocks are
// kept apart from the rest, a block the same as a neighbouring snapshot's shared with it: the
// maps the landscape reads and most pictures stay the same from one scene to the next.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "driver/show_state.h"

namespace zarno {

class ShowSnapshots {
public:
    struct Kept {
        uint8_t scene = 0;    // the scene it begins (SceneNumber)
        uint32_t frames = 0;  // the frames presented before it
    };

    // The running show's state as it stands at the start of scene `scene`, after `frames` frames;
    // nothing when that scene's start is kept already.
    void keep(uint8_t scene, uint32_t frames);
    // The last scene start kept at or before `frames` frames presented, if any.
    std::optional<Kept> latestAtOrBefore(uint32_t frames) const;
    // That scene start's state back into the running show; the blocks keep their addresses.
    void restore(uint8_t scene) const;
    void clear();
    // The memory the snapshots hold, their blocks included.
    size_t bytes() const;

private:
    using BlockBytes = std::array<uint8_t, BlockSize>;
    static constexpr size_t BlockCount = 4;
    struct Snapshot {
        Kept at;
        ShowState state;  // without its blocks, which are kept below
        std::array<std::shared_ptr<const BlockBytes>, BlockCount> blocks;
    };
    std::shared_ptr<const BlockBytes> share(size_t slot, const uint8_t* bytes, size_t at) const;
    std::vector<Snapshot> snapshots_;  // in the order of their frames
};

}  // namespace zarno
