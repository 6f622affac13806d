// Mode 13h and the one built-in palette.
#pragma once
#include <cstdint>
#include <string>

namespace zarno {

extern const uint8_t PaletteStart;  // first DAC index to load: 0
extern const uint8_t Palette[768];  // 256 entries of three 6-bit components

// False with the reason when the screen could not be opened (the palette is loaded anyway).
bool enterGraphics(std::string& reason);
// Returns the number of DAC writes it made (one per retrace).
int fadeToBlack();
void enterTextMode();

}  // namespace zarno
