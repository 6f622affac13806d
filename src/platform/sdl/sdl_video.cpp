// The screen on the desktop: an SDL window that shows the picture at the chosen size, shape and
// look, each frame at the moment the pacing chooses.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/dac.h"
#include "platform/key_map.h"
#include "platform/platform.h"
#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/window_icon.h"
#include "platform/timer.h"
#include "platform/viewer_keys.h"
#include "view/pacing.h"
#include "view/picture.h"
#include "view/viewport.h"

namespace zarno::platform {

namespace {

using namespace view;
using Steady = std::chrono::steady_clock;

constexpr int64_t Millisecond = 1000000;
constexpr int64_t HandOverMargin = 2 * Millisecond;  // a vsynced present is handed over this early
constexpr int64_t SpinWindow = 2 * Millisecond;      // the precise timer sleeps no closer than this
constexpr int64_t LongestWait = 100 * Millisecond;   // a frame never waits longer for its moment
constexpr int64_t AssumedRefresh = 16666667;         // 60 Hz when the display does not say

WindowSettings Settings;
SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
SDL_Texture* Texture = nullptr;  // the picture at its rectangle's size, drawn by the pipeline
int TextureWidth = 0, TextureHeight = 0;
view::PicturePipeline Pipeline;
bool Fullscreen = false;
Look Chosen = Look::Sharp;        // the look the window shows when it has room for it
Look CrtChoice = DefaultCrtLook;  // the CRT look that C switches to
bool CrtRefusalSaid = false;
bool CrtRefused = false;  // the window is too small for the chosen look
std::string Title = "zarno2";
bool HaveFrame = false;
std::array<uint32_t, 320 * 200> Picture{};  // the last frame, 0x00RRGGBB

// The inspector's layer: the stage shown in the frame's place, in colours, and the panels at the
// window's right, which the window grew by when they came.
InspectorLayer Layer;
bool HaveLayer = false;
std::array<uint32_t, 320 * 200> StageShown{};
SDL_Texture* Panel = nullptr;
int PanelTextureWidth = 0, PanelTextureHeight = 0;
bool PanelChanged = false;
int Grown = 0;                    // window pixels
uint32_t ProbeTold = UINT32_MAX;  // the picture pixel last told to the viewer

// The pacing's state: the frame's moment on the steady clock, and what is known of the host.
int64_t Due = 0;
HostRefresh Host;
int64_t PreviousRefresh = INT64_MIN;

int64_t steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now().time_since_epoch()).count();
}

