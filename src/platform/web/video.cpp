// The screen in the page: one canvas that shows the text screen (640x400) in text mode and the
// 320x200 picture in graphics mode, both at 4:3. The DAC model is the desktop's, so the palette
// and its fades behave alike; in text mode the fade darkens the text as it did on the monitor.
#include "platform/video.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/font.h"
#include "platform/platform.h"
#include "platform/web/clock.h"
#include "platform/web/page.h"
#include "platform/web/text_screen.h"
#include "platform/web/web_video.h"

namespace zarno::platform {

namespace {

constexpr double RetraceHz = 70.086;  // the refresh rate of the 320x200 mode

uint8_t Dac[768];
bool Graphics = false;
uint32_t Presents = 0;
web::TextScreen Text;
std::vector<uint32_t> Pixels;

void loadTextDac() {
    std::memset(Dac, 0, sizeof Dac);
    static const uint8_t places[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    for (int c = 0; c < 16; ++c) {
        const int hi = (c & 8) ? 21 : 0;
        uint8_t* e = Dac + places[c] * 3;
        e[0] = static_cast<uint8_t>(((c & 4) ? 42 : 0) + hi);
        e[1] = static_cast<uint8_t>(((c & 2) ? 42 : 0) + hi);
        e[2] = static_cast<uint8_t>(((c & 1) ? 42 : 0) + hi);
    }
    Dac[20 * 3 + 1] = 21;  // brown rather than dark yellow
}

struct TextDacAtStart {
    TextDacAtStart() { loadTextDac(); }
} textDacAtStart;

void showText() {
    Pixels.resize(size_t(web::TextPixelWidth) * web::TextPixelHeight);
    Text.render(characterSet8x8(), Dac, Pixels.data());
    web::showPicture(reinterpret_cast<const uint8_t*>(Pixels.data()), web::TextPixelWidth, web::TextPixelHeight);
}

// Stops on the frame the page asked for and keeps it on the screen until the viewer ends the show.
void holdIfAsked() {
    const uint32_t hold = web::setup().holdFrame;
    if (hold == 0 || Presents != hold) return;
    web::logLine("held " + std::to_string(hold));
    while (!web::quitAsked()) web::sleepMs(100);
    requestQuit();
}

}  // namespace

void setGraphicsMode() { Graphics = true; }

void setTextMode() {
    Graphics = false;
    loadTextDac();
    Text.clear();
    showText();
}

namespace {
void (*DacObserver)(const uint8_t*) = nullptr;
}

void setDacWriteObserver(void (*observer)(const uint8_t* dac768)) { DacObserver = observer; }

void writeDac(int first, const uint8_t* rgb, int count) {
    for (int i = 0; i < count * 3 && first * 3 + i < 768; ++i) Dac[first * 3 + i] = rgb[i] & 63;
    if (DacObserver) DacObserver(Dac);
    if (!Graphics) showText();
}

void readDac(uint8_t* rgb768) { std::memcpy(rgb768, Dac, sizeof Dac); }

const uint8_t* dac() { return Dac; }

void waitRetrace() {
    if (web::setup().virtualClock) return;
    // Retraces come at a steady 70.086 Hz on the show's clock; the ticks due meanwhile run
    // here too, so a wait made of retraces (the fade) sees the clock move as it did.
    const double period = 1000.0 / RetraceHz;
    const double next = (static_cast<int64_t>(web::nowMs() / period) + 1) * period;
    for (;;) {
        web::serviceDeadlines();
        const double left = next - web::nowMs();
        if (left <= 0) break;
        const double tick = web::untilNextDeadline();
        web::sleepMs(tick > 0 && tick < left ? tick : left);
    }
    if (web::quitAsked()) requestQuit();
}

void copyToScreen(const uint8_t* pixels) {
    ++Presents;
    if (!Graphics) return;
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        const uint8_t* e = Dac + i * 3;
        const auto scale = [](uint8_t v) { return uint32_t((v << 2) | (v >> 4)); };
        colours[i] = 0xFF000000u | scale(e[2]) << 16 | scale(e[1]) << 8 | scale(e[0]);
    }
    Pixels.resize(64000);
    for (int i = 0; i < 64000; ++i) Pixels[size_t(i)] = colours[pixels[i]];
    web::showPicture(reinterpret_cast<const uint8_t*>(Pixels.data()), 320, 200);
    holdIfAsked();
}

void pumpEvents() {
    if (web::quitAsked()) requestQuit();
}

bool windowOpen() { return Graphics; }

bool displayAvailable(std::string&) { return true; }

}  // namespace zarno::platform

namespace zarno::platform::web {

void writeText(std::string_view cp437) {
    Text.write(cp437);
    if (!Graphics) showText();
}

int clickedChoice(int column, int row) {
    if (Graphics || row != Text.cursorRow() - 1) return -1;
    return choiceAt(Text.row(row), column);
}

}  // namespace zarno::platform::web
