#include "driver/lifecycle.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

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
#include "driver/inspector.h"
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
#include "platform/settings_file.h"
#include "platform/sound_kit.h"
#include "platform/tick_audio.h"
#include "platform/whole_file.h"
#include "store/extended_block.h"
#include "store/pack.h"
#include "timing/tick_clock.h"

namespace zarno {

namespace {

using namespace std::string_view_literals;

// "■" is code page 437's FEh. One line feed, no carriage return, then the console's "$".
const std::string_view ShowTitle = "Los Rulomes de la Zarno (Zarno Dos)";
const std::string_view FarewellLine = "ZARNO 2: Los Rulomes de la Zarno \xFE kolvira \xFE zarno2@example.net\n$"sv;

// The exports see every frame and every scene as the screen does.
void exportFrame(const PresentedFrame& frame) {
    exports::framePresented(frame.pixels, frame.dac, frame.tickCount, frame.number, frame.shownMicros);
}

// The hash of the whole mixed audio, after the farewell; false when it could not be written.
bool reportAudioHash() {
    char line[32];
    std::snprintf(line, sizeof line, "audio %016llx", static_cast<unsigned long long>(platform::mixedAudioHash()));
    return platform::reportLine(line);
}

// How a run ends. A show that was played has its outputs finished and ends with the farewell;
// any other way out drops the outputs and ends with the original's line (if any) on standard
// output and our reason (if any) on standard error. Nothing was shown then, so no output is kept;
// whatever was there before stays as it was.
struct Ending {
    int code = 0;
    std::string_view line;
    std::string reason;
    bool showed = false;
};

// A sound failure has said "GUS Error" and undone the sound's steps; the rest ends as every way
// out does, with 0.
const Ending SoundFailed{};

// Start-up as one object: each step that succeeds arms its undo, and every way out, the end of
// the show included, runs the armed undos in one order, the shutdown's (end).
class StartUp {
public:
    explicit StartUp(const ShowOptions& options);
    int run();

private:
    bool checkOutputs();
    bool checkOutputsApart();
    bool startMemoryAndPack();
    bool startSoundAndScreen();
    bool stop(int code, std::string_view line = {}, std::string reason = {});
    int end(Ending ending);
    void releaseHeld();
    bool finishInspection(std::string& error);
    void sayEnding(const Ending& ending, const std::vector<std::string>& errors) const;

    // What is done and not undone yet, in the order end() undoes it. The extended block, the tick
    // clock and the four blocks, once all are held, go together (releaseResources).
    struct Done {
        bool music = false, sound = false, outputs = false, study = false, shutter = false;
        bool extendedBlock = false, tickClock = false, blocks = false;
        bool screen = false;  // graphics mode entered, or tried: text mode puts the screen back
    };