// The last stretch is spun without giving the processor away: on a busy machine a yield can
// cost a whole time slice.
struct SteadyClock {
    int64_t now() const { return steadyNow(); }
    void sleepFor(int64_t ns) const { std::this_thread::sleep_for(std::chrono::nanoseconds(ns)); }
    void relax() const {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
};

void destroyTexture() {
    if (Texture) SDL_DestroyTexture(Texture);
    Texture = nullptr;
    TextureWidth = TextureHeight = 0;
}

void destroyPanel() {
    if (Panel) SDL_DestroyTexture(Panel);
    Panel = nullptr;
    PanelTextureWidth = PanelTextureHeight = 0;
}

void closeWindow() {
    if (!Window && !Renderer) return;
    destroyTexture();
    destroyPanel();
    HaveLayer = false;
    Grown = 0;
    if (Renderer) SDL_DestroyRenderer(Renderer);
    if (Window) SDL_DestroyWindow(Window);
    Renderer = nullptr;
    Window = nullptr;
    HaveFrame = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool failOpen(std::string& reason, const char* what) {
    reason = std::string(what) + ": " + SDL_GetError();
    closeWindow();
    return false;
}

int64_t displayRefreshPeriod() {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(Window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return 1000000000 / mode.refresh_rate;
    return AssumedRefresh;
}

// The desktop ties a window to its desktop entry by the window's class (X11) or app id
// (Wayland), which SDL takes from the environment; a class the user gives stays.
void nameWindowClass() {
    setenv("SDL_VIDEO_X11_WMCLASS", ZARNO_APP_ID, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", ZARNO_APP_ID, 0);
}

void setWindowIcon() {
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(WindowIconRgb), WindowIconSide, WindowIconSide, 24,
                                           3 * WindowIconSide, SDL_PIXELFORMAT_RGB24);
    if (!icon) return;  // a window without its icon is still the show's
    SDL_SetWindowIcon(Window, icon);
    SDL_FreeSurface(icon);
}

// Full screen is asked of the window manager. Without one (a bare X server, a kiosk) the window
// keeps its size while SDL draws for the whole screen, and the picture is cropped: on X11 the
// window first takes the display's bounds itself, and its own size and place again after.
SDL_Rect Windowed{};

void setFullScreen(bool on) {
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool x11 = driver && std::string(driver) == "x11";
    if (!on) {
        SDL_SetWindowFullscreen(Window, 0);
        if (x11 && Windowed.w > 0) {
            SDL_SetWindowSize(Window, Windowed.w, Windowed.h);
            SDL_SetWindowPosition(Window, Windowed.x, Windowed.y);
        }
        return;
    }
    SDL_Rect bounds{};
    if (x11 && SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(Window), 0), &bounds) == 0) {
        SDL_GetWindowPosition(Window, &Windowed.x, &Windowed.y);
        SDL_GetWindowSize(Window, &Windowed.w, &Windowed.h);
        SDL_SetWindowSize(Window, bounds.w, bounds.h);
        SDL_SetWindowPosition(Window, bounds.x, bounds.y);
    }
    SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool openWindow(std::string& reason) {
    if (Window) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    nameWindowClass();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reason = std::string("no video: ") + SDL_GetError();
        return false;
    }
    Fullscreen = Settings.fullscreen;
    Chosen = Settings.look;
    CrtChoice = Settings.look == Look::Sharp ? DefaultCrtLook : Settings.look;
    Title = "zarno2";
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    Window = SDL_CreateWindow("zarno2", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720, flags);
    if (!Window) {
        reason = std::string("no window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    setWindowIcon();
    // Host pacing waits for the display's refresh; exact pacing keeps its own time.
    const Uint32 vsync = Settings.pacing == Pacing::Host ? SDL_RENDERER_PRESENTVSYNC : 0;
    Renderer = SDL_CreateRenderer(Window, -1, vsync);
    if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
    if (!Renderer) return failOpen(reason, "no renderer for the window");
    SDL_ShowCursor(SDL_DISABLE);
    // After the renderer, which may make the window anew for itself.
    if (Fullscreen) setFullScreen(true);
    Host = {steadyNow(), displayRefreshPeriod()};
    PreviousRefresh = INT64_MIN;
    return true;
}

// The inspector's panels take the window's right, at a whole scale as far as the height allows
// and never more than half the width; the picture has the rest.
struct Layout {
    Rect picture;
    SDL_Rect panel{};
};

int panelScale(int outputWidth, int outputHeight) {
    return std::max(1, std::min(outputHeight / Layer.panelHeight, outputWidth / 2 / Layer.panelWidth));
}

Layout currentLayout() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(Renderer, &w, &h);
    Layout layout;
    if (HaveLayer && Layer.panel) {
        const int scale = panelScale(w, h);
        const int pw = Layer.panelWidth * scale, ph = Layer.panelHeight * scale;
        layout.panel = {w - pw, std::max(0, (h - ph) / 2), pw, ph};
        w = std::max(1, w - pw);
    }
    layout.picture = pictureRect(w, h, Settings.scale, Settings.aspect);
    return layout;
}

Rect currentRect() { return currentLayout().picture; }

const uint32_t* pictureShown() { return HaveLayer && Layer.stage ? StageShown.data() : Picture.data(); }

void showTitle() {
    if (!Window) return;
    const std::string note =
        CrtRefused ? " - sharp pixels: the CRT look needs " + std::to_string(CrtMinLinesPerPictureLine * 200) + " lines"
                   : "";
    SDL_SetWindowTitle(Window, (Title + note).c_str());
}

// The CRT looks need room for their scan lines; without it the picture is sharp, which the
// terminal is told once and the title tells while it lasts.
Look shownLook(const Rect& rect) {
    const Look look = lookAt(Chosen, rect.h);
    const bool refused = look != Chosen;
    if (refused && !CrtRefusalSaid) {
        std::fprintf(stderr, "zarno2: the CRT look needs %d lines for the picture, the window gives %d: sharp pixels\n",
                     CrtMinLinesPerPictureLine * 200, rect.h);
        CrtRefusalSaid = true;
    }
    if (refused != CrtRefused) {
        CrtRefused = refused;
        showTitle();
    }
    return look;
}

// The pipeline draws the picture at its rectangle's size straight into the texture, which the
// renderer copies pixel for pixel.
bool upload(const Rect& rect) {
    if (!Texture || TextureWidth != rect.w || TextureHeight != rect.h) {
        destroyTexture();
        Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, rect.w, rect.h);
        if (!Texture) return false;
        TextureWidth = rect.w;
        TextureHeight = rect.h;
    }
    void* target = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(Texture, nullptr, &target, &pitch) != 0) return false;
    Pipeline.draw(pictureShown(), shownLook(rect), static_cast<uint32_t*>(target), rect.w, rect.h, pitch / 4);
    SDL_UnlockTexture(Texture);
    return true;
}

