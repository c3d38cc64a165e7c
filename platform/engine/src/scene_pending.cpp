// The list of asynchronous scene loads still in flight.

#include <string>
#include <vector>

#include "engine/scene.h"
#include "world.h"

namespace Engine {

// Paths keep the order of the world's sceneOps, unloads are skipped, and a path repeats if two
// unfinished loads share a build index.
std::vector<std::string> SceneManager::pendingLoads() {
    std::vector<std::string> out;
    const detail::World* w = detail::CurrentWorld();
    if (w == nullptr) return out;
    for (const detail::SceneOperation& e : w->sceneOps)
        if (e.load && !e.op->isDone()) out.push_back(GetScenePathByBuildIndex(e.buildIndex));
    return out;
}

// Shares its filter with pendingLoads(), so change both together or the count stops matching the
// list's length.
int SceneManager::pendingLoadCount() {
    const detail::World* w = detail::CurrentWorld();
    if (w == nullptr) return 0;
    int n = 0;
    for (const detail::SceneOperation& e : w->sceneOps)
        if (e.load && !e.op->isDone()) ++n;
    return n;
}

}  // namespace Engine
