/*
 * Turns what a user writes for a place in the show into a frame number, and frame numbers back
 * into times, scene starts and a window title. parsePlace sorts the text into a frame, a time or a
 * scene without needing a map; firstFrameOf and lastFrameOf then resolve the place against a
 * ShowMap and check that it lies inside the show. Times and frames convert through frameTime and
 * frameAtTime, with frame 1 at time zero. The searches for later and earlier scenes rely on the
 * map listing its scenes by ascending first frame.
 */
#include "driver/show_places.h"

#include <algorithm>
#include <cstdio>

#include "export/frame_log.h"
#include "platform/timer.h"

namespace zarno {

// clang-format off
const std::array<std::string_view, 30> SceneNames = {
    "first picture",     "first credit",        "second credit",    "still",
    "title",             "first animation",     "wide picture",     "pan",
    "pan at rest",       "first zoom",          "second animation", "second zoom",
    "first verse",       "first verse picture", "second verse",     "second verse picture",
    "third verse",       "third verse picture", "fourth verse",     "fourth verse picture",
    "discs",             "flight 1",            "flight 2",         "flight 3",
    "flight 4",          "flight 5",            "flight 6",         "flight 7",
    "closing statement", "the end",
};
// clang-format on

namespace {

// Empty text is not a number, so "5." and ".5" both fail in parseSeconds.
bool digitsOnly(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whole numbers of up to nine digits; false for anything else.
bool number(std::string_view s, int64_t& value) {
    // Nine digits at most keep the value at 999999999 or below, which also fits the uint32_t that
    // parsePlace casts it to.
    if (!digitsOnly(s) || s.size() > 9) return false;
    value = 0;
    for (char c : s) value = value * 10 + (c - '0');
    return true;
}

// Seconds as "S" or "S.s..." (up to six decimals), in microseconds.
bool parseSeconds(std::string_view text, int64_t& micros) {
    std::string_view fraction;
    if (const size_t dot = text.find('.'); dot != std::string_view::npos) {
        fraction = text.substr(dot + 1);
        text = text.substr(0, dot);
        if (!digitsOnly(fraction) || fraction.size() > 6) return false;
    }
    int64_t s = 0;
    if (!number(text, s)) return false;
    int64_t part = 0;
    // Pads the fraction with zeros to six digits: for "65.3" the 3 becomes 300000, and the result
    // is 65300000 microseconds.
    for (size_t i = 0; i < 6; ++i) part = part * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    micros = s * 1000000 + part;
    return true;
}

// "M:SS" or "M:SS.s...", seconds below 60.
bool parseClockTime(std::string_view text, int64_t& micros) {
    const size_t colon = text.find(':');
    const std::string_view seconds = text.substr(colon + 1);
    int64_t m = 0;
    // Exactly two digits must stand before the decimal point, so "1:5" fails while "1:05.5" gives
    // 5500000 plus 60000000. A second colon fails too, as it makes that part longer than two.
    if (!number(text.substr(0, colon), m) || seconds.substr(0, seconds.find('.')).size() != 2 ||
        !parseSeconds(seconds, micros) || micros >= 60000000)
        return false;
    micros += m * 60000000;
    return true;
}

// Minutes and seconds as a link writes them, "1m05s", "1m05.3s", "1m", "65s", or seconds with
// decimals alone, "65.3" (without them it is a frame number).
bool parseLinkTime(std::string_view text, int64_t& micros) {
    int64_t minutes = 0;
    const size_t m = text.find('m');
    if (m != std::string_view::npos) {
        if (!number(text.substr(0, m), minutes)) return false;
        text.remove_prefix(m + 1);
    }
    // After minutes, the rest must be empty or end in 's': "1m" and "1m05s" pass, "1m05" does not.
    // Without minutes, a missing 's' needs a decimal point.
    const bool unit = !text.empty() && text.back() == 's';
    if (unit) {
        text.remove_suffix(1);
        if (text.empty()) return false;
    } else if (m != std::string_view::npos ? !text.empty() : text.find('.') == std::string_view::npos) {
        return false;
    }
    micros = 0;
    if (!text.empty() && !parseSeconds(text, micros)) return false;
    // Seconds are held below 60 only when minutes are written, so "65s" is accepted and "1m65s" is
    // refused.
    if (m != std::string_view::npos && micros >= 60000000) return false;
    micros += minutes * 60000000;
    return true;
}

// Both names go through the frame log's own token form, so a name copied from the log matches.
bool sameScene(std::string_view a, std::string_view b) { return exports::sceneToken(a) == exports::sceneToken(b); }

// The pointer leads into the map's own vector, so it holds only while that vector is left
// unchanged; null when the show has no such scene.
const SceneStart* findScene(const ShowMap& map, std::string_view name) {
    for (const SceneStart& s : map.scenes)
        if (sameScene(s.name, name)) return &s;
    return nullptr;
}

// The reason is worded in the unit the user gave: a time is answered with the start time of the
// last frame, anything else with the range of frames.
bool inShow(uint32_t frame, const ShowMap& map, const Place& place, std::string& why) {
    if (frame >= 1 && frame <= map.frames) return true;
    why = place.kind == Place::Time ? "the show ends at " + showTimeText(frameTime(map.frames))
                                    : "the show has frames 1 to " + std::to_string(map.frames);
    return false;
}

}  // namespace

// A failed parse can leave values behind: "1:75" stores 75000000 in micros before it is refused.
// The place is therefore cleared, then given its text and reason, so given() is true while kind
// stays None.
Place::Place(std::string_view given) {
    std::string reason;
    if (given.empty() || parsePlace(given, *this, reason)) return;
    *this = Place{};
    text = std::string(given);
    why = reason;
}

// The order of the tests decides the meaning: digits alone are a frame, a colon means M:SS, a
// leading digit means a link time, and the rest is a scene name. No name in SceneNames starts with
// a digit or has a colon, so none is hidden by the earlier tests; a new name must keep to that.
bool parsePlace(std::string_view text, Place& place, std::string& why) {
    place = Place{};
    place.text = std::string(text);
    int64_t value = 0;
    if (digitsOnly(text)) {
        if (!number(text, value) || value < 1) {
            why = "frames count from 1";
            return false;
        }
        place.kind = Place::Frame;
        place.frame = uint32_t(value);
        return true;
    }
    if (text.find(':') != std::string_view::npos) {
        if (!parseClockTime(text, place.micros)) {
            why = "not a show time: write M:SS, as 1:05 or 1:05.5";
            return false;
        }
        place.kind = Place::Time;
        return true;
    }
    if (!text.empty() && text.front() >= '0' && text.front() <= '9') {
        if (!parseLinkTime(text, place.micros)) {
            why = "not a show time: write seconds, as 65.3, or minutes and seconds, as 1m05s or 1:05.3";
            return false;
        }
        place.kind = Place::Time;
        return true;
    }
    for (std::string_view name : SceneNames)
        if (sameScene(name, text)) {
            place.kind = Place::Scene;
            // Keeps the spelling from SceneNames, not the user's, so later messages show the
            // listed name.
            place.scene = name;
            return true;
        }
    why = "no scene has that name (--help lists the scenes)";
    return false;
}

bool placeWithin(const Place& place, uint32_t frames, std::string& why) {
    if (place.kind == Place::Scene) return true;
    // A map without scenes is enough here, since scene places have already returned and the others
    // need only the frame count.
    const ShowMap length{{}, frames};
    uint32_t frame = 0;
    return firstFrameOf(place, length, frame, why);
}

bool firstFrameOf(const Place& place, const ShowMap& map, uint32_t& frame, std::string& why) {
    switch (place.kind) {
        case Place::None: why = "no place"; return false;
        case Place::Frame: frame = place.frame; break;
        case Place::Time: frame = frameAtTime(place.micros); break;
        case Place::Scene:
            if (const SceneStart* s = findScene(map, place.scene)) {
                frame = s->frame;
                break;
            }
            why = "the show has no scene " + place.scene;
            return false;
    }
    // The frame has been written by now even if the check fails, so callers must go by the result
    // and not by the value.
    return inShow(frame, map, place, why);
}

bool lastFrameOf(const Place& place, const ShowMap& map, uint32_t& frame, std::string& why) {
    if (place.kind != Place::Scene) return firstFrameOf(place, map, frame, why);
    const SceneStart* s = findScene(map, place.scene);
    if (!s) {
        why = "the show has no scene " + place.scene;
        return false;
    }
    // The last scene runs to the end of the show; any other ends one frame before the next start.
    // With starts at 1 and 200 in a show of 500 frames, the scenes end at 199 and 500.
    frame = map.frames;
    for (const SceneStart& later : map.scenes)
        if (later.frame > s->frame) {
            frame = later.frame - 1;
            break;
        }
    return inShow(frame, map, place, why);
}

// Frame 0 is caught first because frame - 1 would wrap round to the largest uint32_t.
int64_t frameTime(uint32_t frame) { return frame == 0 ? 0 : platform::ticksToMicros(frame - 1); }

uint32_t frameAtTime(int64_t micros) {
    if (micros <= 0) return 1;
    // The division gives an estimate, and the two loops move it until it agrees with frameTime's
    // own rounding. One second gives 1193182 / 65536, cut to 18, plus 1: frame 19.
    auto frame = static_cast<uint32_t>(static_cast<__int128>(micros) * 1193182 / (int64_t{65536} * 1000000)) + 1;
    while (frameTime(frame + 1) <= micros) ++frame;
    while (frame > 1 && frameTime(frame) > micros) --frame;
    return frame;
}

std::string showTimeText(int64_t micros) {
    // Tenths are cut, not rounded, and negative times show as zero. 67700000 gives 677 tenths: 1
    // minute, 7 seconds and 7 tenths, "1:07.7".
    const int64_t tenths = std::max<int64_t>(0, micros) / 100000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld.%lld", static_cast<long long>(tenths / 600),
                  static_cast<long long>(tenths / 10 % 60), static_cast<long long>(tenths % 10));
    return text;
}

uint32_t nextSceneStart(const ShowMap& map, uint32_t frame) {
    for (const SceneStart& s : map.scenes)
        if (s.frame > frame) return s.frame;
    return frame;
}

uint32_t previousSceneStart(const ShowMap& map, uint32_t frame) {
    // Stays 1 when no scene starts before the frame. With starts at 1, 200 and 350, frame 351 goes
    // back to 350, and 350 to 200.
    uint32_t start = 1;
    for (const SceneStart& s : map.scenes)
        if (s.frame < frame) start = s.frame;
    return start;
}

std::string viewerTitle(bool paused, uint32_t frame, std::string_view scene, int volume, bool muted) {
    std::string title = "zarno2";
    if (paused) {
        title += " - paused - frame " + std::to_string(frame);
        if (!scene.empty()) title += " - " + std::string(scene);
        title += " - " + showTimeText(frameTime(frame));
    }
    // Muting takes the place of the volume, so the two are not shown together.
    if (muted)
        title += " - muted";
    else if (volume < 100)
        title += " - volume " + std::to_string(volume) + "%";
    return title;
}

}  // namespace zarno
