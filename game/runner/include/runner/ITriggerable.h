#pragma once
// Contact receivers on the track. The runner's collider reports each new contact by calling TriggerEnter of
// the first receiver on the touched object; TriggerStay and TriggerExit are never called by the runner, and
// every receiver implements them as doing nothing. Each receiver kind acts on its first contact only, by its
// own means (its collider switched off, or a once flag).

#include <string_view>

namespace HalvixGames {

class BasePlayerController;

class ITriggerable {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ITriggerable";

    virtual ~ITriggerable() = default;
    /// A contact with the runner began. Called from the physics phase; may change the scene.
    virtual void TriggerEnter(BasePlayerController* basePlayerController) = 0;
    /// Kept for the interface; never called by the runner.
    virtual void TriggerStay(BasePlayerController* basePlayerController) = 0;
    /// Kept for the interface; never called by the runner.
    virtual void TriggerExit(BasePlayerController* basePlayerController) = 0;
};

}  // namespace HalvixGames
