// Program entry: the desktop options, then the show.
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/lifecycle.h"
#include "driver/show_places.h"
#include "driver/viewer.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/virtual/virtual_platform.h"
#include "platform/volume.h"

namespace {

const char* const Usage =
    "usage: zarno2 [--headless] [--fullscreen] [--sound none|gus] [--pack FILE]\n"
    "              [--frame-log FILE] [--frames DIR] [--record FILE.mp4] [--contact-sheet FILE.png]\n"
    "              [--pacing host|exact] [--scale fit|integer] [--aspect 4:3|square] [--crt]\n"
    "              [--start PLACE] [--end PLACE] [--shots DIR] [--volume 0..100]\n";

bool takesValue(const std::string& option) {
    return option == "--pack" || option == "--frame-log" || option == "--frames" || option == "--record" ||
           option == "--contact-sheet" || option == "--sound" || option == "--pacing" || option == "--scale" ||
           option == "--aspect" || option == "--start" || option == "--end" || option == "--shots" ||
           option == "--volume";
}

bool choose(const std::string& option, const std::string& value, const char* first, const char* second,
            std::string& field, std::string& error) {
    if (value != first && value != second) {
        error = option + " takes " + first + " or " + second + ", not " + value;
        return false;
    }
    field = value;
    return true;
}

bool place(const std::string& option, const std::string& value, std::string& field, std::string& error) {
    zarno::Place parsed;
    std::string why;
    if (!zarno::parsePlace(value, parsed, why)) {
        error = option + " " + value + ": " + why;
        return false;
    }
    field = value;
    return true;
}

bool setValue(const std::string& option, const std::string& value, zarno::ShowOptions& o, std::string& error) {
    if (option == "--pack") o.pack = value;
    if (option == "--frame-log") o.frameLog = value;
    if (option == "--frames") o.framesDir = value;
    if (option == "--record") o.record = value;
    if (option == "--contact-sheet") o.contactSheet = value;
    if (option == "--shots") o.shots = value;
    if (option == "--sound") return choose(option, value, "none", "gus", o.sound, error);
    if (option == "--pacing") return choose(option, value, "host", "exact", o.pacing, error);
    if (option == "--scale") return choose(option, value, "fit", "integer", o.scale, error);
    if (option == "--aspect") return choose(option, value, "4:3", "square", o.aspect, error);
    if (option == "--start") return place(option, value, o.start, error);
    if (option == "--end") return place(option, value, o.end, error);
    if (option == "--volume" && !zarno::platform::parseVolume(value, o.volume)) {
        error = "--volume takes a whole number from 0 to 100, not " + value;
        return false;
    }
    return true;
}

// Deviation: the original read no command line; these options are desktop conveniences.
bool parseOptions(int argc, char** argv, zarno::ShowOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (takesValue(option)) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                error = option + " needs a value";
                return false;
            }
            if (!setValue(option, argv[++i], o, error)) return false;
        } else if (option == "--headless") {
            o.headless = true;
        } else if (option == "--fullscreen") {
            o.fullscreen = true;
        } else if (option == "--crt") {
            o.crt = true;
        } else {
            error = "unknown option " + option;
            return false;
        }
    }
    // A recording or a contact sheet is made on the virtual clock, one tick per frame.
    if (!o.record.empty() || !o.contactSheet.empty()) o.headless = true;
    return true;
}

zarno::platform::WindowSettings windowSettings(const zarno::ShowOptions& o) {
    using namespace zarno::platform;
    return {o.fullscreen, o.pacing == "exact" ? Pacing::Exact : Pacing::Host,
            o.scale == "integer" ? Scale::Integer : Scale::Fit, o.aspect == "square" ? Aspect::Square : Aspect::Crt,
            o.crt};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(Usage, stdout);
        std::fputs(("\n" + zarno::viewerHelp()).c_str(), stdout);
        return 0;
    }
    zarno::ShowOptions options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "zarno2: %s\n%s", error.c_str(), Usage);
        return 2;
    }
    // The one place that picks the platform's implementations.
    if (options.headless) {
        zarno::platform::useVirtualPlatform();
    } else {
        zarno::platform::useSdlPlatform(windowSettings(options));
        if (!zarno::platform::sdlDisplayAvailable(error)) {
            std::fprintf(stderr, "zarno2: no display to open a window on (%s); try --headless or --record FILE.mp4\n",
                         error.c_str());
            return 1;
        }
    }
    zarno::platform::installQuitSignals();
    zarno::platform::endProcess(zarno::runProgram(options));
}
