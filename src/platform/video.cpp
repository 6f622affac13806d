// The screen's shared half: the mode flag, the text colours on the way back, and the calls into
// the screen that the entry point chose.
#include "platform/video.h"

#include "platform/dac.h"

namespace zarno::platform {

namespace {
const VideoService* Video = nullptr;
bool Graphics = false;
}  // namespace

void useVideo(const VideoService& video) { Video = &video; }

bool setGraphicsMode(std::string& reason) {
    Graphics = true;
    return Video->open(reason);
}

void setTextMode() {
    Graphics = false;
    Video->close();
    loadTextDac();
}

void waitRetrace() { Video->waitRetrace(); }

void copyToScreen(const uint8_t* pixels) {
    if (Graphics) Video->show(pixels, dac());
}

void pumpEvents() { Video->pumpEvents(); }
bool windowOpen() { return Video->windowOpen(); }

}  // namespace zarno::platform
