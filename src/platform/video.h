// The VGA stand-in: mode switches, the retrace and the 64,000-byte picture. The DAC is in dac.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zarno::platform {

// Mode 13h: 320x200, 256 colours. False with the reason when the screen cannot be opened.
bool setGraphicsMode(std::string& reason);
bool graphicsModeEverSet();  // whether a screen was ever opened in this process
void setTextMode();          // mode 3: closes or clears the picture

void waitRetrace();  // returns at the start of the next vertical retrace
void copyToScreen(const uint8_t* pixels64000);

// When copyToScreen handed its picture to the screen, in microseconds on the timer's clock. A
// screen that waits inside show for the picture's moment calls noteHandedOver at that moment;
// otherwise the moment show returned counts.
int64_t handedOverMicros();
void noteHandedOver();

void pumpEvents();  // window events: close, Esc, Alt+Enter, the viewer's keys
bool windowOpen();

// For the viewer: the window's title tells its state, and the picture as shown can be saved.
void setWindowTitle(const std::string& title);
// The picture as the window shows it now, at its size and in its look, three bytes (red,
// green, blue) a pixel; false when no window shows one. A width and height given ask for the
// whole frame at that size in the window's look instead, the picture fitted in it.
bool shownPicture(std::vector<uint8_t>& rgb, int& width, int& height);

// The window's own switches, made when the viewer takes their keys.
enum class WindowSwitch { CrtLook, FullScreen };
void switchWindow(WindowSwitch what);

// The inspector's layer: a stage of the frame shown in the frame's place, and its panels beside
// the picture. What the pointers point at stays as it is until the next layer is given.
struct InspectorLayer {
    const uint8_t* stage = nullptr;   // 64,000 indices shown instead of the frame, or nullptr
    const uint8_t* dac = nullptr;     // the stage's 768 DAC components
    const uint32_t* panel = nullptr;  // panelWidth x panelHeight pixels, 0x00RRGGBB
    int panelWidth = 0, panelHeight = 0;
    int probeX = -1, probeY = -1;  // the picture pixel the probe reads, marked on the picture
};
// The layer from now on, or none (nullptr): shown with the next frame, or at once when now (a
// paused show). A screen that cannot show it leaves it.
void showInspectorLayer(const InspectorLayer* layer, bool now);

// A screen implementation: what the calls above do beyond the mode flag and the DAC. The last
// four may be left out (nullptr) by a screen without a window.
struct VideoService {
    bool (*open)(std::string& reason);  // entering graphics mode; an open screen stays open
    void (*close)();
    void (*waitRetrace)();
    void (*show)(const uint8_t* pixels64000, const uint8_t* dac768);
    void (*pumpEvents)();
    bool (*windowOpen)();
    void (*setTitle)(const std::string& title);
    bool (*shownPicture)(std::vector<uint8_t>& rgb, int& width, int& height);
    void (*switchWindow)(WindowSwitch what);
    void (*showLayer)(const InspectorLayer* layer, bool now);
};

// The screen from now on. The one before is left as it is (setTextMode closes a screen).
void useVideo(const VideoService& video);

}  // namespace zarno::platform
