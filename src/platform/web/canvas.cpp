// The screen in the page: one canvas that shows the text screen (640x400) in text mode and the
// 320x200 picture in graphics mode, both at 4:3 by the page's style. The browser paints only
// while the page has the control, so the canvas is brought up to date when the program hands it
// over (every wait of the page clock does): the picture last shown, or the text screen in the
// DAC's colours of that moment, so the fade darkens it as it did on the monitor. On the virtual
// clock, which never hands it over during the show, no frame is converted that nobody can see.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dac.h"
#include "platform/font.h"
#include "platform/platform.h"
#include "platform/web/page.h"
#include "platform/web/page_clock.h"
#include "platform/web/screen.h"
#include "platform/web/text_screen.h"
#include "platform/web/web_platform.h"

namespace zarno::platform::web {

namespace {

constexpr double RetraceHz = 70.086;  // the refresh rate of the 320x200 mode

bool Graphics = false;
TextScreen Text;
bool TextChanged = true;
std::array<uint8_t, 768> TextDac{};    // the DAC the text screen was last drawn in
std::array<uint8_t, 64000> Picture{};  // the picture last shown, and its DAC
std::array<uint8_t, 768> PictureDac{};
bool PictureDrawn = true;
std::vector<uint32_t> Pixels;
uint32_t Shown = 0;
uint32_t HoldFrame = 0;

void drawPicture() {
    PictureDrawn = true;
    const std::array<uint8_t, 768> rgb = dacTo8Bit(PictureDac.data());
    std::array<uint32_t, 256> colours;
    for (size_t c = 0; c < colours.size(); ++c)
        colours[c] = 0xFF000000u | uint32_t(rgb[3 * c + 2]) << 16 | uint32_t(rgb[3 * c + 1]) << 8 | rgb[3 * c];
    Pixels.resize(Picture.size());
    for (size_t i = 0; i < Picture.size(); ++i) Pixels[i] = colours[Picture[i]];
    showPicture(reinterpret_cast<const uint8_t*>(Pixels.data()), 320, 200);
}

void drawText() {
    TextChanged = false;
    std::memcpy(TextDac.data(), dac(), TextDac.size());
    Pixels.resize(size_t(TextPixelWidth) * TextPixelHeight);
    Text.render(characterSet8x8(), TextDac.data(), Pixels.data());
    showPicture(reinterpret_cast<const uint8_t*>(Pixels.data()), TextPixelWidth, TextPixelHeight);
}

bool open(std::string&) {
    Graphics = true;
    return true;
}

// Mode 3 clears the text screen; it is drawn in the text DAC when the page next paints.
void close() {
    Graphics = false;
    PictureDrawn = true;
    Text.clear();
    TextChanged = true;
}

// Deviation: the show took no input; in the page, Esc (or another file to play) ends it.
void pumpEvents() {
    if (quitAsked()) requestQuit();
}

// Retraces come at a steady 70.086 Hz on the page's time; the ticks due meanwhile are served
// here too, so that a wait made of retraces (the fade) sees the clock move as it did.
void waitRetrace() {
    const double period = 1000.0 / RetraceHz;
    const double next = (static_cast<int64_t>(nowMs() / period) + 1) * period;
    for (;;) {
        serveDeadlines();
        const double left = next - nowMs();
        if (left <= 0) break;
        const double tick = untilNextDeadline();
        sleepMs(tick > 0 && tick < left ? tick : left);
    }
    pumpEvents();
}

void noRetraceWait() { pumpEvents(); }

// Deviation: for tests and stills, the page's address may ask the show to stop on a frame; it is
// kept on the screen until the viewer ends the show.
void holdIfAsked() {
    if (HoldFrame == 0 || Shown != HoldFrame) return;
    updateCanvas();
    logLine("held " + std::to_string(HoldFrame));
    while (!quitAsked()) sleepMs(100);
    requestQuit();
}

void show(const uint8_t* pixels, const uint8_t* dac768) {
    std::memcpy(Picture.data(), pixels, Picture.size());
    std::memcpy(PictureDac.data(), dac768, PictureDac.size());
    PictureDrawn = false;
    ++Shown;
    holdIfAsked();
}

bool windowOpen() { return Graphics; }

}  // namespace

const VideoService Canvas = {open, close, waitRetrace, show, pumpEvents, windowOpen, nullptr, nullptr, nullptr};
const VideoService UnpacedCanvas = {open,       close,   noRetraceWait, show,   pumpEvents,
                                    windowOpen, nullptr, nullptr,       nullptr};

void holdAtFrame(uint32_t frame) { HoldFrame = frame; }

void updateCanvas() {
    if (Graphics && !PictureDrawn)
        drawPicture();
    else if (!Graphics && (TextChanged || std::memcmp(TextDac.data(), dac(), TextDac.size()) != 0))
        drawText();
}

void writeText(std::string_view cp437) {
    Text.write(cp437);
    TextChanged = true;
}

int clickedChoice(int column, int row) {
    if (Graphics || row != Text.cursorRow() - 1) return -1;
    return choiceAt(Text.row(row), column);
}

}  // namespace zarno::platform::web
