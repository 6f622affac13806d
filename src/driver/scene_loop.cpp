#include "driver/scene_loop.h"

namespace zarno {

namespace {
SceneObserver Observer = nullptr;
}

void setSceneObserver(SceneObserver observer) { Observer = observer; }

void beginScene(const char* name) {
    if (Observer) Observer(name);
}

}  // namespace zarno
