// Screenshots: the frame on screen as the exact indexed picture, or as the window shows it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zarno::exports {

// Deviation: the PC kept no pictures; on a desktop F12 saves the frame and Shift+F12 the picture
// as the window shows it.
//
// Where the shots go ("" is the current directory). The directory is made, when missing, as a
// shot is written, so a run that takes none leaves none.
void openShutter(const std::string& directory);

// "zarno2-00561.png", and "zarno2-00561-shown.png" for the picture as shown.
std::string shotName(uint32_t frame, bool asShown);

// Both copy what they are given and return at once: a thread of the shutter's own writes each
// file whole, into a temporary file that is renamed when it is complete, and names it on stderr;
// a shot that cannot be written is one line there, and the show goes on.
void takeShot(uint32_t frame, const uint8_t* pixels64000, const uint8_t* dac768);
void takeShownShot(uint32_t frame, std::vector<uint8_t> rgb, int width, int height);

// Waits for the shots still being written; false with the first that failed.
bool closeShutter(std::string& error);

}  // namespace zarno::exports