void renderPanel(const SDL_Rect& place) {
    if (!HaveLayer || !Layer.panel) return;
    if (!Panel || PanelTextureWidth != Layer.panelWidth || PanelTextureHeight != Layer.panelHeight) {
        destroyPanel();
        Panel = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, Layer.panelWidth,
                                  Layer.panelHeight);
        if (!Panel) return;
        PanelTextureWidth = Layer.panelWidth;
        PanelTextureHeight = Layer.panelHeight;
        PanelChanged = true;
    }
    if (PanelChanged && SDL_UpdateTexture(Panel, nullptr, Layer.panel, Layer.panelWidth * 4) == 0) PanelChanged = false;
    SDL_RenderCopy(Renderer, Panel, nullptr, &place);
}

// The probed pixel framed in white inside black, a line outside it either way.
void renderProbe(const Rect& rect) {
    if (!HaveLayer || Layer.probeX < 0 || Layer.probeY < 0) return;
    const int x0 = rect.x + Layer.probeX * rect.w / 320, x1 = rect.x + (Layer.probeX + 1) * rect.w / 320;
    const int y0 = rect.y + Layer.probeY * rect.h / 200, y1 = rect.y + (Layer.probeY + 1) * rect.h / 200;
    const SDL_Rect outer{x0 - 2, y0 - 2, x1 - x0 + 4, y1 - y0 + 4}, inner{x0 - 1, y0 - 1, x1 - x0 + 2, y1 - y0 + 2};
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderDrawRect(Renderer, &outer);
    SDL_SetRenderDrawColor(Renderer, 255, 255, 255, 255);
    SDL_RenderDrawRect(Renderer, &inner);
}

// The last frame drawn into the renderer's back buffer, not yet presented; a shot of it as shown
// leaves the probe's mark out.
void render(bool probeMarked = true) {
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    if (!HaveFrame) return;
    const Layout layout = currentLayout();
    renderPanel(layout.panel);
    const Rect& rect = layout.picture;
    if (rect.w <= 0 || rect.h <= 0) return;
    const SDL_Rect target{rect.x, rect.y, rect.w, rect.h};
    if (upload(rect)) SDL_RenderCopy(Renderer, Texture, nullptr, &target);
    if (probeMarked) renderProbe(rect);
}

void redraw() {
    if (!Window) return;
    render();
    SDL_RenderPresent(Renderer);
}

void flipSwitch(WindowSwitch what) {
    if (!Window) return;
    switch (what) {
        case WindowSwitch::CrtLook:
            Chosen = Chosen == Look::Sharp ? CrtChoice : Look::Sharp;
            redraw();
            break;
        case WindowSwitch::FullScreen:
            Fullscreen = !Fullscreen;
            setFullScreen(Fullscreen);
            break;
    }
}

// The window's keys by the names the key map gives them.
std::string keyName(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_RIGHT: return "ArrowRight";
        case SDLK_LEFT: return "ArrowLeft";
        case SDLK_UP: return "ArrowUp";
        case SDLK_DOWN: return "ArrowDown";
        case SDLK_PAGEDOWN: return "PageDown";
        case SDLK_PAGEUP: return "PageUp";
        case SDLK_HOME: return "Home";
        case SDLK_END: return "End";
        case SDLK_F12: return "F12";
        case SDLK_ESCAPE: return "Escape";
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return "Enter";
        case SDLK_KP_PLUS: return "+";
        case SDLK_KP_MINUS: return "-";
        case SDLK_KP_0: return "0";
        default: break;
    }
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return std::string(1, char('1' + (sym - SDLK_KP_1)));
    if (sym >= ' ' && sym < 127) return std::string(1, char(sym));
    return "";
}

