#include "platform/web/page.h"

#include <emscripten.h>

#include <cmath>
#include <string>

#include "platform/web/screen.h"

// The page's script hands each instance of the program an object `page` with these members.
EM_JS(double, zarno_now_ms, (), { return Module.page.nowMs(); });
EM_JS(int, zarno_take_key, (), { return Module.page.takeKey(); });
EM_JS(int, zarno_take_click, (), { return Module.page.takeClick(); });
EM_JS(int, zarno_quit_asked, (), { return Module.page.quitAsked() ? 1 : 0; });
EM_JS(void, zarno_show_picture, (const uint8_t* rgba, int width, int height),
      { Module.page.showPicture(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height); });
EM_JS(void, zarno_play_audio, (const int16_t* samples, int count, int channels, int rate),
      { Module.page.playAudio(HEAP16.subarray(samples >> 1, (samples >> 1) + count), channels, rate); });
EM_JS(void, zarno_log_line, (const char* text, int length), { Module.page.logLine(UTF8ToString(text, length)); });

namespace zarno::platform::web {

double nowMs() { return zarno_now_ms(); }

// The browser paints only while it has the control: the canvas is brought up to date first.
void sleepMs(double ms) {
    updateCanvas();
    emscripten_sleep(ms > 0 ? unsigned(std::ceil(ms)) : 0);
}

int takeKey() { return zarno_take_key(); }

bool takeClick(int& column, int& row) {
    const int cell = zarno_take_click();
    if (cell < 0) return false;
    column = cell % 80;
    row = cell / 80;
    return true;
}

bool quitAsked() { return zarno_quit_asked() != 0; }

void showPicture(const uint8_t* rgba, int width, int height) { zarno_show_picture(rgba, width, height); }

void playAudio(const int16_t* samples, size_t frames, int channels, uint32_t rate) {
    zarno_play_audio(samples, int(frames) * channels, channels, int(rate));
}

void logLine(std::string_view text) { zarno_log_line(text.data(), int(text.size())); }

}  // namespace zarno::platform::web
