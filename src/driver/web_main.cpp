// Program entry in the page: the address's parameters, then the show. The page starts a fresh
// instance of the program for every show, with the address's query as the first argument and,
// for a pack dropped on the page, "--pack NAME"; a module is put in place of zarno2.s3m, and
// "--module NAME" names it. The page writes "done" under the frame log when the program has
// ended, however it ended.
#include <cstdio>
#include <string>
#include <vector>

#include "driver/frame_study.h"
#include "driver/lifecycle.h"
#include "driver/options.h"
#include "driver/study_json.h"
#include "export/exports.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "platform/sound_kit.h"
#include "platform/virtual/virtual_platform.h"
#include "platform/web/page.h"
#include "platform/web/web_platform.h"

namespace {

constexpr const char* BuiltInPack = "/zarno2.pak";
constexpr const char* BuiltInModule = "/zarno2.s3m";
constexpr const char* FrameLogFile = "/frame.log";
constexpr const char* ShotsDirectory = "/shots";  // the page hands each shot on as a download

// The one place that picks the page's implementations: the page's own, or on the virtual clock
// the virtual clock and audio with the canvas that does not wait for retraces.
void pickPlatform(const zarno::PageRequest& page) {
    namespace platform = zarno::platform;
    platform::web::useWebPlatform();
    platform::web::holdAtFrame(page.holdFrame);
    if (!page.virtualClock) return;
    platform::useClock(platform::VirtualClock);
    platform::useVideo(platform::web::UnpacedCanvas);
    platform::useAudio(platform::VirtualAudio);
}

// A module dropped on the page is checked before anything else, so that the viewer hears of a
// file that is no module before any question, under the file's own name.
bool checkDroppedModule(const std::string& name, std::string& error) {
    std::vector<uint8_t> bytes;
    std::string reason;
    if (zarno::platform::readModuleFile(BuiltInModule, bytes, reason) && zarno::platform::checkS3m(bytes, reason))
        return true;
    error = name + " is not a usable module: " + reason;
    return false;
}

// The frame log goes to the page line by line as the frames are shown, the run's report (the
// audio hash) after it.
void logToPage(std::string_view line) { zarno::platform::web::logLine(line); }
void reportToPage(const std::string& line) { zarno::platform::web::logLine(line); }

// The page's test hooks read the study of the frame on screen as --inspect-frame writes it.
std::string inspection(bool palette) {
    const zarno::FrameStudy& study = zarno::lastStudy();
    if (study.frame == 0) return "";
    return palette ? zarno::paletteJson(study) : zarno::stateJson(study);
}

// The program's run from the address's query to its exit code.
int run(int argc, char** argv) {
    // The address's query, through the options' table as the command line goes.
    zarno::ProgramOptions show;
    std::string error;
    if (!zarno::applyPageQuery(argc > 1 ? argv[1] : "", show, error)) {
        std::fprintf(stderr, "zarno2: %s\n", error.c_str());
        return 2;
    }
    const zarno::PageRequest& page = show.page;
    std::string module;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--pack") show.pack = argv[i + 1];
        if (std::string(argv[i]) == "--module") module = argv[i + 1];
    }
    if (!module.empty() && !checkDroppedModule(module, error)) {
        std::fprintf(stderr, "zarno2: %s\n", error.c_str());
        return 2;
    }
    if (page.frameLog) {
        show.frameLog = FrameLogFile;
        zarno::exports::setFrameLogTap(logToPage);
    }
    show.shots = ShotsDirectory;
    zarno::platform::web::setInspectionSource(inspection);
    show.audioHash = page.frameLog && show.sound == zarno::SoundChoice::Gus;
    zarno::platform::setPackFilePath(BuiltInPack);
    zarno::platform::setReportSink(reportToPage);
    pickPlatform(page);
    return zarno::runProgram(show);
}

}  // namespace

// Every way out of the program comes back here, and the process ends in this one place.
int main(int argc, char** argv) { zarno::platform::endProcess(run(argc, argv)); }
