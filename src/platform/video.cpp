// The screen's shared half: the mode flag, the text colours on the way back, and the calls into
// the screen that the entry point chose.
#include "platform/video.h"

#include "platform/dac.h"
#include "platform/timer.h"

namespace zarno::platform {

namespace {
const VideoService* Video = nullptr;
bool Graphics = false;
bool EverOpened = false;
int64_t HandedOver = 0;
}  // namespace

// Only the address is kept, so the service must outlive its use. The calls below read Video
// without a null test, so this has to come first.
void useVideo(const VideoService& video) { Video = &video; }

bool setGraphicsMode(std::string& reason) {
    Graphics = true;
    const bool opened = Video->open(reason);
    // Once true it stays true, even when a later open fails.
    EverOpened = EverOpened || opened;
    return opened;
}

bool graphicsModeEverSet() { return EverOpened; }

void setTextMode() {
    Graphics = false;
    Video->close();
    loadTextDac();
}

void waitRetrace() { Video->waitRetrace(); }

void copyToScreen(const uint8_t* pixels) {
    // -1 means that no moment has been noted yet. If show notes 1,400 and returns at 1,900, 1,400
    // stays; without a note, 1,900 is taken. In text mode nothing is shown, but the moment is
    // still set.
    HandedOver = -1;
    if (Graphics) Video->show(pixels, dac());
    if (HandedOver < 0) HandedOver = elapsedMicros();
}

int64_t handedOverMicros() { return HandedOver; }
void noteHandedOver() { HandedOver = elapsedMicros(); }

void pumpEvents() { Video->pumpEvents(); }
bool windowOpen() { return Video->windowOpen(); }

void setWindowTitle(const std::string& title) {
    if (Video->setTitle) Video->setTitle(title);
}

bool shownPicture(std::vector<uint8_t>& rgb, int& width, int& height) {
    // The null test comes first, so a screen without this entry gives false and leaves the
    // arguments untouched.
    return Video->shownPicture && Video->shownPicture(rgb, width, height);
}

void switchWindow(WindowSwitch what) {
    if (Video->switchWindow) Video->switchWindow(what);
}

void showInspectorLayer(const InspectorLayer* layer, bool now) {
    if (Video->showLayer) Video->showLayer(layer, now);
}

}  // namespace zarno::platform
