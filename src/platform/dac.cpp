/*
 * Keeps one palette of 768 components that writeDac changes and the readers copy or point into. It
 * already holds the text colours when main starts, and the conversions work on whatever palette
 * they are handed, not necessarily this one.
 */
#include "platform/dac.h"

#include <cstring>

namespace zarno::platform {

namespace {

uint8_t Dac[768];
DacWriteObserver DacObserver = nullptr;

struct TextDacAtStart {
    TextDacAtStart() { loadTextDac(); }
} textDacAtStart;

}  // namespace

// The sixteen text colours at their DAC places, components 0, 21, 42 and 63.
void loadTextDac() {
    std::memset(Dac, 0, sizeof Dac);
    static const uint8_t places[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    for (int c = 0; c < 16; ++c) {
        // Bit 3 adds 21 to each component: colour 12 is red with it, so 63, 21, 21 at entry 60.
        const int hi = (c & 8) ? 21 : 0;
        uint8_t* e = Dac + places[c] * 3;
        e[0] = static_cast<uint8_t>(((c & 4) ? 42 : 0) + hi);
        e[1] = static_cast<uint8_t>(((c & 2) ? 42 : 0) + hi);
        e[2] = static_cast<uint8_t>(((c & 1) ? 42 : 0) + hi);
    }
    Dac[20 * 3 + 1] = 21;  // brown rather than dark yellow
}

void setDacWriteObserver(DacWriteObserver observer) { DacObserver = observer; }

void writeDac(int first, const uint8_t* rgb, int count) {
    // Components past the table's end are dropped: first 255 with count 2 stores one entry. The
    // mask keeps 6 bits, so 64 becomes 0.
    for (int i = 0; i < count * 3 && first * 3 + i < 768; ++i) Dac[first * 3 + i] = rgb[i] & 63;
    if (DacObserver) DacObserver(Dac, first, count);
}

void readDac(uint8_t* rgb768) { std::memcpy(rgb768, Dac, sizeof Dac); }

const uint8_t* dac() { return Dac; }

std::array<uint8_t, 768> dacTo8Bit(const uint8_t* dac768) {
    std::array<uint8_t, 768> scaled{};
    for (size_t i = 0; i < scaled.size(); ++i) scaled[i] = dacComponentTo8Bit(dac768[i]);
    return scaled;
}

void indexedToRgb(const uint8_t* indices, size_t count, const uint8_t* dac768, uint8_t* rgb) {
    const std::array<uint8_t, 768> colours = dacTo8Bit(dac768);
    for (size_t i = 0; i < count; ++i) std::memcpy(rgb + 3 * i, colours.data() + 3 * indices[i], 3);
}

}  // namespace zarno::platform
