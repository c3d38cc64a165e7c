#pragma once
// Engine::FindObjectOfType (the first T in hierarchy order) with the engine's type index asked first. Every
// object the hierarchy walk can find is live, active as asked, in a loaded scene and indexed, so when the
// index holds no such T the walk finds none either: that answer then costs the types that are a T, not a
// walk of every object. For look-ups that often find nothing (a hint already gone, a service torn down).

#include "engine/gameobject.h"

namespace HalvixGames {

template <class T>
T* FindFirstObjectOfType(bool includeInactive = false) {
    if (Engine::FindAnyObjectOfType<T>(includeInactive) == nullptr) return nullptr;
    return Engine::FindObjectOfType<T>(includeInactive);
}

}  // namespace HalvixGames
