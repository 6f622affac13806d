#include "platform/viewer_keys.h"

#include <deque>
#include <mutex>

#include "platform/video.h"

namespace zarno::platform {

namespace {

std::mutex Mutex;
std::deque<ViewerKey> Pressed;
std::vector<ScriptedKey> Script;
size_t ScriptNext = 0;

bool scriptedDue(uint32_t presented) {
    return ScriptNext < Script.size() && Script[ScriptNext].frameAfter == presented;
}

}  // namespace

void pressViewerKey(ViewerKey key) {
    std::lock_guard lock(Mutex);
    Pressed.push_back(key);
}

void scriptViewerKeys(std::vector<ScriptedKey> keys) {
    std::lock_guard lock(Mutex);
    Pressed.clear();
    Script = std::move(keys);
    ScriptNext = 0;
}

KeyPoll pollViewerKey(uint32_t presented) {
    std::lock_guard lock(Mutex);
    if (scriptedDue(presented)) return {true, Script[ScriptNext++].key};
    if (Pressed.empty()) return {};
    const ViewerKey key = Pressed.front();
    Pressed.pop_front();
    return {false, key};
}

bool viewerKeysCanCome(uint32_t presented) {
    {
        std::lock_guard lock(Mutex);
        if (scriptedDue(presented) || !Pressed.empty()) return true;
    }
    return windowOpen();
}

}  // namespace zarno::platform
