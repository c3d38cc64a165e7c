#pragma once
// Base of components that an object pool hands out and takes back.

#include <functional>

#include "engine/component.h"

namespace HalvixGames {

/// What a pooled object is told when the pool hands it out or takes it back.
class IPoolable {
public:
    virtual ~IPoolable() = default;
    virtual void OnSpawn() = 0;
    virtual void OnDespawn() = 0;
};

class BasePool : public Engine::Component, public IPoolable {
public:
    /// Optional callbacks run after OnSpawned / before OnDespawned; may be empty.
    std::function<void()> OnSpawnEvent;
    std::function<void()> OnDespawnEvent;

    /// The pool handed the object out: OnSpawned, then OnSpawnEvent when set.
    void OnSpawn() override {
        OnSpawned();
        if (OnSpawnEvent) OnSpawnEvent();
    }
    /// The pool took the object back: OnDespawnEvent when set, then OnDespawned.
    void OnDespawn() override {
        if (OnDespawnEvent) OnDespawnEvent();
        OnDespawned();
    }

protected:
    virtual void OnDespawned() = 0;
    virtual void OnSpawned() = 0;
};

}  // namespace HalvixGames