// Deviation: the show took no input; on a desktop Esc ends it at once, and the viewer's other
// keys go to the viewer in turn.
void viewerKey(const SDL_Keysym& key, bool repeated) {
    if (key.mod & (KMOD_CTRL | KMOD_GUI)) return;
    const KeyBinding* binding = bindingFor(keyName(key.sym), (key.mod & KMOD_SHIFT) != 0, (key.mod & KMOD_ALT) != 0);
    if (!binding || (repeated && !binding->repeats)) return;
    if (binding->action == ViewerKey::EndShow)
        requestQuit();
    else
        pressViewerKey(binding->action, binding->value);
}

// The pointer over the picture moves the inspector's probe: the picture pixel under it, told
// once per pump and only when it changed.
void probeAt(int windowX, int windowY) {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(Window, &ww, &wh);
    SDL_GetRendererOutputSize(Renderer, &ow, &oh);
    if (ww <= 0 || wh <= 0) return;
    const Rect rect = currentRect();
    const int x = (windowX * ow / ww - rect.x) * 320 / std::max(rect.w, 1);
    const int y = (windowY * oh / wh - rect.y) * 200 / std::max(rect.h, 1);
    if (x < 0 || x >= 320 || y < 0 || y >= 200) return;
    const auto pixel = uint32_t(y * 320 + x);
    if (pixel == ProbeTold) return;
    ProbeTold = pixel;
    pressViewerKey(ViewerKey::ProbeAt, pixel);
}

// The pointer's moves since the last key are told as one, before the next key.
void pump() {
    if (!Window) return;
    SDL_Event e;
    bool moved = false;
    int pointerX = 0, pointerY = 0;
    const auto tellMove = [&] {
        if (moved && HaveLayer) probeAt(pointerX, pointerY);
        moved = false;
    };
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_MOUSEMOTION) {
            moved = true;
            pointerX = e.motion.x;
            pointerY = e.motion.y;
        }
        if (e.type == SDL_QUIT) requestQuit();
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) requestQuit();
            // A paused picture stays on screen through a resize or an uncovering.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED) redraw();
        }
        if (e.type == SDL_KEYDOWN) {
            tellMove();
            viewerKey(e.key.keysym, e.key.repeat != 0);
        }
    }
    tellMove();
}

bool isOpen() { return Window != nullptr; }

// The frame's moment: the PC showed it at the first of its retraces after the tick the frame
// waited for. The timer's clock is put onto the steady clock here.
void waitForRetrace() {
    const int64_t now = steadyNow();
    const int64_t clockStart = now - elapsedMicros() * 1000;
    if (!Window) {
        // In text mode (the fade before the show) the retraces pace the program itself.
        const int64_t retrace = clockStart + pcShowTime(elapsedMicros() * 1000 + 1);
        std::this_thread::sleep_for(std::chrono::nanoseconds(retrace - now));
        return;
    }
    if (timerHeld()) {
        Due = now;  // a paused or stepped frame is shown at once
    } else {
        Due = std::min(clockStart + pcShowTime(lastTickMicros() * 1000), now + LongestWait);
    }
    pump();
}

// Hands the drawn frame over at its moment: exactly then, or on the first host refresh at or
// after it. The moment noted is the present's call, or with vsync the refresh it returns at.
void presentPaced() {
    SteadyClock clock;
    if (Settings.pacing == Pacing::Exact) {
        waitPrecisely(clock, Due, SpinWindow);
        noteHandedOver();
        SDL_RenderPresent(Renderer);
        return;
    }
    const HostSlot slot = hostSlot(Due, steadyNow(), PreviousRefresh, Host, HandOverMargin);
    waitPrecisely(clock, slot.submitAt, SpinWindow);
    SDL_RenderPresent(Renderer);
    // With vsync the present returns at the refresh it was shown at.
    noteHandedOver();
    Host.seen = steadyNow();
    PreviousRefresh = std::max(slot.refresh, Host.seen);
}

void show(const uint8_t* pixels, const uint8_t* dac768) {
    if (!Renderer) return;
    const std::array<uint8_t, 768> rgb = dacTo8Bit(dac768);
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    for (int i = 0; i < 320 * 200; ++i) Picture[size_t(i)] = colours[pixels[i]];
    HaveFrame = true;
    render();
    presentPaced();
    pump();
}

