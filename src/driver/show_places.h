// Places in the show: frame numbers, scene starts and show times, as the viewer's options and
// keys name them, and the window title that tells where the show stands.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarno {

// The scenes in the order the show plays them, named as beginScene and the frame log name them.
extern const std::array<std::string_view, 30> SceneNames;

struct SceneStart {
    std::string name;
    uint32_t frame;  // its first frame
};

// Where every scene of a show begins and how many frames the show has, as a replay found them.
struct ShowMap {
    std::vector<SceneStart> scenes;
    uint32_t frames = 0;
};

// A place as given: a frame number (from 1), a scene's name (with blanks or with '_' for them,
// as the frame log writes it) or a show time: M:SS or M:SS.s, seconds with decimals (65.3), or
// minutes and seconds as links write them (1m05s, 1m05.3s, 65s, 1m). A time names the frame on
// screen then in an uninterrupted run. A place is parsed once, from its text, which it keeps for
// the messages that name it; "" is no place.
struct Place {
    enum Kind { None, Frame, Scene, Time } kind = None;
    uint32_t frame = 0;
    std::string scene;
    int64_t micros = 0;
    std::string text;  // as given
    std::string why;   // why the text names no place; "" when it names one, or is ""

    Place() = default;
    Place(std::string_view given);
    Place(const char* given) : Place(std::string_view(given)) {}
    Place(const std::string& given) : Place(std::string_view(given)) {}
    bool given() const { return !text.empty(); }
};

// False with why the text names no place (the text itself is not repeated).
bool parsePlace(std::string_view text, Place& place, std::string& why);

// Whether a frame or a time lies in a show of that many frames; a scene, whose name parsePlace
// checked, lies in every show. False with why.
bool placeWithin(const Place& place, uint32_t frames, std::string& why);

// The first frame of the span a place starts, and the last of the span it ends: a scene from
// its first frame to its last, a time the frame on screen then. False with why, when the place
// is not in the show.
bool firstFrameOf(const Place& place, const ShowMap& map, uint32_t& frame, std::string& why);
bool lastFrameOf(const Place& place, const ShowMap& map, uint32_t& frame, std::string& why);

// The show time of a frame: frame 1 at 0:00, each next one a tick later.
int64_t frameTime(uint32_t frame);
// The frame on screen at a show time.
uint32_t frameAtTime(int64_t micros);
// "M:SS.s".
std::string showTimeText(int64_t micros);

// The first frames of the scenes after and before a frame; a frame inside a scene goes back to
// that scene's start, its first frame to the scene before. In the last scene there is no next:
// the frame itself.
uint32_t nextSceneStart(const ShowMap& map, uint32_t frame);
uint32_t previousSceneStart(const ShowMap& map, uint32_t frame);

// "zarno2", and while paused: "zarno2 - paused - frame 1234 - pan at rest - 1:07.7"; a volume
// other than full is told at the end.
std::string viewerTitle(bool paused, uint32_t frame, std::string_view scene, int volume, bool muted);

}  // namespace zarno
