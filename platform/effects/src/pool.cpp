/*
 * Hands out copies of templates or objects and takes them back for reuse. Each copy has an entry
 * with its source's instance id, a weak handle and a spawned flag. Spawn reuses a waiting copy of
 * the same source or else instantiates one; Despawn clears the flag, deactivates the copy and
 * parks it under the storage transform; Prewarm adds waiting copies in advance. Copies may be
 * destroyed behind the pool's back, so counts test the handle too and each spawn first prunes dead
 * entries.
 */
#include "effects/pool.h"

#include <algorithm>
#include <exception>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/transform.h"

namespace Effects {

namespace {
// Both overloads log and return null when there is nothing to copy. Callers stop on null, so
// SpawnFrom uses its source and root unchecked.
const Engine::GameObject* RootOf(const Engine::Template* t) {
    if (t == nullptr || !t->alive()) {
        Engine::Debug::LogError("Effects.ObjectPool: cannot spawn from a null or destroyed template.");
        return nullptr;
    }
    const Engine::GameObject* root = t->root();
    if (root == nullptr)
        Engine::Debug::LogError("Effects.ObjectPool: the object tree of template \"" + t->name() + "\" is gone.");
    return root;
}

const Engine::GameObject* RootOf(const Engine::GameObject* go) {
    if (go == nullptr || !go->alive()) {
        Engine::Debug::LogError("Effects.ObjectPool: cannot spawn from a null or destroyed object.");
        return nullptr;
    }
    return go;
}
}  // namespace

void ObjectPool::Prune() {
    std::erase_if(entries_, [](const Entry& e) { return !e.instance; });
}

// The result points into entries_ and holds only until that vector changes, so SpawnFrom finishes
// with it before running anything that can call back into the pool.
ObjectPool::Entry* ObjectPool::Waiting(int sourceId) {
    for (Entry& e : entries_)
        if (e.sourceId == sourceId && !e.spawned && e.instance) return &e;
    return nullptr;
}

// An exception from one callback is logged and the rest still get their call, so the caller's own
// steps after Notify also run.
void ObjectPool::Notify(Engine::GameObject& go, bool spawn) {
    // Weak handles: a callback may destroy other parts of the copy.
    std::vector<Engine::Ref<IPoolable>> targets;
    for (IPoolable* p : go.GetComponentsInChildren<IPoolable>(true)) targets.emplace_back(p);
    for (const auto& r : targets) {
        IPoolable* p = r.get();
        if (p == nullptr) continue;
        try {
            if (spawn)
                p->OnSpawn();
            else
                p->OnDespawn();
        } catch (const std::exception& e) {
            Engine::Debug::LogException(e);
        } catch (...) {
            Engine::Debug::LogException(std::current_exception());
        }
    }
}

Engine::GameObject* ObjectPool::SpawnFrom(const Engine::Object* source, const Engine::GameObject* sourceRoot,
                                          Engine::Transform* parent, bool activate) {
    Prune();
    const int sourceId = source->GetInstanceID();
    Engine::GameObject* go = nullptr;
    // Prewarm passes false and skips the reuse, since taking a waiting copy would add none.
    if (activate) {
        if (Entry* e = Waiting(sourceId)) {
            go = e->instance.get();
            // Set before SetActive and Notify: a callback that spawns from the same source would
            // otherwise be given this very copy.
            e->spawned = true;
            Engine::Transform* t = go->transform();
            const Engine::Transform* st = sourceRoot->transform();
            t->SetParent(parent, false);
            // Only the root's local position, rotation and scale go back to the source's. Whatever
            // else was changed during the last use stays, unless a callback resets it.
            t->SetLocalPositionAndRotation(st->localPosition(), st->localRotation());
            t->SetLocalScale(st->localScale());
            go->SetActive(true);
            if (!go->alive()) return nullptr;  // destroyed by its own OnEnable
            Notify(*go, true);
            return go->alive() ? go : nullptr;
        }
    }
    Engine::InstantiateParams params;
    params.parent = activate ? parent : storage_.get();
    // Switched off before the waking step, so a prewarmed copy waits inactive under storage.
    if (!activate) params.beforeWake = [](Engine::GameObject& copy) { copy.SetActive(false); };
    go = Engine::Instantiate(sourceRoot, params);
    if (go == nullptr) return nullptr;
    // Added before SetActive and Notify, so a callback there that despawns the copy finds its
    // entry.
    entries_.push_back({sourceId, Engine::Ref<Engine::GameObject>(go), activate});
    if (!activate) return go;
    if (!go->activeSelf()) go->SetActive(true);  // a source kept inactive still spawns an active copy
    if (!go->alive()) return nullptr;
    Notify(*go, true);
    return go->alive() ? go : nullptr;
}

Engine::GameObject* ObjectPool::Spawn(const Engine::Template* source, Engine::Transform* parent) {
    const Engine::GameObject* root = RootOf(source);
    return root ? SpawnFrom(source, root, parent, true) : nullptr;
}

Engine::GameObject* ObjectPool::Spawn(const Engine::GameObject* source, Engine::Transform* parent) {
    const Engine::GameObject* root = RootOf(source);
    return root ? SpawnFrom(source, root, parent, true) : nullptr;
}

void ObjectPool::Prewarm(const Engine::Template* source, int count) {
    const Engine::GameObject* root = RootOf(source);
    if (root == nullptr) return;
    // Copies in use do not count towards the goal: with count 5 and 2 waiting, 3 are made, and
    // with 5 or more waiting none. The number is fixed before the loop, as each new copy would
    // change CountDespawned.
    for (int made = 0, missing = count - CountDespawned(source); made < missing; ++made)
        if (SpawnFrom(source, root, nullptr, false) == nullptr) return;
}

void ObjectPool::Prewarm(const Engine::GameObject* source, int count) {
    const Engine::GameObject* root = RootOf(source);
    if (root == nullptr) return;
    for (int made = 0, missing = count - CountDespawned(source); made < missing; ++made)
        if (SpawnFrom(source, root, nullptr, false) == nullptr) return;
}

bool ObjectPool::Despawn(Engine::GameObject* instance) {
    if (instance == nullptr || !instance->alive()) return false;
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [instance](const Entry& e) { return e.instance.get() == instance; });
    if (it == entries_.end()) {
        Engine::Debug::LogWarning("Effects.ObjectPool: \"" + instance->name() + "\" was not spawned by this pool; left as it is.");
        return false;
    }
    if (!it->spawned) return false;
    it->spawned = false;  // before the callbacks: a nested Despawn of the same copy is a no-op
    // Callbacks and deactivation can destroy the copy, hence the test after each. The iterator
    // must not be used past this point, since a callback that spawns may move entries_. A copy
    // destroyed on the way still counts as despawned.
    Engine::Ref<Engine::GameObject> keep(instance);
    Notify(*instance, false);
    if (!keep) return true;
    instance->SetActive(false);
    if (!keep) return true;
    // Without a storage transform the inactive copy stays under its present parent.
    if (Engine::Transform* s = storage_.get()) instance->transform()->SetParent(s, false);
    return true;
}

