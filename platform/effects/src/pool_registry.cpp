// Every live pool, for the pool-wide return.

#include <algorithm>
#include <vector>

#include "effects/pool.h"

namespace Effects {

namespace {
std::vector<ObjectPool*>& LivePools() {
    static std::vector<ObjectPool*> pools;
    return pools;
}
}  // namespace

ObjectPool::ObjectPool() { LivePools().push_back(this); }

ObjectPool::ObjectPool(Engine::Transform* storage) : storage_(storage) { LivePools().push_back(this); }

ObjectPool::~ObjectPool() { std::erase(LivePools(), this); }

int ObjectPool::DespawnAllPools() {
    // A copy of the list: a despawn callback may make or drop a pool.
    const std::vector<ObjectPool*> pools = LivePools();
    int n = 0;
    for (ObjectPool* pool : pools)
        if (std::find(LivePools().begin(), LivePools().end(), pool) != LivePools().end()) n += pool->DespawnAll();
    return n;
}

}  // namespace Effects
