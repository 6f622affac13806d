// The screen in the page: one canvas that shows the text screen (640x400) in text mode and the
// 320x200 picture in graphics mode, both at 4:3 by the page's style. The browser paints only
// while the page has the control, so the canvas is brought up to date when the program hands it
// over (every wait of the page clock does): the picture last shown, or the text screen in the
// DAC's colours of that moment, so the fade darkens it as it did on the monitor. On the virtual
// clock, which never hands it over during the show, no frame is converted that nobody can see.
// The picture is drawn by the picture pipeline at the canvas's size on the screen, in device
// pixels, sharp or in the CRT look, as the window draws it: the same pixels at the same size.
// The inspector's panels go to a canvas of their own beside it, at the same moments.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dac.h"
#include "platform/font.h"
#include "platform/platform.h"
#include "platform/viewer_keys.h"
#include "platform/web/page.h"
#include "platform/web/page_clock.h"
#include "platform/web/screen.h"
#include "platform/web/text_screen.h"
#include "platform/web/web_platform.h"
#include "view/picture.h"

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
bool HavePicture = false;
std::vector<uint32_t> Pixels;
view::Look Chosen = view::Look::Sharp;
bool CrtRefusalSaid = false;
view::PicturePipeline Pipeline;

// The inspector's layer: a stage shown in the picture's place, and its panels beside the canvas,
// brought to the page when it next paints.
bool StageShown = false;
std::array<uint8_t, 64000> Stage{};
std::array<uint8_t, 768> StageDac{};
const uint32_t* Panel = nullptr;  // the inspector's, until it gives the next layer
int PanelWidth = 0, PanelHeight = 0;
std::vector<uint8_t> PanelRgba;
bool PanelChanged = false;

const uint8_t* pictureShown() { return StageShown ? Stage.data() : Picture.data(); }
const uint8_t* pictureDac() { return StageShown ? StageDac.data() : PictureDac.data(); }

// The CRT looks need room for their scan lines; without it the picture is sharp, said once.
view::Look shownLook(int height) {
    const view::Look look = view::lookAt(Chosen, height);
    if (look != Chosen && !CrtRefusalSaid) {
        std::fprintf(stderr, "zarno2: the CRT look needs %d lines for the picture, the page gives %d: sharp pixels\n",
                     view::CrtMinLinesPerPictureLine * 200, height);
        CrtRefusalSaid = true;
    }
    return look;
}

// The picture as 0x00RRGGBB, as the pipeline takes it: the one on the canvas (a stage, with the
// inspector's chosen), or the frame itself.
std::vector<uint32_t> pictureRgb(bool asShown = true) {
    const std::array<uint8_t, 768> rgb = dacTo8Bit(asShown ? pictureDac() : PictureDac.data());
    const uint8_t* picture = asShown ? pictureShown() : Picture.data();
    std::vector<uint32_t> out(Picture.size());
    for (size_t i = 0; i < Picture.size(); ++i) {
        const uint8_t* c = &rgb[3 * size_t(picture[i])];
        out[i] = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    }
    return out;
}

void drawPicture() {
    PictureDrawn = true;
    int width = 0, height = 0;
    if (canvasSize(width, height)) {
        Pixels.resize(size_t(width) * size_t(height));
        Pipeline.draw(pictureRgb().data(), shownLook(height), Pixels.data(), width, height, width);
        view::toRgba(Pixels.data(), Pixels.size(), reinterpret_cast<uint8_t*>(Pixels.data()));
        showPicture(reinterpret_cast<const uint8_t*>(Pixels.data()), width, height, false);
        return;
    }
    // No size known yet (the canvas is not laid out): the picture's own pixels.
    const std::array<uint8_t, 768> rgb = dacTo8Bit(pictureDac());
    std::array<uint32_t, 256> colours;
    for (size_t c = 0; c < colours.size(); ++c)
        colours[c] = 0xFF000000u | uint32_t(rgb[3 * c + 2]) << 16 | uint32_t(rgb[3 * c + 1]) << 8 | rgb[3 * c];
    Pixels.resize(Picture.size());
    const uint8_t* picture = pictureShown();
    for (size_t i = 0; i < Picture.size(); ++i) Pixels[i] = colours[picture[i]];
    showPicture(reinterpret_cast<const uint8_t*>(Pixels.data()), 320, 200, false);
}

