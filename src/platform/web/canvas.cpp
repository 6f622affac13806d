// The screen in the page: one canvas that shows the text screen (640x400) in text mode and the
// 320x200 picture in graphics mode, both at 4:3 by the page's style. The text is drawn in the
// DAC's colours at every retrace, so the fade darkens it as it did on the monitor.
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
std::array<uint8_t, 768> TextDac{};  // the DAC the text screen was last drawn in
std::vector<uint8_t> Rgb;
std::vector<uint32_t> Pixels;
uint32_t Shown = 0;
uint32_t HoldFrame = 0;

void drawText() {
    TextChanged = false;
    std::memcpy(TextDac.data(), dac(), TextDac.size());
    Pixels.resize(size_t(TextPixelWidth) * TextPixelHeight);
    Text.render(characterSet8x8(), TextDac.data(), Pixels.data());
    showPicture(reinterpret_cast<const uint8_t*>(Pixels.data()), TextPixelWidth, TextPixelHeight);
}

void drawTextIfChanged() {
    if (!Graphics && (TextChanged || std::memcmp(TextDac.data(), dac(), TextDac.size()) != 0)) drawText();
}

bool open(std::string&) {
    Graphics = true;
    return true;
}

// Mode 3 clears the text screen; it is drawn at the next write or retrace, in the text DAC.
void close() {
    Graphics = false;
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
    drawTextIfChanged();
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

void noRetraceWait() {
    drawTextIfChanged();
    pumpEvents();
}

// Deviation: for tests and stills, the page's address may ask the show to stop on a frame; it is
// kept on the screen until the viewer ends the show.
void holdIfAsked() {
    if (HoldFrame == 0 || Shown != HoldFrame) return;
    logLine("held " + std::to_string(HoldFrame));
    while (!quitAsked()) sleepMs(100);
    requestQuit();
}

void show(const uint8_t* pixels, const uint8_t* dac768) {
    Rgb.resize(64000 * 3);
    Pixels.resize(64000);
    indexedToRgb(pixels, 64000, dac768, Rgb.data());
    for (size_t i = 0; i < 64000; ++i)
        Pixels[i] = 0xFF000000u | uint32_t(Rgb[3 * i + 2]) << 16 | uint32_t(Rgb[3 * i + 1]) << 8 | Rgb[3 * i];
    showPicture(reinterpret_cast<const uint8_t*>(Pixels.data()), 320, 200);
    ++Shown;
    holdIfAsked();
}

bool windowOpen() { return Graphics; }

}  // namespace

const VideoService Canvas = {open, close, waitRetrace, show, pumpEvents, windowOpen, nullptr, nullptr, nullptr};
const VideoService UnpacedCanvas = {open,       close,   noRetraceWait, show,   pumpEvents,
                                    windowOpen, nullptr, nullptr,       nullptr};

void holdAtFrame(uint32_t frame) { HoldFrame = frame; }

void writeText(std::string_view cp437) {
    Text.write(cp437);
    TextChanged = true;
    drawTextIfChanged();
}

int clickedChoice(int column, int row) {
    if (Graphics || row != Text.cursorRow() - 1) return -1;
    return choiceAt(Text.row(row), column);
}

}  // namespace zarno::platform::web
