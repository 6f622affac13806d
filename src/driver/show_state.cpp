/*
 * Reads and writes the DAC's part of the state through the platform, adds up a state's memory and
 * resets the running show.
 */
#include "driver/show_state.h"

#include "platform/dac.h"

namespace zarno {

void keepPart(DacState& kept) { platform::readDac(kept.Dac.data()); }
void restorePart(const DacState& kept) { platform::writeDac(0, kept.Dac.data(), 256); }

size_t ShowState::bytes() const {
    size_t total = sizeof *this;
    for (const Block* block : {&this->FrameBuffer, &this->PictureBuffer, &this->HeightMap, &this->ShadeMap})
        if (block->reserved()) total += BlockSize;
    return total;
}

void resetShow() {
    // This also writes a zeroed DAC, so the text colours must be loaded after it.
    ShowState{}.restore();
    platform::loadTextDac();
    reserveBlocks();
}

}  // namespace zarno