// The window grows by the panels' width when they come, as far as the display has room, and
// gives it back when they go; in full screen the picture makes room instead.
void fitWindowToLayer(bool coming) {
    if (Fullscreen || (SDL_GetWindowFlags(Window) & SDL_WINDOW_MAXIMIZED)) return;
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(Window, &ww, &wh);
    SDL_GetRendererOutputSize(Renderer, &ow, &oh);
    if (coming && Layer.panel && ow > 0) {
        Grown = Layer.panelWidth * std::max(1, oh / Layer.panelHeight) * ww / ow;
        SDL_Rect usable{};
        const bool bounded = SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(Window), &usable) == 0;
        if (bounded) Grown = std::clamp(usable.w - ww, 0, Grown);
        if (Grown == 0) return;
        SDL_SetWindowSize(Window, ww + Grown, wh);
        // A window grown past the display's right edge moves left as far as it has to.
        int x = 0, y = 0;
        SDL_GetWindowPosition(Window, &x, &y);
        if (bounded && x + ww + Grown > usable.x + usable.w)
            SDL_SetWindowPosition(Window, std::max(usable.x, usable.x + usable.w - ww - Grown), y);
    } else if (!coming && Grown > 0) {
        SDL_SetWindowSize(Window, std::max(320, ww - Grown), wh);
        Grown = 0;
    }
}

void showLayer(const InspectorLayer* layer, bool now) {
    if (!Window) return;
    const bool had = HaveLayer;
    HaveLayer = layer != nullptr;
    if (layer) {
        Layer = *layer;
        PanelChanged = true;
        if (Layer.stage && Layer.dac) {
            const std::array<uint8_t, 768> rgb = dacTo8Bit(Layer.dac);
            for (int i = 0; i < 320 * 200; ++i) {
                const uint8_t* c = rgb.data() + 3 * Layer.stage[i];
                StageShown[size_t(i)] = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
            }
        }
    }
    if (had != HaveLayer) {
        SDL_ShowCursor(HaveLayer ? SDL_ENABLE : SDL_DISABLE);
        ProbeTold = UINT32_MAX;
        fitWindowToLayer(HaveLayer);
    }
    if (now) redraw();
}

void setTitle(const std::string& title) {
    Title = title;
    showTitle();
}

// What the window shows inside the picture's rectangle, read back from the renderer before it
// is presented; or, for a size asked for, the whole frame at that size in the window's look.
bool capture(std::vector<uint8_t>& out, int& width, int& height) {
    if (!Renderer || !HaveFrame) return false;
    if (width > 0 && height > 0) {
        static view::PicturePipeline sized;
        std::vector<uint32_t> pixels(size_t(width) * size_t(height));
        sized.drawFrame(Picture.data(), Chosen, Settings.scale, Settings.aspect, pixels.data(), width, height);
        out.resize(pixels.size() * 3);
        view::toRgb(pixels.data(), pixels.size(), out.data());
        return true;
    }
    const Rect rect = currentRect();
    if (rect.w <= 0 || rect.h <= 0) return false;
    render(false);
    out.resize(size_t(rect.w) * size_t(rect.h) * 3);
    const SDL_Rect area{rect.x, rect.y, rect.w, rect.h};
    if (SDL_RenderReadPixels(Renderer, &area, SDL_PIXELFORMAT_RGB24, out.data(), rect.w * 3) != 0) return false;
    width = rect.w;
    height = rect.h;
    return true;
}

}  // namespace

const VideoService SdlVideo = {openWindow, closeWindow, waitForRetrace, show,       pump,
                               isOpen,     setTitle,    capture,        flipSwitch, showLayer};

void setWindowSettings(const WindowSettings& settings) { Settings = settings; }

namespace {

// SDL's drivers that show nothing; SDL falls back to one of them when it finds no display.
bool showsNothing(const std::string& driver) { return driver == "offscreen" || driver == "dummy" || driver == "evdev"; }

// True when SDL_VIDEODRIVER (or its hint) names the driver: the user chose it.
bool chosenByUser(const std::string& driver) {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!asked) return false;
    const std::string list = asked;
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(',', start), list.size());
        if (SDL_strcasecmp(list.substr(start, end - start).c_str(), driver.c_str()) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

bool sdlDisplayAvailable(std::string& reason) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reason = SDL_GetError();
        return false;
    }
    const char* current = SDL_GetCurrentVideoDriver();
    const std::string driver = current ? current : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Deviation: a window on a driver that shows nothing would play the show unseen; only a
    // user who asked for such a driver gets one.
    if (showsNothing(driver) && !chosenByUser(driver)) {
        reason = "no X11 or Wayland display was found, only SDL's " + driver + " driver";
        return false;
    }
    return true;
}

}  // namespace zarno::platform
