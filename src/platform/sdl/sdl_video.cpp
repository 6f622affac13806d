// The screen on the desktop: an SDL window that shows the picture at a 4:3 aspect.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <thread>

#include "platform/dac.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_platform.h"

namespace zarno::platform {

namespace {

constexpr double RetraceHz = 70.086;  // the refresh rate of the 320x200 mode

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
SDL_Texture* Texture = nullptr;
bool Fullscreen = false;
bool FullscreenAtStart = false;

using Clock = std::chrono::steady_clock;
Clock::time_point RetraceEpoch = Clock::now();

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

void closeWindow() {
    if (!Window && !Renderer && !Texture) return;
    if (Texture) SDL_DestroyTexture(Texture);
    if (Renderer) SDL_DestroyRenderer(Renderer);
    if (Window) SDL_DestroyWindow(Window);
    Texture = nullptr;
    Renderer = nullptr;
    Window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool failOpen(std::string& reason, const char* what) {
    reason = std::string(what) + ": " + SDL_GetError();
    closeWindow();
    return false;
}

bool openWindow(std::string& reason) {
    if (Window) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reason = std::string("no video: ") + SDL_GetError();
        return false;
    }
    Fullscreen = FullscreenAtStart;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    Window = SDL_CreateWindow("zarno2", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720, flags);
    if (!Window) {
        reason = std::string("no window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    Renderer = SDL_CreateRenderer(Window, -1, 0);
    if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
    if (!Renderer) return failOpen(reason, "no renderer for the window");
    Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
    if (!Texture) return failOpen(reason, "no texture for the picture");
    SDL_ShowCursor(SDL_DISABLE);
    return true;
}

void pump() {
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

bool isOpen() { return Window != nullptr; }

// Retraces come at a steady 70.086 Hz; wait for the next one that is still ahead.
void waitForRetrace() {
    const auto now = Clock::now();
    const double period = 1.0 / RetraceHz;
    const double since = std::chrono::duration<double>(now - RetraceEpoch).count();
    const auto next = static_cast<int64_t>(since / period) + 1;
    std::this_thread::sleep_until(
        RetraceEpoch + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(next * period)));
    pump();
}

void show(const uint8_t* pixels, const uint8_t* dac768) {
    if (!Texture) return;
    void* target = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(Texture, nullptr, &target, &pitch) != 0) return;
    const std::array<uint8_t, 768> rgb = dacTo8Bit(dac768);
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = 0xFF000000u | uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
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
    pump();
}

}  // namespace

const VideoService SdlVideo = {openWindow, closeWindow, waitForRetrace, show, pump, isOpen};

void setSdlFullscreenAtStart(bool fullscreen) { FullscreenAtStart = fullscreen; }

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
