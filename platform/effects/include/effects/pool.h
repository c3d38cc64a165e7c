#pragma once
// Object pool: copies of templates (or of live objects) kept for reuse instead of being destroyed.
//
// Spawn(source, parent) reuses a despawned copy of that source when one is left (it is placed under the
// parent with the source root's local pose and activated), otherwise it instantiates a new copy. Either
// way the pool then calls OnSpawn on every IPoolable in the copy (root and descendants, inactive ones
// included, hierarchy order). Despawn calls OnDespawn the same way, deactivates the copy and moves it
// under the storage transform when one is set (so it survives its spawn parent). Copies destroyed from
// outside are forgotten. The pool holds weak handles only and never destroys anything on its own
// (DestroyAll does, on request). Exceptions from the callbacks are logged; the pool stays consistent.
// Main-thread; every member may be called from inside OnSpawn / OnDespawn.

#include <vector>

#include "engine/gameobject.h"
#include "engine/object.h"
#include "engine/template.h"

namespace Effects {

/// Implemented by components that want to hear when their object is spawned from or returned to a pool.
class IPoolable {
public:
    virtual ~IPoolable() = default;
    virtual void OnSpawn() {}
    virtual void OnDespawn() {}
};

class ObjectPool {
public:
    /// A pool without storage (despawned copies stay where they are, inactive).
    ObjectPool();
    explicit ObjectPool(Engine::Transform* storage);
    ~ObjectPool();
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    /// Where despawned copies wait (null: they stay under their spawn parent).
    Engine::Transform* storage() const { return storage_.get(); }
    void SetStorage(Engine::Transform* storage) { storage_ = storage; }

    /// A spawned copy of the template, or null (error logged) for a null or destroyed template.
    Engine::GameObject* Spawn(const Engine::Template* source, Engine::Transform* parent = nullptr);
    /// A spawned copy of a live object tree, or null (error logged) for a null or destroyed object.
    Engine::GameObject* Spawn(const Engine::GameObject* source, Engine::Transform* parent = nullptr);
    /// Spawns and returns the first T on the copy's root (null when none or the spawn failed).
    template <class T, class S>
    T* SpawnAs(const S* source, Engine::Transform* parent = nullptr) {
        Engine::GameObject* go = Spawn(source, parent);
        return go ? go->GetComponent<T>() : nullptr;
    }
    /// Makes copies up front (inactive, under the storage when set) until count copies of source are
    /// waiting.
    void Prewarm(const Engine::Template* source, int count);
    void Prewarm(const Engine::GameObject* source, int count);

    /// Returns a spawned copy to the pool. False for null or destroyed objects, for copies already
    /// despawned, and (warning) for objects this pool did not spawn.
    bool Despawn(Engine::GameObject* instance);
    /// Despawns every spawned copy in pool order; returns how many.
    int DespawnAll();
    /// Returns every spawned copy of every live pool, pool after pool in creation order; returns how many.
    /// The pool-wide return a game makes before a scene change.
    static int DespawnAllPools();
    /// Destroys every copy the pool holds (spawned and waiting) and forgets them.
    void DestroyAll();

    /// True when instance is a live copy currently spawned from this pool.
    bool IsSpawned(const Engine::GameObject* instance) const;
    /// Live copies handed out / waiting, over all sources or of one source.
    int spawnedCount() const;
    int despawnedCount() const;
    int CountSpawned(const Engine::Object* source) const;
    int CountDespawned(const Engine::Object* source) const;

private:
    struct Entry {
        int sourceId;
        Engine::Ref<Engine::GameObject> instance;
        bool spawned;
    };
    Engine::GameObject* SpawnFrom(const Engine::Object* source, const Engine::GameObject* sourceRoot,
                                  Engine::Transform* parent, bool activate);
    Entry* Waiting(int sourceId);
    void Prune();
    static void Notify(Engine::GameObject& go, bool spawn);

    Engine::Ref<Engine::Transform> storage_;
    std::vector<Entry> entries_;
};

}  // namespace Effects