    const ShowOptions& options_;
    exports::SinkOptions sinks_;
    Done done_;
    void* module_ = nullptr;
    Ending ending_;  // the way out a failed step took
};

// The video's frames as the window would show them at the video's size.
exports::VideoPicture videoPicture(const ShowOptions& o) {
    const view::FrameSize standard{exports::VideoWidth, exports::VideoHeight};
    return {o.crt, o.size.width != 0 ? o.size : standard, o.scale, o.aspect};
}

StartUp::StartUp(const ShowOptions& options)
    : options_(options),
      sinks_{options.frameLog,
             options.framesDir,
             options.record,
             options.contactSheet,
             options.quality,
             videoPicture(options),
             {std::string(ShowTitle), std::string(ZARNO_RELEASE_DATE).substr(0, 4)},
             options.audio,
             options.size} {}

// A step failed: false, with the way out it takes.
bool StartUp::stop(int code, std::string_view line, std::string reason) {
    ending_ = {code, line, std::move(reason), false};
    return false;
}

// Deviation: every output is checked before anything starts, and opened only once the pack and
// the answers are there, so that no refusal leaves an output behind.
bool StartUp::checkOutputs() {
    std::string error;
    if (!exports::checkSinks(sinks_, error)) return stop(2, {}, error);
    if (options_.inspectFrame != 0 && !checkInspectionDirectory(options_.inspectTo, error)) return stop(2, {}, error);
    // Only a window takes screenshots; a directory named for them is checked as an output is.
    // The current directory is not: a shot that cannot be written there is told when it is taken.
    if (!options_.headless && !options_.shots.empty() && !platform::checkOutputDirectory(options_.shots, error)) {
        // The reason begins with the directory's name, said once.
        const std::string named = options_.shots + ": ";
        if (error.rfind(named, 0) == 0) error.erase(0, named.size());
        return stop(2, {}, "cannot use the screenshot directory " + options_.shots + ": " + error);
    }
    return checkOutputsApart();
}

// Deviation: an output that is another output, or a file the run reads (the pack, the module,
// the settings file, the program itself), would be lost when the run writes it; the files
// themselves are compared, whatever names and links lead to them.
bool StartUp::checkOutputsApart() {
    struct Named {
        const char* what;
        std::string path;
        bool input = false;
    };
    const std::vector<Named> files = {{"the frame log", options_.frameLog},
                                      {"the video", options_.record},
                                      {"the contact sheet", options_.contactSheet}};
    std::vector<Named> rivals = {{"the frame directory", options_.framesDir},
                                 {"the inspection's directory", options_.inspectTo},
                                 {"the screenshot directory", options_.headless ? "" : options_.shots},
                                 {"the pack the show is played from", platform::packFilePath(), true},
                                 {"the module", platform::findModuleFile(ModuleFileName), true},
                                 {"the settings file", platform::settingsFilePath(), true},
                                 {"the program itself", "/proc/self/exe", true}};
    // Each file output against the ones after it, the directories and the inputs.
    for (auto file = files.rbegin(); file != files.rend(); rivals.insert(rivals.begin(), *file++)) {
        if (file->path.empty()) continue;
        for (const Named& rival : rivals)
            if (platform::sameFile(file->path, rival.path))
                return stop(
                    2, {},
                    std::string(file->what) + " " + file->path + " is " + rival.what +
                        (rival.input ? ": give the output another name" : " too: give each output its own name"));
    }
    return true;
}

// The memory unit's banner and the 320 KB block, the tick clock, the glyphs, the four blocks,
// then the pack loaded into the extended block.
bool StartUp::startMemoryAndPack() {
    if (!initFlatMemory()) return stop(0);
    ExtendedHandle = allocExtended(320);
    if (ExtendedHandle == 0xFFFF) return stop(0, "Error allocating continuous block of 320KB");
    done_.extendedBlock = true;
    installTickClock();
    done_.tickClock = true;
    expandFont();
    if (!reserveBlocks()) return stop(0, "Not enough memory for the four 64 KB blocks");
    done_.blocks = true;
    PackBase = lockExtended(ExtendedHandle);
    // Deviation: a failed lock would have the decoders read address 0; it ends like a failed
    // allocation instead.
    if (PackBase == 0) return stop(0, "Error allocating continuous block of 320KB");
    PackStart = PackBase;
    const std::string& pack = options_.pack;
    if (openForReading(platform::packFilePath(), PackFileHandle) != 0) {
        if (pack.empty()) return stop(0);
        // Deviation: a pack named on the command line that cannot be opened is said so.
        return stop(2, {}, "cannot open the pack file " + pack + ": " + platform::fileError());
    }
    if (loadFileTail(PackFileHandle, HeightMap, PackSize, PackBase) != 0) {
        if (pack.empty()) return stop(0, "No file encontrado...");
        // Deviation: the original's line names no file; the pack named on the command line is.
        return stop(2, "No file encontrado...", "no pack in " + pack + ": " + platform::fileError());
    }
    // Deviation: another pack is outside input, so it is walked once before the show.
    std::string reason;
    if (!pack.empty() && !checkPack(reason)) return stop(2, {}, pack + " is not a usable pack: " + reason);
    // Deviation: the original played whatever its file ended with; a program cut short or
    // stripped of its pack would play minutes of garbage, so the pack it carries has its
    // records followed first, at the cost of a few hundred reads.
    if (pack.empty() && !checkPackRecords(reason))
        return stop(2, {},
                    "the program carries no whole pack at its end (" + reason +
                        "): it was cut short or stripped; build or install it again, or give --pack");
    return true;
}

// The title lines and the four questions, the outputs, the sound device, the precomputed maps,
// the fade, the music and the screen. A failed sound step has said "GUS Error" itself.
bool StartUp::startSoundAndScreen() {
    resetSoundSettings();
    platform::writeLine("");
    platform::writeLine("Demo: " + std::string(ShowTitle));
    if (!chooseSoundSetup()) return stop(0);
    exports::openShutter(options_.shots);
    done_.shutter = true;
    std::string error;
    if (!exports::openSinks(sinks_, error)) return stop(2, {}, error);
    done_.outputs = true;
    if (!startSound()) return stop(0);
    done_.sound = true;
    buildPrecomputedMaps();
    fadeToBlack();
    module_ = startMusic(0);
    if (!module_) return stop(0);
    done_.music = true;
    done_.screen = true;
    // The study sees the palette loaded for the first frame.
    if (options_.inspectFrame != 0) {
        startStudy({options_.inspectFrame});
        done_.study = true;
    }
    if (options_.inspect && !options_.headless) startInspector();
    // Deviation: the original drew into video memory whether or not a screen showed it; a show
    // whose window cannot open is stopped with the reason and exit code 1.
    if (!enterGraphics(error)) return stop(1, {}, "cannot open the window: " + error);
    return true;
}

int StartUp::run() {
    if (options_.blur) selectBlurVariant(*options_.blur);
    if (!options_.pack.empty()) platform::setPackFilePath(options_.pack);
    if (options_.sound != SoundChoice::Ask) setScriptedAnswers(options_.sound == SoundChoice::Gus ? "1231" : "2");
    platform::setHeardVolume({options_.volume, false});
    if (!checkOutputs()) return end(ending_);
    try {
        if (!startMemoryAndPack() || !startSoundAndScreen()) return end(ending_);
    } catch (const std::bad_alloc&) {
        // Deviation: memory that runs out during start-up ends the program as the original's
        // failed allocations did, with a line and exit code 0, not with an abort.
        return end({0, {}, "not enough memory to start the show", false});
    }
    // An inspection plays up to its frame.
    const Place last = options_.inspectFrame != 0 ? Place(std::to_string(options_.inspectFrame)) : options_.end;
    ViewerSettings viewer{options_.start,     last,         {options_.volume, false}, exportFrame,
                          exports::markScene, options_.size};
    std::string spanError;
    try {
        if (!runViewedShow(viewer, spanError)) return end({2, {}, spanError, false});
    } catch (const std::bad_alloc&) {
        // Deviation: memory that runs out during the show (a copy for the outputs, a replay's
        // map) ends it as every failure does, with nothing kept, not with an abort.
        return end({1, {}, "not enough memory to go on with the show; no output was kept", false});
    }
    return end({0, {}, {}, true});
}

// The shutdown, and every way out before it: what is done is undone in this order.
int StartUp::end(Ending ending) {
    // A sound failure while the music or the sound stops ends the run as a sound failure.
    if (std::exchange(done_.music, false) && !stopMusic(module_)) ending = SoundFailed;
    if (std::exchange(done_.sound, false) && !stopSound()) ending = SoundFailed;
    // A hang-up or Ctrl+\ keeps nothing; the end of the show, or Ctrl+C or SIGTERM during it,
    // finishes every output with what was shown.
    std::string sinkError;
    if (std::exchange(done_.outputs, false)) {
        if (!ending.showed || platform::abandoningSignal() != 0)
            exports::abandonSinks();
        else if (!exports::closeSinks(sinkError))
            // Deviation: every path of the show ends with 0, but a video, frame or sheet that
            // could not be finished is a failure the caller must see: that run ends with 1.
            ending.code = 1;
    }
    std::string inspectError;
    if (std::exchange(done_.study, false)) {
        if (!ending.showed)
            stopStudy();
        else if (!finishInspection(inspectError))
            ending.code = 1;
    }
    // A shot that could not be written was told on its line as it was taken; it is not told
    // again, but the run still ends with 1.
    std::string shotError;
    if (std::exchange(done_.shutter, false) && !exports::closeShutter(shotError) && ending.showed) ending.code = 1;
    releaseHeld();
    if (std::exchange(done_.screen, false)) enterTextMode();
    sayEnding(ending, {sinkError, inspectError});
    if (ending.showed && options_.audioHash && !reportAudioHash() && ending.code == 0) ending.code = 1;
    return ending.code;
}

void StartUp::releaseHeld() {
    if (done_.blocks) {
        releaseResources();
    } else {
        if (done_.tickClock) removeTickClock();
        if (done_.extendedBlock) freeExtended(ExtendedHandle);
    }
    done_.blocks = done_.tickClock = done_.extendedBlock = false;
}

// The study of the frame asked for, written once the show has come to it; nothing when it has
// not, or when the run is to keep no output.
bool StartUp::finishInspection(std::string& error) {
    const FrameStudy& study = lastStudy();
    const bool reached = study.frame == options_.inspectFrame;
    const bool written =
        reached && platform::abandoningSignal() == 0 && writeInspection(options_.inspectTo, study, error);
    stopStudy();
    if (!reached && error.empty())
        error = "the show ended before frame " + std::to_string(options_.inspectFrame) + ": nothing was inspected";
    return written;
}

// After a show: the farewell, then each output that could not be finished.
void StartUp::sayEnding(const Ending& ending, const std::vector<std::string>& errors) const {
    if (ending.showed) {
        platform::writeDollarText(FarewellLine);
        for (const std::string& error : errors)
            if (!error.empty()) std::fprintf(stderr, "zarno2: %s\n", error.c_str());
        return;
    }
    if (!ending.line.empty()) platform::writeLine(ending.line);
    std::fflush(stdout);
    if (!ending.reason.empty()) std::fprintf(stderr, "zarno2: %s\n", ending.reason.c_str());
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

int runProgram(const ShowOptions& options) { return StartUp(options).run(); }

}  // namespace zarno
