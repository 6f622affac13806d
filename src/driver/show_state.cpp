#include "driver/show_state.h"

#include <array>
#include <cstring>
#include <vector>

#include "core/buffers.h"
#include "core/random.h"
#include "display/present.h"
#include "driver/acts.h"
#include "driver/animation_player.h"
#include "effects/discs.h"
#include "effects/landscape.h"
#include "effects/zoom.h"
#include "platform/dac.h"
#include "store/pack.h"
#include "timing/tick_clock.h"

namespace zarno {

namespace {

// Copies of variables, each with where it lives.
class Keeper {
public:
    void clear() { places_.clear(); }
    template <class T>
    void keep(T& variable) {
        keepBytes(&variable, sizeof variable);
    }
    void keepBytes(void* at, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(at);
        places_.push_back({at, std::vector<uint8_t>(bytes, bytes + size)});
    }
    bool restore() const {
        for (const Place& p : places_) std::memcpy(p.at, p.copy.data(), p.copy.size());
        return !places_.empty();
    }

private:
    struct Place {
        void* at;
        std::vector<uint8_t> copy;
    };
    std::vector<Place> places_;
};

Keeper Kept;
std::array<uint8_t, 768> KeptDac{};
uint16_t KeptTickCount = 0;

}  // namespace

void keepShowStart() {
    Kept.clear();
    for (uint8_t* block : {FrameBuffer, PictureBuffer, HeightMap, ShadeMap}) Kept.keepBytes(block, BlockSize);
    Kept.keep(HalfFrame);
    Kept.keep(HeldFrame);
    Kept.keep(RowOffsets);
    Kept.keep(WindowOffset);
    Kept.keep(RandSeed);
    Kept.keep(RandomDraws);
    Kept.keep(DiscAngle);
    Kept.keep(DepthScale);
    Kept.keep(RowBase);
    Kept.keep(ColumnStep);
    Kept.keep(ColumnTop);
    Kept.keep(ColumnColour);
    Kept.keep(TravelRow);
    Kept.keep(ZoomFactor);
    Kept.keep(DeltaFrameCount);
    Kept.keep(FrameIndex);
    Kept.keep(StarburstBrightness);
    Kept.keep(PackBase);
    Kept.keep(PackCursor);
    Kept.keep(PictureLength);
    Kept.keep(FrameHold);
    Kept.keep(FrameStartTick);
    Kept.keep(PresentCount);
    KeptTickCount = TickCount.load();
    platform::readDac(KeptDac.data());
}

bool returnToShowStart() {
    if (!Kept.restore()) return false;
    TickCount.store(KeptTickCount);
    platform::writeDac(0, KeptDac.data(), 256);
    return true;
}

}  // namespace zarno
