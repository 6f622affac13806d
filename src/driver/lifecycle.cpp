#include "driver/lifecycle.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "core/buffers.h"
#include "core/random.h"
#include "display/blur.h"
#include "display/palette.h"
#include "display/present.h"
#include "display/text.h"
#include "driver/acts.h"
#include "driver/animation_player.h"
#include "driver/frame_study.h"
#include "driver/inspect_frame.h"
#include "driver/scene_loop.h"
#include "driver/show_state.h"
#include "driver/viewer.h"
#include "effects/discs.h"
#include "effects/landscape.h"
#include "effects/terrain.h"
#include "effects/zoom.h"
#include "export/exports.h"
#include "export/shutter.h"
#include "music/playback.h"
#include "music/prompts.h"
#include "platform/console.h"
#include "platform/extended.h"
#include "platform/file.h"
#include "platform/heard_volume.h"
#include "platform/platform.h"
#include "platform/whole_file.h"
#include "store/extended_block.h"
#include "store/pack.h"
#include "timing/tick_clock.h"

namespace zarno {

namespace {

using namespace std::string_view_literals;

// "■" is code page 437's FEh. One line feed, no carriage return, then the console's "$".
const std::string_view FarewellLine = "ZARNO 2: Los Rulomes de la Zarno \xFE kolvira \xFE zarno2@example.net\n$"sv;

void* ModuleHandle = nullptr;

// Deviation: every path of the show ends with 0, but a video, frame or sheet that could not be
// finished is a failure the caller must see: that run ends with 1 after the farewell.
int SinkFailureCode = 0;

// How far start-up has come: what a way out before the show has to undo besides the sound
// device, which undoes exactly the steps it took.
enum class StartedUpTo { Nothing, Resources, Screen };
StartedUpTo Started = StartedUpTo::Nothing;
bool MusicStarted = false;

// Every way out once start-up has begun and before the show: what start-up did is undone in
// reverse, then the original's line (if any) goes on standard output, our reason (if any) on
// standard error, and the process ends. Nothing was shown, so no output is kept; whatever was
// there before stays as it was.
[[noreturn]] void endBeforeShow(int code, std::string_view line = {}, const std::string& reason = {}) {
    // A sound failure while the music stops comes back here, and goes on without it.
    if (std::exchange(MusicStarted, false)) stopMusic(ModuleHandle);
    stopSound();
    exports::abandonSinks();
    std::string ignored;
    exports::closeShutter(ignored);
    if (Started >= StartedUpTo::Resources) releaseResources();
    if (Started == StartedUpTo::Screen) enterTextMode();
    Started = StartedUpTo::Nothing;
    if (!line.empty()) platform::writeLine(line);
    std::fflush(stdout);
    if (!reason.empty()) std::fprintf(stderr, "zarno2: %s\n", reason.c_str());
    platform::endProcess(code);
}

// The sound layer's way out once it has said "GUS Error" and undone its own steps.
[[noreturn]] void endAfterSoundFailure() { endBeforeShow(0); }

// The exports see every frame and every scene as the screen does.
void exportFrame(const PresentedFrame& frame) {
    exports::framePresented(frame.pixels, frame.dac, frame.tickCount, frame.number, frame.shownMicros);
}

}  // namespace

void releaseResources() {
    unlockExtended(ExtendedHandle);
    if (freeExtended(ExtendedHandle) != 1) platform::writeLine("Unable to free XMS...");
    releaseBlocks();
    removeTickClock();
}

void resetEngine() {
    resetTickClock();
    resetShow();
    platform::resetExtended();
}

void buildPrecomputedMaps() {
    // The terrain is the first user of the shared generator, so it is the same on every run.
    buildLandscapeTables();
    buildHeightMap();
    buildShadeMap();
    fillRowOffsets();
}

namespace {

// The memory unit's banner and the 320 KB block, the tick clock, the glyphs, the four blocks,
// then the pack loaded into the extended block.
void startMemoryAndPack(const ShowOptions& options) {
    if (!initFlatMemory()) endBeforeShow(0);
    ExtendedHandle = allocExtended(320);
    if (ExtendedHandle == 0xFFFF) endBeforeShow(0, "Error allocating continuous block of 320KB");
    installTickClock();
    expandFont();
    if (!reserveBlocks()) {
        removeTickClock();
        freeExtended(ExtendedHandle);
        endBeforeShow(0, "Not enough memory for the four 64 KB blocks");
    }
    Started = StartedUpTo::Resources;
    PackBase = lockExtended(ExtendedHandle);
    // Deviation: a failed lock would have the decoders read address 0; it ends like a failed
    // allocation instead.
    if (PackBase == 0) endBeforeShow(0, "Error allocating continuous block of 320KB");
    PackStart = PackBase;
    if (openForReading(platform::packFilePath(), PackFileHandle) != 0) {
        if (options.pack.empty()) endBeforeShow(0);
        // Deviation: a pack named on the command line that cannot be opened is said so.
        endBeforeShow(2, {}, "cannot open the pack file " + options.pack + ": " + platform::fileError());
    }
    if (loadFileTail(PackFileHandle, HeightMap, PackSize, PackBase) != 0) {
        if (options.pack.empty()) endBeforeShow(0, "No file encontrado...");
        // Deviation: the original's line names no file; the pack named on the command line is.
        endBeforeShow(2, "No file encontrado...", "no pack in " + options.pack + ": " + platform::fileError());
    }
    // Deviation: another pack is outside input, so it is walked once before the show.
    if (!options.pack.empty()) {
        std::string reason;
        if (!checkPack(reason)) endBeforeShow(2, {}, options.pack + " is not a usable pack: " + reason);
    }
}

// False with a message when the span to play is not in the show. An inspection plays up to its
// frame.
bool runShow(const ShowOptions& options, std::string& error) {
    try {
        const std::string end = options.inspectFrame != 0 ? std::to_string(options.inspectFrame) : options.end;
        ViewerSettings viewer{options.start,           end,
                              {options.volume, false}, exportFrame,
                              exports::markScene,      view::parseFrameSize(options.size).value_or(view::FrameSize{})};
        return runViewedShow(viewer, error);
    } catch (const ShowStopped&) {
        // The viewer ended the show early; shutdown follows as after the last scene.
    }
    return true;
}

// The study of the frame asked for, written once the show has come to it; nothing when it has
// not, or when the run is to keep no output.
bool finishInspection(const ShowOptions& options, std::string& error) {
    const FrameStudy& study = lastStudy();
    const bool reached = study.frame == options.inspectFrame;
    const bool written =
        reached && platform::abandoningSignal() == 0 && writeInspection(options.inspectTo, study, error);
    stopStudy();
    if (!reached && error.empty())
        error = "the show ended before frame " + std::to_string(options.inspectFrame) + ": nothing was inspected";
    return written;
}

}  // namespace

int runProgram(const ShowOptions& options) {
    if (const auto blur = findBlurVariant(options.blur)) selectBlurVariant(*blur);
    if (!options.pack.empty()) platform::setPackFilePath(options.pack);
    if (options.sound != "ask") setScriptedAnswers(options.sound == "gus" ? "1231" : "2");
    exports::SinkOptions sinks{
        options.frameLog, options.framesDir, options.record, options.contactSheet,
        options.quality == "archive" ? exports::VideoQuality::Archive : exports::VideoQuality::Standard};
    std::string sinkError, reason;
    // Deviation: every output is checked before anything starts, and opened only once the pack
    // and the answers are there, so that no refusal leaves an output behind.
    if (!exports::checkSinks(sinks, sinkError) ||
        (options.inspectFrame != 0 && !checkInspectionDirectory(options.inspectTo, sinkError))) {
        std::fprintf(stderr, "zarno2: %s\n", sinkError.c_str());
        return 2;
    }
    // Only a window takes screenshots; a directory named for them is checked as an output is.
    // The current directory is not: a shot that cannot be written there is told when it is taken.
    if (!options.headless && !options.shots.empty() && !platform::checkOutputDirectory(options.shots, reason)) {
        // The reason begins with the directory's name, said once.
        const std::string named = options.shots + ": ";
        if (reason.rfind(named, 0) == 0) reason.erase(0, named.size());
        std::fprintf(stderr, "zarno2: cannot use the screenshot directory %s: %s\n", options.shots.c_str(),
                     reason.c_str());
        return 2;
    }
    platform::setHeardVolume({options.volume, false});
    setSoundFailureExit(endAfterSoundFailure);

    try {
        startMemoryAndPack(options);
        resetSoundSettings();
        platform::writeLine("");
        platform::writeLine("Demo: Los Rulomes de la Zarno (Zarno Dos)");
        if (!chooseSoundSetup()) endBeforeShow(0);
        exports::openShutter(options.shots);
        if (!exports::openSinks(sinks, sinkError)) endBeforeShow(2, {}, sinkError);
        startSound();
        buildPrecomputedMaps();
        fadeToBlack();
        ModuleHandle = startMusic(0);
        MusicStarted = true;
        Started = StartedUpTo::Screen;
        std::string windowFailure;
        // The study sees the palette loaded for the first frame.
        if (options.inspectFrame != 0) startStudy({options.inspectFrame});
        // Deviation: the original drew into video memory whether or not a screen showed it; a
        // show whose window cannot open is stopped with the reason and exit code 1.
        if (!enterGraphics(windowFailure)) endBeforeShow(1, {}, "cannot open the window: " + windowFailure);
    } catch (const std::bad_alloc&) {
        // Deviation: memory that runs out during start-up ends the program as the original's
        // failed allocations did, with a line and exit code 0, not with an abort.
        endBeforeShow(0, {}, "not enough memory to start the show");
    }

    std::string spanError;
    if (!runShow(options, spanError)) endBeforeShow(2, {}, spanError);

    MusicStarted = false;
    stopMusic(ModuleHandle);
    stopSound();
    // A hang-up or Ctrl+\ keeps nothing; the end of the show, or Ctrl+C or SIGTERM during it,
    // finishes every output with what was shown.
    sinkError.clear();
    if (platform::abandoningSignal() != 0)
        exports::abandonSinks();
    else if (!exports::closeSinks(sinkError))
        SinkFailureCode = 1;
    std::string inspectError;
    if (options.inspectFrame != 0 && !finishInspection(options, inspectError)) SinkFailureCode = 1;
    // A shot that could not be written was told on its line as it was taken; it is not told
    // again, but the run still ends with 1.
    std::string shotError;
    if (!exports::closeShutter(shotError)) SinkFailureCode = 1;
    releaseResources();
    enterTextMode();
    platform::writeDollarText(FarewellLine);
    for (const std::string& error : {sinkError, inspectError})
        if (!error.empty()) std::fprintf(stderr, "zarno2: %s\n", error.c_str());
    return SinkFailureCode;
}

}  // namespace zarno
