// Program entry: the desktop options, then the show.
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/lifecycle.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/virtual/virtual_platform.h"

namespace {

const char* const Usage =
    "usage: zarno2 [--headless] [--fullscreen] [--sound none|gus] [--pack FILE]\n"
    "              [--frame-log FILE] [--frames DIR] [--record FILE.mp4] [--contact-sheet FILE.png]\n";

bool takesValue(const std::string& option) {
    return option == "--pack" || option == "--frame-log" || option == "--frames" || option == "--record" ||
           option == "--contact-sheet" || option == "--sound";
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
            const std::string value = argv[++i];
            if (option == "--pack") o.pack = value;
            if (option == "--frame-log") o.frameLog = value;
            if (option == "--frames") o.framesDir = value;
            if (option == "--record") o.record = value;
            if (option == "--contact-sheet") o.contactSheet = value;
            if (option == "--sound") {
                if (value != "none" && value != "gus") {
                    error = "--sound takes none or gus, not " + value;
                    return false;
                }
                o.sound = value;
            }
        } else if (option == "--headless") {
            o.headless = true;
        } else if (option == "--fullscreen") {
            o.fullscreen = true;
        } else {
            error = "unknown option " + option;
            return false;
        }
    }
    // A recording or a contact sheet is made on the virtual clock, one tick per frame.
    if (!o.record.empty() || !o.contactSheet.empty()) o.headless = true;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(Usage, stdout);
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
        zarno::platform::useSdlPlatform(options.fullscreen);
        if (!zarno::platform::sdlDisplayAvailable(error)) {
            std::fprintf(stderr, "zarno2: no display to open a window on (%s); try --headless or --record FILE.mp4\n",
                         error.c_str());
            return 1;
        }
    }
    zarno::platform::installQuitSignals();
    zarno::platform::endProcess(zarno::runProgram(options));
}