void drawText() {
    TextChanged = false;
    std::memcpy(TextDac.data(), dac(), TextDac.size());
    Pixels.resize(size_t(TextPixelWidth) * TextPixelHeight);
    Text.render(characterSet8x8(), TextDac.data(), Pixels.data());
    showPicture(reinterpret_cast<const uint8_t*>(Pixels.data()), TextPixelWidth, TextPixelHeight, true);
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

// Deviation: the show took no input; in the page, the viewer's keys and controls reach the
// viewer, and another file to play ends the show. Esc leaves full screen and ends nothing.
void pumpEvents() {
    if (quitAsked()) requestQuit();
    uint32_t value = 0;
    for (int command; (command = takeCommand(value)) >= 0;) pressViewerKey(ViewerKey(command), value);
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

void show(const uint8_t* pixels, const uint8_t* dac768) {
    std::memcpy(Picture.data(), pixels, Picture.size());
    std::memcpy(PictureDac.data(), dac768, PictureDac.size());
    PictureDrawn = false;
    HavePicture = true;
}

void switchPage(WindowSwitch what) {
    if (what == WindowSwitch::FullScreen) {
        switchFullScreen();
        return;
    }
    Chosen = Chosen == view::Look::Sharp ? view::DefaultCrtLook : view::Look::Sharp;
    if (Graphics && HavePicture) PictureDrawn = false;
}

// The picture as the canvas shows it at its size on the screen, drawn by the pipeline again; or,
// for a size asked for, the whole frame at that size in the canvas's look.
bool shownPicture(std::vector<uint8_t>& out, int& width, int& height) {
    if (!Graphics || !HavePicture) return false;
    static view::PicturePipeline shot;
    std::vector<uint32_t> pixels;
    if (width > 0 && height > 0) {
        pixels.resize(size_t(width) * size_t(height));
        shot.drawFrame(pictureRgb(false).data(), Chosen, view::Scale::Fit, view::Aspect::Crt, pixels.data(), width,
                       height);
    } else {
        if (!canvasSize(width, height)) return false;
        pixels.resize(size_t(width) * size_t(height));
        shot.draw(pictureRgb().data(), shownLook(height), pixels.data(), width, height, width);
    }
    out.resize(pixels.size() * 3);
    view::toRgb(pixels.data(), pixels.size(), out.data());
    return true;
}

bool windowOpen() { return Graphics; }

void showLayer(const InspectorLayer* layer, bool) {
    StageShown = layer && layer->stage && layer->dac;
    if (StageShown) {
        std::memcpy(Stage.data(), layer->stage, Stage.size());
        std::memcpy(StageDac.data(), layer->dac, StageDac.size());
    }
    Panel = layer ? layer->panel : nullptr;
    PanelWidth = layer ? layer->panelWidth : 0;
    PanelHeight = layer ? layer->panelHeight : 0;
    PanelChanged = true;
    if (Graphics && HavePicture) PictureDrawn = false;
}

void drawPanel() {
    PanelChanged = false;
    if (!Panel) {
        hidePanel();
        return;
    }
    const size_t pixels = size_t(PanelWidth) * size_t(PanelHeight);
    PanelRgba.resize(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t* to = PanelRgba.data() + 4 * i;
        to[0] = uint8_t(Panel[i] >> 16);
        to[1] = uint8_t(Panel[i] >> 8);
        to[2] = uint8_t(Panel[i]);
        to[3] = 255;
    }
    showPanel(PanelRgba.data(), PanelWidth, PanelHeight);
}

}  // namespace

const VideoService Canvas = {open,       close,   waitRetrace,  show,       pumpEvents,
                             windowOpen, nullptr, shownPicture, switchPage, showLayer};
const VideoService UnpacedCanvas = {open,       close,   noRetraceWait, show,       pumpEvents,
                                    windowOpen, nullptr, shownPicture,  switchPage, showLayer};

void updateCanvas() {
    if (PanelChanged) drawPanel();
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
