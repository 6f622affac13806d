// Program entry in the page: the address's parameters, then the show. The page starts a fresh
// instance of the program for every show, with the address's query as the first argument and,
// for a pack dropped on the page, "--pack NAME" (a module is put in place of zarno2.s3m). The
// page writes "done" under the frame log when the program has ended, however it ended.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "driver/lifecycle.h"
#include "driver/page_options.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "platform/virtual/virtual_platform.h"
#include "platform/web/page.h"
#include "platform/web/web_platform.h"

namespace {

constexpr const char* BuiltInPack = "/zarno2.pak";
constexpr const char* FrameLogFile = "/frame.log";

// The one place that picks the page's implementations: the page's own, or on the virtual clock
// the virtual clock and audio with the canvas that does not wait for retraces.
void pickPlatform(const zarno::PageOptions& page) {
    namespace platform = zarno::platform;
    platform::web::useWebPlatform();
    platform::web::holdAtFrame(page.holdFrame);
    if (!page.virtualClock) return;
    platform::useClock(platform::VirtualClock);
    platform::useVideo(platform::web::UnpacedCanvas);
    platform::useAudio(platform::VirtualAudio);
}

// The run's report (the audio hash) goes to the page after the frame log.
std::vector<std::string> Report;
void keepReportLine(const std::string& line) { Report.push_back(line); }

// The frame log goes to the page line by line once the show has ended, then the report.
void publishFrameLog() {
    std::ifstream in(FrameLogFile);
    for (std::string line; std::getline(in, line);) zarno::platform::web::logLine(line);
    for (const std::string& line : Report) zarno::platform::web::logLine(line);
}

// The program's run from the address's query to its exit code.
int run(int argc, char** argv) {
    zarno::PageOptions page;
    std::string error;
    if (!zarno::parsePageQuery(argc > 1 ? argv[1] : "", page, error)) {
        std::fprintf(stderr, "zarno2: %s\n", error.c_str());
        return 2;
    }
    zarno::ShowOptions show;
    for (int i = 2; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--pack") show.pack = argv[i + 1];
    if (!page.sound.empty()) show.sound = page.sound;
    if (page.frameLog) show.frameLog = FrameLogFile;
    show.audioHash = page.frameLog && page.sound == "gus";
    zarno::platform::setPackFilePath(BuiltInPack);
    zarno::platform::setReportSink(keepReportLine);
    pickPlatform(page);

    const int code = zarno::runProgram(show);
    if (page.frameLog) publishFrameLog();
    return code;
}

}  // namespace

// Every way out of the program comes back here, and the process ends in this one place.
int main(int argc, char** argv) { zarno::platform::endProcess(run(argc, argv)); }
