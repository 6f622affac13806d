// The screen: an SDL window on the desktop, or nothing at all on the virtual platform.
// Both keep the DAC model, so the palette and its fades behave alike.
#include "platform/video.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/platform.h"

namespace zarno::platform {

namespace {

constexpr double RetraceHz = 70.086;  // the refresh rate of the 320x200 mode

uint8_t Dac[768];
bool Graphics = false;

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
SDL_Texture* Texture = nullptr;
bool Fullscreen = false;

using Clock = std::chrono::steady_clock;
Clock::time_point RetraceEpoch = Clock::now();
int64_t RetraceCount = 0;

// The text screen's colours as the video BIOS leaves them: the sixteen text colours at their
// DAC places, components 0, 21, 42 and 63.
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

void toggleFullscreen() {
    Fullscreen = !Fullscreen;
    SDL_SetWindowFullscreen(Window, Fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// The picture at a 4:3 aspect (each pixel 1.2 times taller than wide), centred.
SDL_Rect pictureRect() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(Renderer, &w, &h);
    int pw = w, ph = w * 3 / 4;
    if (ph > h) {
        ph = h;
        pw = h * 4 / 3;
    }
    return SDL_Rect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}

void openWindow() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    Fullscreen = fullscreenAtStart();
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    Window = SDL_CreateWindow("zarno2", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720, flags);
    if (!Window) return;
    Renderer = SDL_CreateRenderer(Window, -1, 0);
    if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
    if (!Renderer) return;
    Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
    SDL_ShowCursor(SDL_DISABLE);
}

void closeWindow() {
    if (Texture) SDL_DestroyTexture(Texture);
    if (Renderer) SDL_DestroyRenderer(Renderer);
    if (Window) SDL_DestroyWindow(Window);
    Texture = nullptr;
    Renderer = nullptr;
    Window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

void pumpEvents() {
    if (!Window) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) requestQuit();
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) requestQuit();
        if (e.type == SDL_KEYDOWN) {
            const auto key = e.key.keysym;
            // Deviation: the show took no input; on a desktop Esc ends it and Alt+Enter
            // switches full screen.
            if (key.sym == SDLK_ESCAPE) requestQuit();
            if ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT)) toggleFullscreen();
        }
    }
}

bool windowOpen() { return Window != nullptr; }

void setGraphicsMode() {
    Graphics = true;
    if (backend() == Backend::Sdl && !Window) openWindow();
}

void setTextMode() {
    Graphics = false;
    if (Window) closeWindow();
    loadTextDac();
}

namespace {
void (*DacObserver)(const uint8_t*) = nullptr;
}

void setDacWriteObserver(void (*observer)(const uint8_t* dac768)) { DacObserver = observer; }

void writeDac(int first, const uint8_t* rgb, int count) {
    for (int i = 0; i < count * 3 && first * 3 + i < 768; ++i) Dac[first * 3 + i] = rgb[i] & 63;
    if (DacObserver) DacObserver(Dac);
}

void readDac(uint8_t* rgb768) { std::memcpy(rgb768, Dac, sizeof Dac); }

const uint8_t* dac() { return Dac; }

void waitRetrace() {
    if (backend() == Backend::Virtual) return;
    // Retraces come at a steady 70.086 Hz; wait for the next one that is still ahead.
    const auto now = Clock::now();
    const double period = 1.0 / RetraceHz;
    const double since = std::chrono::duration<double>(now - RetraceEpoch).count();
    const auto next = static_cast<int64_t>(since / period) + 1;
    RetraceCount = next;
    std::this_thread::sleep_until(RetraceEpoch + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(next * period)));
    pumpEvents();
}

void copyToScreen(const uint8_t* pixels) {
    if (!Graphics || !Texture) return;
    void* target = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(Texture, nullptr, &target, &pitch) != 0) return;
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        const uint8_t* e = Dac + i * 3;
        const auto scale = [](uint8_t v) { return uint32_t((v << 2) | (v >> 4)); };
        colours[i] = 0xFF000000u | scale(e[0]) << 16 | scale(e[1]) << 8 | scale(e[2]);
    }
    for (int y = 0; y < 200; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) + y * pitch);
        for (int x = 0; x < 320; ++x) row[x] = colours[pixels[y * 320 + x]];
    }
    SDL_UnlockTexture(Texture);
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    const SDL_Rect rect = pictureRect();
    SDL_RenderCopy(Renderer, Texture, nullptr, &rect);
    SDL_RenderPresent(Renderer);
    pumpEvents();
}

}  // namespace zarno::platform

namespace zarno::platform {

namespace {

// SDL's drivers that show nothing; SDL falls back to one of them when it finds no display.
bool showsNothing(const std::string& driver) { return driver == "offscreen" || driver == "dummy" || driver == "evdev"; }

// True when SDL_VIDEODRIVER (or its hint) names the driver: the user chose it.
bool chosenByUser(const std::string& driver) {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!asked) return false;
    std::string list = asked;
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(',', start), list.size());
        if (SDL_strcasecmp(list.substr(start, end - start).c_str(), driver.c_str()) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

bool displayAvailable(std::string& reason) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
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
