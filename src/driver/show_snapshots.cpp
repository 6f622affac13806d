#include "driver/show_snapshots.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace zarno {

namespace {

std::array<Block*, 4> liveBlocks() {
    PictureState& live = Live<PictureState>;
    return {&live.FrameBuffer, &live.PictureBuffer, &live.HeightMap, &live.ShadeMap};
}

// The live blocks taken out of the running show while the rest of its state is kept or put
// back, so that only the small parts are copied; back in place, at their own addresses, after.
class BlocksAside {
public:
    BlocksAside() {
        const auto live = liveBlocks();
        for (size_t i = 0; i < live.size(); ++i) aside_[i] = std::move(*live[i]);
    }
    ~BlocksAside() {
        const auto live = liveBlocks();
        for (size_t i = 0; i < live.size(); ++i) *live[i] = std::move(aside_[i]);
    }
    uint8_t* address(size_t i) const { return aside_[i].address(); }

private:
    std::array<Block, 4> aside_;
};

}  // namespace

// A block the same as the one the snapshot before or after holds is shared with it: comparing
// with those two alone keeps a snapshot quick to take.
std::shared_ptr<const ShowSnapshots::BlockBytes> ShowSnapshots::share(size_t slot, const uint8_t* bytes,
                                                                      size_t at) const {
    if (!bytes) return nullptr;
    for (size_t n : {at, at - 1})
        if (n < snapshots_.size() && snapshots_[n].blocks[slot] &&
            std::memcmp(snapshots_[n].blocks[slot]->data(), bytes, BlockSize) == 0)
            return snapshots_[n].blocks[slot];
    auto copy = std::make_shared<BlockBytes>();
    std::memcpy(copy->data(), bytes, BlockSize);
    return copy;
}

void ShowSnapshots::keep(uint8_t scene, uint32_t frames) {
    if (std::any_of(snapshots_.begin(), snapshots_.end(), [&](const Snapshot& s) { return s.at.scene == scene; }))
        return;
    const auto later =
        std::find_if(snapshots_.begin(), snapshots_.end(), [&](const Snapshot& s) { return s.at.frames > frames; });
    const size_t at = size_t(later - snapshots_.begin());
    Snapshot snapshot;
    snapshot.at = {scene, frames};
    {
        const BlocksAside aside;
        for (size_t i = 0; i < BlockCount; ++i) snapshot.blocks[i] = share(i, aside.address(i), at);
        snapshot.state.keep();
    }
    snapshots_.insert(snapshots_.begin() + std::ptrdiff_t(at), std::move(snapshot));
}

std::optional<ShowSnapshots::Kept> ShowSnapshots::latestAtOrBefore(uint32_t frames) const {
    std::optional<Kept> latest;
    for (const Snapshot& s : snapshots_)
        if (s.at.frames <= frames) latest = s.at;
    return latest;
}

void ShowSnapshots::restore(uint8_t scene) const {
    const auto s = std::find_if(snapshots_.begin(), snapshots_.end(),
                                [&](const Snapshot& kept) { return kept.at.scene == scene; });
    if (s == snapshots_.end()) return;
    const BlocksAside aside;
    s->state.restore();
    for (size_t i = 0; i < BlockCount; ++i)
        if (s->blocks[i] && aside.address(i)) std::memcpy(aside.address(i), s->blocks[i]->data(), BlockSize);
}

void ShowSnapshots::clear() { snapshots_.clear(); }

size_t ShowSnapshots::bytes() const {
    std::set<const BlockBytes*> distinct;
    for (const Snapshot& s : snapshots_)
        for (const auto& block : s.blocks)
            if (block) distinct.insert(block.get());
    return snapshots_.size() * sizeof(Snapshot) + distinct.size() * BlockSize;
}

}  // namespace zarno
