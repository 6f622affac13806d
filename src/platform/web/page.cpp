#include "platform/web/page.h"

#include <emscripten.h>

#include <cmath>
#include <string>
#include <utility>

#include "platform/key_map.h"

#include "platform/web/screen.h"

// The page's script hands each instance of the program an object `page` with these members.
EM_JS(double, zarno_now_ms, (), { return Module.page.nowMs(); });
// A sleep that the page ends early with page.wake() when the viewer gives the program something
// to take (a key, a click, a control), so that it is taken at once rather than at the next poll.
EM_JS(void, zarno_sleep, (double ms), {
    Asyncify.handleSleep(function(wakeUp) {
        var timer = 0;
        // The program goes on here, from a timer or from the page's event, and may end here.
        var done = function() {
            clearTimeout(timer);
            Module.page.wake = null;
            try {
                wakeUp();
            } catch (e) {
                if (!(e instanceof ExitStatus || e == 'unwind')) throw e;
            }
        };
        timer = setTimeout(done, ms);
        Module.page.wake = done;
    });
});
EM_JS(int, zarno_take_key, (), { return Module.page.takeKey(); });
EM_JS(int, zarno_take_click, (), { return Module.page.takeClick(); });
EM_JS(int, zarno_quit_asked, (), { return Module.page.quitAsked() ? 1 : 0; });
EM_JS(void, zarno_show_picture, (const uint8_t* rgba, int width, int height, int text),
      { Module.page.showPicture(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, text != 0); });
EM_JS(double, zarno_take_command, (), { return Module.page.takeCommand(); });
EM_JS(void, zarno_tell_state, (int frame, int frames, int paused, int volume, int muted),
      { Module.page.tellState(frame, frames, paused != 0, volume, muted != 0); });
EM_JS(int, zarno_canvas_size, (), { return Module.page.canvasSize(); });
EM_JS(void, zarno_switch_full_screen, (), { Module.page.switchFullScreen(); });
EM_JS(void, zarno_play_audio, (const int16_t* samples, int count, int channels, int rate, double at),
      { Module.page.playAudio(HEAP16.subarray(samples >> 1, (samples >> 1) + count), channels, rate, at); });
EM_JS(void, zarno_log_line, (const char* text, int length), { Module.page.logLine(UTF8ToString(text, length)); });
EM_JS(void, zarno_show_panel, (const uint8_t* rgba, int width, int height),
      { Module.page.showPanel(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height); });
EM_JS(void, zarno_hide_panel, (), { Module.page.hidePanel(); });

namespace zarno::platform::web {

namespace {

std::string json(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The viewer's actions that the page's own controls call by name.
constexpr std::pair<const char*, ViewerKey> PageActions[] = {
    {"Pause", ViewerKey::Pause},
    {"NextFrame", ViewerKey::NextFrame},
    {"PreviousFrame", ViewerKey::PreviousFrame},
    {"NextScene", ViewerKey::NextScene},
    {"PreviousScene", ViewerKey::PreviousScene},
    {"ToFrame", ViewerKey::ToFrame},
    {"Shot", ViewerKey::Shot},
    {"ShotAsShown", ViewerKey::ShotAsShown},
    {"Mute", ViewerKey::Mute},
    {"SetVolume", ViewerKey::SetVolume},
    {"CrtLook", ViewerKey::CrtLook},
    {"FullScreen", ViewerKey::FullScreen},
    {"EndShow", ViewerKey::EndShow},
    {"Inspect", ViewerKey::Inspect},
    {"ProbeAt", ViewerKey::ProbeAt},
};

std::string keyMapJson() {
    static const char* const Modifiers[] = {"", "shift", "alt"};
    std::string actions;
    for (const auto& [name, key] : PageActions)
        actions += std::string(actions.empty() ? "" : ",") + json(name) + ":" + std::to_string(int(key));
    std::string bindings;
    for (const KeyBinding& b : keyBindings()) {
        if (!bindings.empty()) bindings += ",";
        bindings += "{\"key\":" + json(b.key) + ",\"modifier\":\"" + Modifiers[int(b.modifier)] +
                    "\",\"action\":" + std::to_string(int(b.action)) + ",\"value\":" + std::to_string(b.value) +
                    ",\"repeats\":" + (b.repeats ? "true" : "false") + "}";
    }
    return "{\"actions\":{" + actions + "},\"bindings\":[" + bindings + "]}";
}

}  // namespace

namespace {
std::string (*InspectionSource)(bool palette) = nullptr;
}  // namespace

// The page reads the key map before it starts the program, so that the keys it takes for itself
// (full screen) are the map's too.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zarno_key_map() {
    static const std::string map = keyMapJson();
    return map.c_str();
}

// The inspector's JSON of the frame on screen, for the page's test hooks: "" before any study.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zarno_inspection(int palette) {
    static std::string text;
    text = InspectionSource ? InspectionSource(palette != 0) : std::string();
    return text.c_str();
}

double nowMs() { return zarno_now_ms(); }

// The browser paints only while it has the control: the canvas is brought up to date first.
void sleepMs(double ms) {
    updateCanvas();
    zarno_sleep(ms > 0 ? std::ceil(ms) : 0);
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

void showPicture(const uint8_t* rgba, int width, int height, bool text) {
    zarno_show_picture(rgba, width, height, text ? 1 : 0);
}

// A command comes as its ViewerKey times 2^20 plus its value.
int takeCommand(uint32_t& value) {
    const double command = zarno_take_command();
    if (command < 0) return -1;
    const auto whole = static_cast<uint64_t>(command);
    value = uint32_t(whole & 0xFFFFF);
    return int(whole >> 20);
}

void tellState(uint32_t frame, uint32_t frames, bool paused, int volume, bool muted) {
    zarno_tell_state(int(frame), int(frames), paused ? 1 : 0, volume, muted ? 1 : 0);
}

// The size comes as width times 65,536 plus height.
bool canvasSize(int& width, int& height) {
    const int size = zarno_canvas_size();
    width = size >> 16;
    height = size & 0xFFFF;
    return width > 0 && height > 0;
}

void switchFullScreen() { zarno_switch_full_screen(); }

void playAudio(const int16_t* samples, size_t frames, int channels, uint32_t rate, uint64_t at) {
    zarno_play_audio(samples, int(frames) * channels, channels, int(rate), double(at));
}

void logLine(std::string_view text) { zarno_log_line(text.data(), int(text.size())); }

void showPanel(const uint8_t* rgba, int width, int height) { zarno_show_panel(rgba, width, height); }
void hidePanel() { zarno_hide_panel(); }
void setInspectionSource(std::string (*source)(bool palette)) { InspectionSource = source; }

}  // namespace zarno::platform::web