int ObjectPool::DespawnAll() {
    // Despawn callbacks may change entries_, so the handles are copied first. A copy already
    // returned by an earlier callback is not counted again, and one spawned during the loop stays
    // in use.
    std::vector<Engine::Ref<Engine::GameObject>> spawned;
    for (const Entry& e : entries_)
        if (e.spawned && e.instance) spawned.push_back(e.instance);
    int n = 0;
    for (const auto& r : spawned)
        if (Despawn(r.get())) ++n;
    return n;
}

void ObjectPool::DestroyAll() {
    std::vector<Engine::Ref<Engine::GameObject>> all;
    for (const Entry& e : entries_) all.push_back(e.instance);
    // Cleared before anything is destroyed, so code that runs during destruction cannot be handed
    // one of these copies. Waiting and spawned copies both go, without OnDespawn.
    entries_.clear();
    for (const auto& r : all) Engine::Destroy(r);
}

bool ObjectPool::IsSpawned(const Engine::GameObject* instance) const {
    if (instance == nullptr) return false;
    return std::any_of(entries_.begin(), entries_.end(),
                       [instance](const Entry& e) { return e.spawned && e.instance.get() == instance; });
}

int ObjectPool::spawnedCount() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.spawned && e.instance; }));
}

int ObjectPool::despawnedCount() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.spawned && e.instance; }));
}

int ObjectPool::CountSpawned(const Engine::Object* source) const {
    if (source == nullptr) return 0;
    const int id = source->GetInstanceID();
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [id](const Entry& e) { return e.sourceId == id && e.spawned && e.instance; }));
}

int ObjectPool::CountDespawned(const Engine::Object* source) const {
    if (source == nullptr) return 0;
    const int id = source->GetInstanceID();
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [id](const Entry& e) { return e.sourceId == id && !e.spawned && e.instance; }));
}

}  // namespace Effects
