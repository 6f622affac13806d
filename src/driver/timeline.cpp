// The three acts as one list of scenes, for playing the show from any scene's start.
#include <span>
#include <tuple>

#include "driver/acts.h"
#include "driver/show_places.h"

namespace zarno {

static_assert(std::tuple_size_v<decltype(OpeningScenes)> + std::tuple_size_v<decltype(MiddleScenes)> +
                  std::tuple_size_v<decltype(ClosingScenes)> ==
              std::tuple_size_v<decltype(SceneNames)>);

void playShowFrom(uint8_t first) {
    using Act = std::span<const ScenePlayer>;
    unsigned number = 1;
    for (const Act act : {Act(OpeningScenes), Act(MiddleScenes), Act(ClosingScenes)})
        for (const ScenePlayer play : act)
            if (number++ >= first) play();
}

}  // namespace zarno
