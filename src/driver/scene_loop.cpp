#include "driver/scene_loop.h"

#include "core/study.h"

namespace zarno {

namespace {
SceneObserver Observer = nullptr;
}

void setSceneObserver(SceneObserver observer) { Observer = observer; }

void beginScene(const char* name) {
    if (Study) Study->scene(name);
    if (Observer) Observer(name);
}

}  // namespace zarno
