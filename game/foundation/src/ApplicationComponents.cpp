/*
 * Two wake-time components: one keeps its object active only on a mobile platform whose flag is
 * set, the other carries its object across scene loads.
 */
#include "foundation/ApplicationComponents.h"

#include "engine/gameobject.h"
#include "engine/object.h"
#include "foundation/ApplicationService.h"

namespace HalvixGames {

void PlatformDependencyHandler::Awake() {
    const bool keep = (ApplicationService::iOS() && isIOS) || (ApplicationService::Android() && isAndroid);
    gameObject()->SetActive(keep);
}

void PersistAcrossScenes::Awake() { Engine::DontDestroyOnLoad(gameObject()); }

}  // namespace HalvixGames
