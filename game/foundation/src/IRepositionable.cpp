/*
 * Asks each IRepositionable found in the scene to reposition itself and returns how many there
 * were.
 */
#include "foundation/IRepositionable.h"

#include "engine/gameobject.h"

namespace HalvixGames {

int ScreenshotRepositioner::RepositionForSS() {
    const std::vector<IRepositionable*> live = Engine::FindObjectsOfType<IRepositionable>();
    for (IRepositionable* item : live) item->Reposition();
    return static_cast<int>(live.size());
}

}  // namespace HalvixGames
