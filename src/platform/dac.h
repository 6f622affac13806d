// The DAC: 256 colours of three 6-bit components, as the VGA holds them, and the one way they
// become 8-bit colours for anything shown or written outside.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace zarno::platform {

// count DAC entries from index first, three 6-bit components each.
void writeDac(int first, const uint8_t* rgb, int count);
void readDac(uint8_t* rgb768);
const uint8_t* dac();  // the 768 current DAC components

// The text screen's colours as the video BIOS leaves them.
void loadTextDac();

// Sees every DAC block write, with the entries it wrote (tests of the fade, the inspector).
using DacWriteObserver = void (*)(const uint8_t* dac768, int first, int count);
void setDacWriteObserver(DacWriteObserver observer);

// A 6-bit component as 8 bits: the top bits repeat into the bottom, so 63 becomes 255.
constexpr uint8_t dacComponentTo8Bit(uint8_t six) {
    const uint8_t v = six & 63;
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// The 768 components as 8-bit ones.
std::array<uint8_t, 768> dacTo8Bit(const uint8_t* dac768);

// count palette indices as three bytes (red, green, blue) each, through the 6-bit palette.
void indexedToRgb(const uint8_t* indices, size_t count, const uint8_t* dac768, uint8_t* rgb);

}  // namespace zarno::platform
