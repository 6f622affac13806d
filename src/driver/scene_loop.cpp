/*
 * Finds a scene's name by its number from 1 and the number by its name, and tells one optional
 * observer whenever a scene begins.
 */
#include "driver/scene_loop.h"

#include "driver/show_places.h"

namespace zarno {

namespace {
SceneObserver Observer = nullptr;
}

void setSceneObserver(SceneObserver observer) { Observer = observer; }

std::string_view sceneName(uint8_t number) {
    return number == 0 || number > SceneNames.size() ? std::string_view{} : SceneNames[number - 1];
}

void beginScene(const char* name) {
    SceneNumber = 0;
    for (size_t i = 0; i < SceneNames.size(); ++i)
        if (SceneNames[i] == name) SceneNumber = static_cast<uint8_t>(i + 1);
    // SceneNumber is already set when the observer runs; a name not in the list leaves it 0.
    if (Observer) Observer(name);
}

}  // namespace zarno
