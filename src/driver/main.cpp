// Program entry: the settings file and the command line, then the show.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/lifecycle.h"
#include "driver/options.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "platform/posix/posix_platform.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/settings_file.h"
#include "platform/virtual/virtual_platform.h"

namespace {

using zarno::ProgramOptions;

constexpr size_t SettingsFileLimit = 64 * 1024;

int optionError(const std::string& error) {
    std::fprintf(stderr, "zarno2: %s\nTry 'zarno2 --help' for the options.\n", error.c_str());
    return 2;
}

// The settings file under the command line; false, after one line on standard error, when the
// file cannot be read or holds a line it does not take. from says where the settings come from.
bool readSettingsFile(ProgramOptions& options, std::string& from) {
    const std::string path = zarno::platform::settingsFilePath();
    if (path.empty()) {
        from = "no settings file (neither XDG_CONFIG_HOME nor HOME is set); settings from the command line";
        return true;
    }
    std::vector<uint8_t> bytes;
    switch (zarno::platform::readWholeFile(path, SettingsFileLimit, bytes)) {
        case zarno::platform::FileRead::Missing:
            from = "no settings file at " + path + "; settings from the command line";
            return true;
        case zarno::platform::FileRead::Failed:
            std::fprintf(stderr, "zarno2: %s: cannot be read: %s\n", path.c_str(),
                         zarno::platform::fileError().c_str());
            return false;
        case zarno::platform::FileRead::Read: break;
    }
    const std::string text(bytes.begin(), bytes.end());
    std::string error;
    if (!zarno::applySettings(text, path, options, error)) {
        std::fprintf(stderr, "zarno2: %s\n", error.c_str());
        return false;
    }
    from = "settings from " + path + " and the command line";
    return true;
}

zarno::platform::WindowSettings windowSettings(const ProgramOptions& o) {
    return {o.fullscreen, o.pacing, o.scale, o.aspect, o.crt};
}

// The program's run from its command line to its exit code.
int run(const std::vector<std::string>& args) {
    // The command line alone first: its errors, its actions and whether to read the settings.
    ProgramOptions request;
    std::string error;
    if (!zarno::applyCommandLine(args, request, error)) return optionError(error);
    if (request.help) {
        zarno::platform::printOut(zarno::helpText());
        return zarno::platform::finishPrinting("zarno2", 0);
    }
    if (request.version) {
        zarno::platform::printOut(zarno::versionLine() + "\n");
        return zarno::platform::finishPrinting("zarno2", 0);
    }
    // A run in a window that fails from here on says so in a box too, where no terminal shows it;
    // a run that shows none (headless, as the outputs and --print-config make it) never does.
    ProgramOptions settled = request;
    zarno::settleOptions(settled);
    if (!settled.headless && !settled.printConfig) zarno::platform::offerFailureBox();
    ProgramOptions options;
    std::string from = "no settings file read (--no-config); settings from the command line";
    if (!request.noConfig && !readSettingsFile(options, from)) return 2;
    zarno::applyCommandLine(args, options, error);
    zarno::settleOptions(options);
    if (!zarno::checkPlaces(options, error)) return optionError(error);
    if (options.printConfig && !zarno::settingsReadBack(options, error)) {
        std::fprintf(stderr, "zarno2: %s\n", error.c_str());
        return 2;
    }
    if (options.printConfig) {
        zarno::platform::printOut("# " + zarno::versionLine() + ": " + from + "\n" + zarno::settingsText(options));
        return zarno::platform::finishPrinting("zarno2", 0);
    }

    // The one place that picks the platform's implementations.
    zarno::platform::useProcesses(zarno::platform::PosixProcesses);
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
    return zarno::runProgram(options);
}

}  // namespace

// Every way out of the program comes back here, and the process ends in this one place.
int main(int argc, char** argv) {
    zarno::platform::ignoreClosedPipes();
    zarno::platform::endProcess(run(std::vector<std::string>(argv + 1, argv + argc)));
}
