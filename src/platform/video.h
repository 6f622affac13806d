// The VGA stand-in: mode switches, the retrace and the 64,000-byte picture. The DAC is in dac.h.
#pragma once
#include <cstdint>
#include <string>

namespace zarno::platform {

// Mode 13h: 320x200, 256 colours. False with the reason when the screen cannot be opened.
bool setGraphicsMode(std::string& reason);
void setTextMode();  // mode 3: closes or clears the picture

void waitRetrace();  // returns at the start of the next vertical retrace
void copyToScreen(const uint8_t* pixels64000);

void pumpEvents();  // window events: close, Esc, Alt+Enter
bool windowOpen();

// A screen implementation: what the calls above do beyond the mode flag and the DAC.
struct VideoService {
    bool (*open)(std::string& reason);  // entering graphics mode; an open screen stays open
    void (*close)();
    void (*waitRetrace)();
    void (*show)(const uint8_t* pixels64000, const uint8_t* dac768);
    void (*pumpEvents)();
    bool (*windowOpen)();
};

// The screen from now on. The one before is left as it is (setTextMode closes a screen).
void useVideo(const VideoService& video);

}  // namespace zarno::platform
