// What the address of the page asks for: ?clock=real|virtual&log=0|1&sound=none|gus&frame=N&t=PLACE
// &inspect=0|1.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zarno {

struct PageOptions {
    bool virtualClock = false;  // one tick per present, as fast as the page can draw
    bool frameLog = false;      // the frame log on the console and in the page
    std::string sound;          // "", "none" or "gus": the sound questions answered in advance
    uint32_t holdFrame = 0;     // stop on this frame and keep it on the screen (0: never)
    std::string start;          // t: the place to open on, as --start takes it
    bool inspect = false;       // the inspector open from the start
};

// The query part of the address, with or without its '?'. False with a one-line reason for an
// unknown name, a bad value or a name given twice.
bool parsePageQuery(std::string_view query, PageOptions& options, std::string& error);

}  // namespace zarno
