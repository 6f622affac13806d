/*
 * Queues the keys a screen hands over and gives them out one per poll, a scripted key due for that
 * frame going first. One mutex guards the queue, the script and the position in it, so keys may be
 * pressed on another thread than the polling one. The state listener and the rest function lie
 * outside that lock.
 */
#include "platform/viewer_keys.h"

#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/video.h"

namespace zarno::platform {

namespace {

struct PressedKey {
    ViewerKey key;
    uint32_t value;
};

std::mutex Mutex;
std::deque<PressedKey> Pressed;
std::vector<ScriptedKey> Script;
size_t ScriptNext = 0;

bool scriptedDue(uint32_t presented) {
    // The match is exact and looks only at the next entry: one with frameAfter 5 is passed over at
    // 4 and at 6 and holds back those behind it.
    return ScriptNext < Script.size() && Script[ScriptNext].frameAfter == presented;
}

}  // namespace

void pressViewerKey(ViewerKey key, uint32_t value) {
    std::lock_guard lock(Mutex);
    Pressed.push_back({key, value});
}

void scriptViewerKeys(std::vector<ScriptedKey> keys) {
    std::lock_guard lock(Mutex);
    Pressed.clear();
    Script = std::move(keys);
    ScriptNext = 0;
}

KeyPoll pollViewerKey(uint32_t presented) {
    std::lock_guard lock(Mutex);
    if (scriptedDue(presented)) {
        const ScriptedKey& due = Script[ScriptNext++];
        return {true, due.key, due.value};
    }
    if (Pressed.empty()) return {};
    const PressedKey first = Pressed.front();
    Pressed.pop_front();
    return {false, first.key, first.value};
}

bool viewerKeysCanCome(uint32_t presented) {
    {
        std::lock_guard lock(Mutex);
        if (scriptedDue(presented) || !Pressed.empty()) return true;
    }
    // Asked after the lock is released, so the screen's code never runs under this mutex.
    return windowOpen();
}

namespace {

void (*StateListener)(const ViewerState&) = nullptr;

void sleepBetweenPolls(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void (*PollRest)(int) = sleepBetweenPolls;

}  // namespace

void tellViewerState(const ViewerState& state) {
    if (StateListener) StateListener(state);
}

void setViewerStateListener(void (*listener)(const ViewerState&)) { StateListener = listener; }

void restBetweenPolls(int milliseconds) { PollRest(milliseconds); }

// Null brings back the thread sleep, so PollRest can be called untested.
void setPollRest(void (*rest)(int)) { PollRest = rest ? rest : sleepBetweenPolls; }

}  // namespace zarno::platform
