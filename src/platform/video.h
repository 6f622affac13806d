// The VGA stand-in: mode switches, the DAC, the retrace and the 64,000-byte picture.
#pragma once
#include <cstdint>
#include <string>

namespace zarno::platform {

void setGraphicsMode();  // mode 13h: 320x200, 256 colours
void setTextMode();      // mode 3: closes or clears the picture

// count DAC entries from index first, three 6-bit components each.
void writeDac(int first, const uint8_t* rgb, int count);
void readDac(uint8_t* rgb768);
const uint8_t* dac();  // the 768 current DAC components

void waitRetrace();  // returns at the start of the next vertical retrace
void copyToScreen(const uint8_t* pixels64000);

}  // namespace zarno::platform

namespace zarno::platform {
void pumpEvents();   // window events: close, Esc, Alt+Enter
bool windowOpen();
}  // namespace zarno::platform

namespace zarno::platform {
// False with the reason when no window can be opened here (no display).
bool displayAvailable(std::string& reason);
}  // namespace zarno::platform

namespace zarno::platform {
// Sees every DAC block write (tests of the fade).
void setDacWriteObserver(void (*observer)(const uint8_t* dac768));
}  // namespace zarno::platform
