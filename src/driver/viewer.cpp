// Deviation: the PC's show ran once from start to end; on a desktop it can be paused, stepped,
// cut to a span and moved to any frame. Every move goes by replaying the show, from the start of
// the scene the frame wanted lies in where its state was kept, else from the show's start, with
// nothing shown and the clock and the music held, up to the frame before the one wanted: the show
// is deterministic, so that frame comes out as an uninterrupted run draws it.
#include "driver/viewer.h"

#include <algorithm>
#include <cstdio>

#include "core/buffers.h"
#include "display/present.h"
#include "driver/acts.h"
#include "driver/inspector.h"
#include "driver/show_snapshots.h"
#include "driver/show_state.h"
#include "export/frame_log.h"
#include "export/recorder.h"
#include "export/shutter.h"
#include "platform/dac.h"
#include "platform/heard_volume.h"
#include "platform/key_map.h"
#include "platform/platform.h"
#include "platform/sound_kit.h"
#include "platform/tick_audio.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "platform/viewer_keys.h"

namespace zarno {

namespace {

// Thrown out of a present to replay the show up to a frame, or up to a place that the map must
// give first: a scene start, a frame past the one on screen, the show's end or a tenth of it.
struct Seek {
    enum Kind { ToFrame, NextScene, PreviousScene, Skip, ToEnd, ToTenth } kind;
    uint32_t frame;      // ToFrame: the frame wanted; otherwise the frame on screen at the key
    int64_t amount = 0;  // Skip: microseconds of show time on (or back); ToTenth: the tenths
};

constexpr int64_t SkipMicros = 5000000;
constexpr int64_t LongSkipMicros = 10000000;

struct State {
    ViewerSettings settings;
    ShowState start;  // the show's state at its start, where a replay begins when no scene's was kept
    ShowSnapshots snapshots;
    bool keeping = false;    // the show can be moved: every scene start and the music are kept
    uint8_t firstScene = 1;  // the scene the acts are played from
    ShowMap map;
    bool mapped = false;
    bool mapping = false;  // the whole show replayed to find where its scenes begin
    uint32_t target = 0;   // replaying until the frame before this one has been presented
    uint32_t last = 0;     // the last frame to show; 0 for the show's own end
    bool paused = false;
    bool stepping = false;  // paused, with one frame to show before the pause goes on
    bool moved = false;     // the frames moved while the music was held: it follows on release
    bool noWindowSaid = false;
    std::string scene;         // the scene of the frames being presented
    bool sceneUntold = false;  // a replay ended inside it: the observers hear of it first
    // Whether the frames since the show or the last move began kept the show's step: one timer
    // interrupt from one present to the next, as the show has them. A run in real time that
    // falls a whole tick behind (the machine stalled) takes the ticks it missed at once, and its
    // frames from there on are its own, no longer the show's.
    bool inStep = true;
    bool counting = false;    // a present has been counted since
    uint64_t interrupts = 0;  // the timer's interrupts at the last present
};

State V;

void runActs() { playShowFrom(V.firstScene); }

// Once the show can be moved (a window shows it, or a key came), the state at every scene's start
// and the music as it is mixed are kept from then on, so that a move replays at most one scene
// and the music goes on from its place at once.
constexpr uint32_t MusicAfterTheShow = 64;  // ticks of music kept past the last frame

void startKeeping() {
    if (V.keeping) return;
    V.keeping = true;
    platform::keepMusic(exports::ShowFrames + MusicAfterTheShow);
}

void tellState() {
    const view::Volume volume = platform::heardVolume();
    platform::tellViewerState({PresentCount, V.map.frames, V.paused, volume.level, volume.muted});
}

void updateTitle() {
    const view::Volume volume = platform::heardVolume();
    platform::setWindowTitle(viewerTitle(V.paused, PresentCount, V.scene, volume.level, volume.muted));
    tellState();
}

// The clock, the music and the tick audio stop together and go on together; after a move the
// music is set where an uninterrupted run has it at the frame on screen.
void holdShow() {
    platform::holdTimer(true);
    platform::holdMusic(true);
    platform::holdTickOutput();
}

void releaseShow() {
    if (V.moved) platform::setMusicPosition(PresentCount);
    V.moved = false;
    platform::resumeTickOutputAt(PresentCount);
    platform::holdMusic(false);
    platform::holdTimer(false);
}

void endReplay() {
    V.target = 0;
    V.moved = true;
    V.sceneUntold = true;
    setPresentsShown(true);
    // Paused, the title tells of the frame reached once it is shown.
    if (!V.paused) releaseShow();
}

// From the start of the scene `target` lies in, where it was kept, else from the show's start,
// with nothing shown, to the frame before `target`.
void beginReplay(uint32_t target) {
    const auto kept = V.snapshots.latestAtOrBefore(target - 1);
    if (kept) {
        V.snapshots.restore(kept->scene);
        V.firstScene = kept->scene;
    } else {
        V.start.restore();
        V.firstScene = 1;
    }
    V.inStep = true;
    V.counting = false;
    V.scene.clear();
    V.target = target;
    setPresentsShown(false);
    holdShow();
    if (PresentCount + 1 >= target) endReplay();
}

void mapShow() {
    V.start.restore();
    V.firstScene = 1;
    V.map = ShowMap{};
    V.mapping = true;
    setPresentsShown(false);
    holdShow();
    runActs();
    V.map.frames = PresentCount;
    V.mapping = false;
    V.mapped = true;
}

// Only a move back to a frame before the one on screen surely stays inside the show.
bool needsMap(const Seek& seek) {
    if (seek.kind == Seek::ToFrame) return seek.frame > PresentCount;
    return !(seek.kind == Seek::Skip && seek.amount < 0);
}

uint32_t resolve(const Seek& seek) {
    if (needsMap(seek) && !V.mapped) mapShow();
    const uint32_t last = std::max<uint32_t>(V.map.frames, 1);
    switch (seek.kind) {
        case Seek::NextScene: return nextSceneStart(V.map, seek.frame);
        case Seek::PreviousScene: return previousSceneStart(V.map, seek.frame);
        case Seek::Skip: {
            const uint32_t frame = frameAtTime(frameTime(seek.frame) + seek.amount);
            return seek.amount < 0 ? frame : std::min(frame, last);
        }
        case Seek::ToEnd: return last;
        case Seek::ToTenth: return frameAtTime(frameTime(last) * seek.amount / 10);
        case Seek::ToFrame: break;
    }
    const uint32_t frame = std::max<uint32_t>(seek.frame, 1);
    return V.mapped ? std::min(frame, last) : frame;
}

void pause() {
    V.paused = true;
    holdShow();
    updateTitle();
}

// A run that has left the show's step pauses on the show's own frame of the number by the
// replay every move takes, so that what is paused, stepped from and shot is the show's.
void pauseOnTheShow(uint32_t frame) {
    pause();
    if (!V.inStep || platform::timerCalls() != V.interrupts) throw Seek{Seek::ToFrame, frame};
}

void countStep() {
    const uint64_t now = platform::timerCalls();
    if (V.counting && now - V.interrupts != 1) V.inStep = false;
    V.counting = true;
    V.interrupts = now;
}

void resume() {
    V.paused = false;
    releaseShow();
    updateTitle();
}

void shootAsShown() {
    std::vector<uint8_t> rgb;
    int width = V.settings.shotSize.width, height = V.settings.shotSize.height;
    if (platform::shownPicture(rgb, width, height)) {
        exports::takeShownShot(PresentCount, std::move(rgb), width, height);
    } else if (!V.noWindowSaid) {
        std::fprintf(stderr, "zarno2: no window shows the picture, so there is no shot of it as shown\n");
        V.noWindowSaid = true;
    }
}

void setVolume(view::Volume volume) {
    platform::setHeardVolume(volume);
    updateTitle();
}

void stepOn() {
    if (!V.paused) pauseOnTheShow(PresentCount + 1);
    V.stepping = true;
}

void stepBack() {
    if (!V.paused) pause();
    if (PresentCount > 1) throw Seek{Seek::ToFrame, PresentCount - 1};
}

void act(platform::ViewerKey key, uint32_t value) {
    using platform::ViewerKey;
    startKeeping();
    switch (key) {
        case ViewerKey::Pause: V.paused ? resume() : pauseOnTheShow(PresentCount); break;
        case ViewerKey::NextFrame: stepOn(); break;
        case ViewerKey::PreviousFrame: stepBack(); break;
        case ViewerKey::Forward:
            if (V.paused)
                stepOn();
            else
                throw Seek{Seek::Skip, PresentCount, SkipMicros};
            break;
        case ViewerKey::Back:
            if (V.paused)
                stepBack();
            else
                throw Seek{Seek::Skip, PresentCount, -SkipMicros};
            break;
        case ViewerKey::ForwardLong: throw Seek{Seek::Skip, PresentCount, LongSkipMicros};
        case ViewerKey::BackLong: throw Seek{Seek::Skip, PresentCount, -LongSkipMicros};
        case ViewerKey::NextScene: throw Seek{Seek::NextScene, PresentCount};
        case ViewerKey::PreviousScene: throw Seek{Seek::PreviousScene, PresentCount};
        case ViewerKey::ShowStart: throw Seek{Seek::ToFrame, 1};
        case ViewerKey::ShowEnd:
            if (!V.paused) pause();
            throw Seek{Seek::ToEnd, PresentCount};
        case ViewerKey::ToTenth: throw Seek{Seek::ToTenth, PresentCount, std::min<int64_t>(value, 9)};
        case ViewerKey::ToFrame: throw Seek{Seek::ToFrame, value};
        case ViewerKey::EndShow: platform::requestQuit(); break;
        case ViewerKey::Shot: exports::takeShot(PresentCount, FrameBuffer, platform::dac()); break;
        case ViewerKey::ShotAsShown: shootAsShown(); break;
        case ViewerKey::Louder: setVolume(view::louder(platform::heardVolume())); break;
        case ViewerKey::Quieter: setVolume(view::quieter(platform::heardVolume())); break;
        case ViewerKey::Mute: setVolume(view::toggledMute(platform::heardVolume())); break;
        case ViewerKey::SetVolume: setVolume({int(std::min<uint32_t>(value, view::FullVolume)), false}); break;
        case ViewerKey::CrtLook: platform::switchWindow(platform::WindowSwitch::CrtLook); break;
        case ViewerKey::FullScreen: platform::switchWindow(platform::WindowSwitch::FullScreen); break;
        case ViewerKey::Inspect:
        case ViewerKey::NextStage:
        case ViewerKey::PreviousStage:
        case ViewerKey::ProbeLeft:
        case ViewerKey::ProbeRight:
        case ViewerKey::ProbeUp:
        case ViewerKey::ProbeDown:
        case ViewerKey::ProbeAt:
            // The frame on screen made again, now watched.
            if (inspectorKey(key, value, V.paused)) throw Seek{Seek::ToFrame, PresentCount};
            break;
    }
}

// The keys pressed since the last frame, without waiting. The keys after a step wait for the
// frame it steps to: a shot after it is a shot of that frame.
void takeKeys() {
    while (!V.stepping) {
        const platform::KeyPoll poll = platform::pollViewerKey(PresentCount);
        if (poll.key)
            act(*poll.key, poll.value);
        else if (!poll.polled)
            return;
    }
}

// While paused the window stays responsive; when no key can come any more, the show goes on.
void waitWhilePaused() {
    constexpr int PollInterval = 10;
    while (V.paused && !V.stepping) {
        if (platform::quitRequested()) throw ShowStopped{};
        platform::KeyPoll poll = platform::pollViewerKey(PresentCount);
        if (!poll.key && !poll.polled) {
            platform::pumpEvents();
            poll = platform::pollViewerKey(PresentCount);
        }
        if (poll.key) {
            act(*poll.key, poll.value);
            continue;
        }
        if (poll.polled) continue;
        if (!platform::viewerKeysCanCome(PresentCount)) {
            resume();
            return;
        }
        platform::restBetweenPolls(PollInterval);
    }
}

// After every present, shown or replayed.
void steer() {
    if (V.mapping) return;
    countStep();
    if (V.target != 0) {
        if (PresentCount + 1 >= V.target) endReplay();
        return;
    }
    if (V.last != 0 && PresentCount >= V.last) throw ShowStopped{};
    if (V.stepping) {
        V.stepping = false;
        V.moved = true;
    }
    tellState();
    takeKeys();
    if (V.paused) {
        updateTitle();
        waitWhilePaused();
    }
}

void control() {
    steer();
    // Deviation: the viewer may end the show; the driver then runs the normal shutdown.
    if (platform::quitRequested()) throw ShowStopped{};
}

// A scene's start is kept from a replay, which keeps the show's step by its held clock, and from
// the run as it is shown while that keeps it too, with no interrupt since the last present: a
// run that stalled is at its own frames, not the show's.
void keepSceneStart() {
    const bool showsStep = V.mapping || V.target != 0 || (V.inStep && platform::timerCalls() == V.interrupts);
    if (V.keeping && showsStep) V.snapshots.keep(SceneNumber, PresentCount);
}

void onScene(const char* name) {
    keepSceneStart();
    V.scene = name ? name : "";
    if (V.mapping) {
        V.map.scenes.push_back({V.scene, PresentCount + 1});
        return;
    }
    if (V.target != 0) return;
    V.sceneUntold = false;
    if (V.settings.scenes) V.settings.scenes(name);
}

// A replay ends after the frame before the one wanted, which may or may not begin a scene: the
// scene is told with the frame when no beginning told it first.
void onFrame(const PresentedFrame& frame) {
    if (V.sceneUntold && V.settings.scenes && !V.scene.empty()) V.settings.scenes(V.scene.c_str());
    V.sceneUntold = false;
    if (V.settings.frames) V.settings.frames(frame);
}

// The viewer is connected to the presents and the scenes for its run only: whatever way the show
// ends, the engine is left as a plain run leaves it.
struct Uninstall {
    ~Uninstall() {
        setPresentControl(nullptr);
        setPresentObserver(nullptr);
        setSceneObserver(nullptr);
        setPresentsShown(true);
        V.target = 0;
        V.mapping = false;
        if (V.paused || platform::timerHeld()) {
            V.paused = false;
            releaseShow();
        }
    }
};

bool resolveSpan(uint32_t& first, std::string& error) {
    const Place& from = V.settings.start;
    const Place& to = V.settings.end;
    std::string why = from.why;
    first = 1;
    if (from.given() && (!why.empty() || !firstFrameOf(from, V.map, first, why))) {
        error = "--start " + from.text + ": " + why;
        return false;
    }
    why = to.why;
    if (to.given() && (!why.empty() || !lastFrameOf(to, V.map, V.last, why))) {
        error = "--end " + to.text + ": " + why;
        return false;
    }
    if (V.last != 0 && V.last < first) {
        error = "--end " + to.text + " comes before --start " + from.text;
        return false;
    }
    return true;
}

// The show from its start, or a replay after each seek, until it ends or stops.
bool viewShow(const ViewerSettings& settings, std::string& error) {
    V = State{};
    V.settings = settings;
    platform::setHeardVolume(settings.volume);
    V.start.keep();
    // The show's sound is counted from here, as its frames are: a resume puts the count at the
    // frame on screen, so the ticks start-up spent (the fade, on a real clock) are not counted.
    platform::resumeTickOutputAt(0);
    if (platform::windowOpen()) startKeeping();
    setSceneObserver(onScene);
    setPresentObserver(onFrame);
    setPresentControl(control);
    Uninstall uninstall;

    uint32_t from = 1;
    if (settings.start.given() || settings.end.given()) {
        mapShow();
        if (!resolveSpan(from, error)) return false;
        exports::setRecordingLength(int((V.last != 0 ? V.last : V.map.frames) - from + 1));
    }
    bool replay = V.mapped;  // after the map the engine must go back to the show's start
    for (;;) {
        try {
            if (replay) beginReplay(from);
            runActs();
            return true;
        } catch (const Seek& seek) {
            from = resolve(seek);
            replay = true;
        }
    }
}

}  // namespace

bool runViewedShow(const ViewerSettings& settings, std::string& error) {
    try {
        return viewShow(settings, error);
    } catch (const ShowStopped&) {
        return true;
    }
}

KeptForMoves keptForMoves() { return {V.snapshots.bytes(), platform::keptMusicBytes()}; }

std::string viewerHelp() {
    std::string text = "In the window (and in the page):\n" + platform::keyHelpText() +
                       "\n"
                       "Places for --start and --end: a frame number (from 1); a show time, as 1:05,\n"
                       "1:05.3, 65.3 (seconds) or 1m05s, which names the frame on screen then; or a\n"
                       "scene (--end SCENE ends with that scene's last frame), written with blanks or\n"
                       "with _ as in the frame log:\n";
    std::string line = " ";
    for (std::string_view name : SceneNames) {
        const std::string token = " " + exports::sceneToken(name);
        if (line.size() + token.size() > 79) {
            text += line + "\n";
            line = " ";
        }
        line += token;
    }
    return text + line + "\n";
}

}  // namespace zarno
