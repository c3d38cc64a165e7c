/*
 * Calls Reposition on the components found to implement IRepositionable and returns how many were
 * called.
 */
#include "foundation/FastlaneRepositioner.h"

#include <vector>

#include "engine/gameobject.h"

namespace HalvixGames {

int FastlaneRepositioner::RepositionForSS() {
    // Weak handles: one reposition may destroy another component.
    std::vector<Engine::Ref<Engine::Component>> targets;
    for (IRepositionable* r : Engine::FindObjectsOfType<IRepositionable>())
        if (auto* c = dynamic_cast<Engine::Component*>(r)) targets.emplace_back(c);
    int asked = 0;
    for (const Engine::Ref<Engine::Component>& ref : targets) {
        // A handle whose component is gone gives null, and the cast keeps it null, so it is
        // neither called nor counted.
        if (auto* r = dynamic_cast<IRepositionable*>(ref.get())) {
            r->Reposition();
            ++asked;
        }
    }
    return asked;
}

}  // namespace HalvixGames
