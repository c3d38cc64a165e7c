#include "physics/world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/text.h"
#include "engine/transform.h"
#include "geometry.h"
#include "physics/collider.h"
#include "physics/rigidbody.h"

namespace Physics {

using Engine::Vector3;
using detail::WorldShape;

namespace {

// Grid coordinates are clamped to 21 bits per axis; far-away shapes share edge cells, which costs only
// extra candidate tests.
constexpr int kCoordLimit = (1 << 20) - 1;
// A shape covering more cells than this is kept in a separate list tested against every query.
constexpr long long kMaxCellsPerShape = 64;

struct CellRange {
    int lo[3] = {0, 0, 0};
    int hi[3] = {-1, -1, -1};
    bool operator==(const CellRange& o) const {
        return lo[0] == o.lo[0] && lo[1] == o.lo[1] && lo[2] == o.lo[2] && hi[0] == o.hi[0] && hi[1] == o.hi[1] &&
               hi[2] == o.hi[2];
    }
};

int CellCoord(float v, float cellSize) {
    // floor(q) clamped to the limits; within them a truncation and a step down for negative fractions is
    // the floor, without the general rounding a floor call costs.
    const double q = static_cast<double>(v) / static_cast<double>(cellSize);
    if (!(q >= -kCoordLimit)) return -kCoordLimit;  // NaN lands here too
    if (q >= kCoordLimit + 1.0) return kCoordLimit;
    const int t = static_cast<int>(q);
    return q < static_cast<double>(t) ? t - 1 : t;
}

/// False when the shape covers too many cells for the grid.
bool RangeOf(const WorldShape& s, float cellSize, CellRange& out) {
    long long count = 1;
    for (int i = 0; i < 3; ++i) {
        out.lo[i] = CellCoord(s.aabbMin[i], cellSize);
        out.hi[i] = CellCoord(s.aabbMax[i], cellSize);
        count *= static_cast<long long>(out.hi[i]) - out.lo[i] + 1;
        if (count > kMaxCellsPerShape) return false;
    }
    return true;
}

std::uint64_t CellKey(int x, int y, int z) {
    const auto ux = static_cast<std::uint64_t>(x + kCoordLimit + 1);
    const auto uy = static_cast<std::uint64_t>(y + kCoordLimit + 1);
    const auto uz = static_cast<std::uint64_t>(z + kCoordLimit + 1);
    return (ux << 42) | (uy << 21) | uz;
}

std::uint64_t PairKey(const Collider& a, const Collider& b) {
    auto ia = static_cast<std::uint32_t>(a.GetInstanceID());
    auto ib = static_cast<std::uint32_t>(b.GetInstanceID());
    if (ia > ib) std::swap(ia, ib);
    return (static_cast<std::uint64_t>(ia) << 32) | ib;
}

bool ValidLayer(int layer) { return layer >= 0 && layer < kLayerCount; }

/// Blocks of one size (the first one asked for), kept on a free list once given back and freed only with the
/// pool. The pair map takes its nodes from one: contacts that begin and end, and colliders removed by the
/// thousand, then cost no trip through the heap each (whose clean-ups of many small frees cost more than
/// the removals themselves).
class BlockPool {
public:
    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    /// True when blocks of this size come from the pool (the first size asked for fixes it).
    bool Serves(std::size_t size) {
        if (size_ == 0) size_ = size;
        return size == size_;
    }
    void* Take() {
        if (free_ != nullptr) {
            void* p = free_;
            free_ = free_->next;
            return p;
        }
        const std::size_t units = UnitsPerBlock();
        if (chunks_.empty() || used_ == kPerChunk) {
            chunks_.push_back(std::make_unique_for_overwrite<Unit[]>(kPerChunk * units));
            used_ = 0;
        }
        return chunks_.back().get() + units * used_++;
    }
    void Give(void* p) {
        auto* block = static_cast<FreeBlock*>(p);
        block->next = free_;
        free_ = block;
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    using Unit = std::max_align_t;
    std::size_t UnitsPerBlock() const { return (std::max(size_, sizeof(FreeBlock)) + sizeof(Unit) - 1) / sizeof(Unit); }
    static constexpr std::size_t kPerChunk = 256;
    std::vector<std::unique_ptr<Unit[]>> chunks_;
    FreeBlock* free_ = nullptr;
    std::size_t used_ = 0;
    std::size_t size_ = 0;
};

/// Single objects of the pool's size from the pool; anything else from the heap.
template <class T>
struct PoolAllocator {
    using value_type = T;
    BlockPool* pool;
    explicit PoolAllocator(BlockPool* p) : pool(p) {}
    template <class U>
    PoolAllocator(const PoolAllocator<U>& o) : pool(o.pool) {}  // NOLINT: rebinding, as allocators do
    static_assert(alignof(T) <= alignof(std::max_align_t));
    T* allocate(std::size_t n) {
        if (n == 1 && pool->Serves(sizeof(T))) return static_cast<T*>(pool->Take());
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) {
        if (n == 1 && pool->Serves(sizeof(T)))
            pool->Give(p);
        else
            std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const PoolAllocator<U>& o) const {
        return pool == o.pool;
    }
};

class Hasher {
public:
    void Bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h_ ^= p[i];
            h_ *= 0x100000001b3ULL;
        }
    }
    void Float(float f) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        Bytes(&bits, sizeof bits);
    }
    void Vec(const Vector3& v) {
        Float(v.x);
        Float(v.y);
        Float(v.z);
    }
    void Int(std::int64_t v) { Bytes(&v, sizeof v); }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

/// Process-wide table of runtime -> world (main thread only). The physics hook owns each world.
struct Registration {
    const Engine::Runtime* runtime;
    std::weak_ptr<World> world;
};
std::vector<Registration>& Registrations() {
    static std::vector<Registration> table;
    return table;
}

}  // namespace

enum class EventKind : int { Enter, Stay, Exit };

struct World::Impl {
    struct Listener {
        Engine::Component* component;
        ITriggerListener* listener;
    };
    // The broad-phase view of a collider, kept small and in one array so that candidate filtering stays in
    // cache. Ids are stable while the collider is registered (the grid stores them); freed ids are reused.
    struct Proxy {
        Vector3 aabbMin{0, 0, 0}, aabbMax{0, 0, 0};
        const Engine::GameObject* object = nullptr;
        std::uint64_t queryStamp = 0;
        int entry = -1;       // index in colliders; -1 when the id is free
        int moverIndex = -1;  // index in this step's movers, -1 when unchanged
        int layer = 0;        // effective layer (0..31)
        bool trigger = false;
        bool valid = false;
    };
    struct Pair {
        Collider* a = nullptr;  // lower instance id
        Collider* b = nullptr;
        std::uint32_t proxyA = 0, proxyB = 0;
        std::uint64_t seenStep = 0;
        std::uint64_t enterStep = 0;
        bool delivered = false;
        // A collider of the pair was removed: the pair is over (no event) and the next step's walk over every
        // pair erases it as it passes. Erasing it at once cost the removal a rebalancing of the map, whose
        // nodes lie far apart in a large world.
        bool gone = false;
    };
    using PairMap = std::map<std::uint64_t, Pair, std::less<>, PoolAllocator<std::pair<const std::uint64_t, Pair>>>;
    using PairRef = PairMap::iterator;  // stays valid until that pair is erased (only a step's walk erases)

    /// The pairs of one collider, in no order. Most colliders are in a few: those stay in the list itself (no
    /// trip to the heap to make, walk or remove them); more go to a heap list of their own.
    class PairList {
    public:
        std::size_t size() const { return count_; }
        PairRef& operator[](std::size_t i) { return i < kNear ? near_[i] : more_[i - kNear]; }
        /// spares: heap lists kept from removed colliders, taken once the places in the entry are full.
        void push_back(PairRef pair, std::vector<std::vector<PairRef>>& spares) {
            if (count_ < kNear) {
                near_[count_++] = pair;
                return;
            }
            if (more_.capacity() == 0 && !spares.empty()) {
                more_ = std::move(spares.back());
                spares.pop_back();
            }
            more_.push_back(pair);
            ++count_;
        }
        /// Removes the pair if listed (the last one takes its place).
        void erase(PairRef pair) {
            for (std::size_t i = 0; i < count_; ++i)
                if ((*this)[i] == pair) {
                    (*this)[i] = (*this)[count_ - 1];
                    if (--count_ >= kNear) more_.pop_back();
                    return;
                }
        }
        /// Empties the list, handing its heap room (if any) to spares.
        void clear(std::vector<std::vector<PairRef>>& spares) {
            count_ = 0;
            more_.clear();
            if (more_.capacity() != 0) spares.push_back(std::move(more_));
        }

    private:
        static constexpr std::size_t kNear = 3;
        PairRef near_[kNear]{};
        std::size_t count_ = 0;
        std::vector<PairRef> more_;
    };

    struct ColliderEntry {
        Collider* collider = nullptr;
        const Engine::Transform* transform = nullptr;
        const Engine::GameObject* object = nullptr;
        std::uint32_t proxy = 0;
        Engine::Matrix4x4 matrix;  // pose the shape was computed from
        std::uint64_t revision = 0;  // the transform's world revision when matrix was last compared
        int rawLayer = std::numeric_limits<int>::min();  // the object's layer as last read (none yet)
        // attachedRigidbody() as found when the bodies were as of bodyEpoch and the ancestors were bodyChain
        // (parent first): the answer stands while neither changed.
        Rigidbody* body = nullptr;
        std::uint64_t bodyEpoch = 0;
        std::vector<const Engine::Transform*> bodyChain;
        bool shapeDirty = true;    // recompute at the next refresh
        bool needsDetect = true;   // re-test at the next step
        bool inGrid = false;
        bool oversized = false;
        bool warnedInvalid = false;
        bool warnedLayer = false;
        CellRange cells;
        WorldShape shape;
        // The listeners among the object's components as of its component revision listenersRevision; a
        // dynamic_cast per component per event is the costly part of delivery otherwise.
        std::uint64_t listenersRevision = ~std::uint64_t{0};
        std::vector<Listener> listeners;
    };
    // Colliders of events made in this step are live raw pointers (memory of destroyed objects stays until
    // the end of the frame, and delivery checks alive() before every call).
    struct Event {
        EventKind kind = EventKind::Enter;
        Collider* a = nullptr;
        Collider* b = nullptr;
        PairRef pair{};  // enters and stays: their pair (no pair is erased until the next step's walk)
    };
    // An exit waiting for the next delivery holds weak handles (it may outlive the frame).
    struct PendingExit {
        Engine::Ref<Collider> a, b;
    };

    std::vector<ColliderEntry> colliders;
    std::vector<Proxy> proxies;
    // The pairs each proxy id's collider is in (beside proxies, same index), so removing a collider costs its
    // own pairs, not all of them (nor a search of the pair map for each). Kept apart from the entries: the
    // lists of neighbours lie side by side, and an entry moved by a removal carries none.
    std::vector<PairList> pairLists;
    // The grid cells of each proxy id's collider, in the order GridPlace walks them, when it covers no more
    // than kLinkedCells: a removal then reaches them without a look-up each in the grid's buckets. A cell
    // holding a proxy is never swept, so the pointers hold while the collider is in the grid.
    static constexpr std::size_t kLinkedCells = 4;
    std::vector<std::array<std::vector<std::uint32_t>*, kLinkedCells>> cellLinks;
    std::vector<std::uint32_t> freeProxies;
    // Pair lists (beyond the first few pairs) of removed colliders, kept for the next ones (no more than
    // the table held at its peak).
    std::vector<std::vector<PairRef>> spareRefs;
    std::vector<PairRef> removedPairs;  // scratch of RemoveCollider
    std::vector<Rigidbody*> bodies;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> grid;
    std::size_t emptyCells = 0;  // cells of the grid holding no proxy
    std::uint64_t gridRevision = 1;  // changes whenever a proxy enters or leaves the grid or the oversized list
    struct NearCache {
        std::uint32_t proxy = ~std::uint32_t{0};
        CellRange cells;
        std::uint64_t revision = 0;
        std::vector<std::uint32_t> ids;
    };
    std::array<NearCache, 4> nearCache;
    std::size_t nextNear = 0;
    std::vector<std::uint32_t> oversized;
    BlockPool pairNodes;  // before the map: outlives it
    PairMap pairs{PairMap::key_compare(), PairMap::allocator_type(&pairNodes)};
    std::uint64_t queryStamp = 0;
    std::array<std::uint32_t, kLayerCount> layerMatrix{};
    std::vector<PendingExit> pendingExits;
    std::vector<Event> events;
    std::size_t gonePairs = 0;  // pairs marked gone, still in the map until the next step's walk
    bool stepping = false;

    // scratch buffers, reused every step
    std::vector<Collider*> movers;
    bool collectMovers = false;  // SyncTransforms also gathers the movers (inside Simulate only)
    std::vector<std::uint32_t> candidates;
    std::vector<Event> enters, stays, exits;
    std::vector<Listener> listenerScratch;
    struct BodyPose {
        Rigidbody* body;
        int depth;
        Vector3 position;
        Engine::Quaternion rotation;
        bool moved;
    };
    std::vector<BodyPose> poses;
    std::vector<Rigidbody*> bodyOrder;  // the bodies in last step's pose order, as of bodyOrderEpoch
    std::uint64_t bodyOrderEpoch = 0;

    Impl() { layerMatrix.fill(0xFFFFFFFFu); }

    ColliderEntry& Entry(const Collider& c) { return colliders[static_cast<std::size_t>(c.slot_)]; }
    Proxy& ProxyOf(const ColliderEntry& e) { return proxies[e.proxy]; }
    ColliderEntry& EntryOf(const Proxy& p) { return colliders[static_cast<std::size_t>(p.entry)]; }

    static bool Touch(const Proxy& a, const Proxy& b) {
        return a.aabbMin.x <= b.aabbMax.x && a.aabbMax.x >= b.aabbMin.x && a.aabbMin.y <= b.aabbMax.y &&
               a.aabbMax.y >= b.aabbMin.y && a.aabbMin.z <= b.aabbMax.z && a.aabbMax.z >= b.aabbMin.z;
    }

    // --- pairs ---
    // A live pair's two proxy ids are registered colliders' (a removed collider's pairs are marked gone).
    void LinkPair(PairRef pair) {
        pairLists[pair->second.proxyA].push_back(pair, spareRefs);
        pairLists[pair->second.proxyB].push_back(pair, spareRefs);
    }
    void UnlinkPair(PairRef pair) {
        pairLists[pair->second.proxyA].erase(pair);
        pairLists[pair->second.proxyB].erase(pair);
    }

    // --- grid ---
    void GridRemove(ColliderEntry& e) {
        const std::uint32_t c = e.proxy;
        if (e.oversized || e.inGrid) ++gridRevision;
        if (e.oversized) {
            auto it = std::find(oversized.begin(), oversized.end(), c);
            if (it != oversized.end()) oversized.erase(it);
        } else if (e.inGrid) {
            const std::size_t count = CellCount(e.cells);
            if (count <= kLinkedCells) {
                for (std::size_t k = 0; k < count; ++k) TakeFromCell(*cellLinks[c][k], c);
            } else {
                for (int x = e.cells.lo[0]; x <= e.cells.hi[0]; ++x)
                    for (int y = e.cells.lo[1]; y <= e.cells.hi[1]; ++y)
                        for (int z = e.cells.lo[2]; z <= e.cells.hi[2]; ++z) {
                            auto it = grid.find(CellKey(x, y, z));
                            if (it != grid.end()) TakeFromCell(it->second, c);
                        }
            }
            SweepEmptyCells();
        }
        e.inGrid = false;
        e.oversized = false;
    }

    static std::size_t CellCount(const CellRange& r) {
        std::size_t n = 1;
        for (int i = 0; i < 3; ++i) n *= static_cast<std::size_t>(r.hi[i] - r.lo[i] + 1);
        return n;
    }
    void TakeFromCell(std::vector<std::uint32_t>& v, std::uint32_t proxy) {
        auto pos = std::find(v.begin(), v.end(), proxy);
        if (pos == v.end()) return;
        *pos = v.back();
        v.pop_back();
        if (v.empty()) ++emptyCells;
    }

    // Emptied cells stay (with their room) for the next collider to pass through, until they are the
    // greater part of the grid: a mover entering new cells then costs no allocation.
    void SweepEmptyCells() {
        if (emptyCells <= 1024 || emptyCells * 2 <= grid.size()) return;
        std::erase_if(grid, [](const auto& cell) { return cell.second.empty(); });
        emptyCells = 0;
    }

    void GridPlace(ColliderEntry& e, float cellSize) {
        if (!e.shape.valid) {
            GridRemove(e);
            return;
        }
        CellRange range;
        const bool fits = RangeOf(e.shape, cellSize, range);
        if (fits && e.inGrid && range == e.cells) return;  // same cells: nothing to do
        if (!fits && e.oversized) return;
        GridRemove(e);
        ++gridRevision;
        if (!fits) {
            oversized.push_back(e.proxy);
            e.oversized = true;
            return;
        }
        e.cells = range;
        e.inGrid = true;
        const bool link = CellCount(range) <= kLinkedCells;
        std::size_t linked = 0;
        for (int x = range.lo[0]; x <= range.hi[0]; ++x)
            for (int y = range.lo[1]; y <= range.hi[1]; ++y)
                for (int z = range.lo[2]; z <= range.hi[2]; ++z) {
                    auto [it, made] = grid.try_emplace(CellKey(x, y, z));
                    if (!made && it->second.empty()) --emptyCells;
                    it->second.push_back(e.proxy);
                    if (link) cellLinks[e.proxy][linked++] = &it->second;
                }
    }

    /// Proxies whose grid cells meet the AABB, plus the oversized ones; each once. Brute force when the
    /// AABB itself covers too many cells.
    void Gather(const WorldShape& box, float cellSize, std::vector<std::uint32_t>& out) {
        CellRange range;
        GatherCells(RangeOf(box, cellSize, range) ? &range : nullptr, out);
    }
    /// The candidates of a mover placed in the grid, from a small cache while the grid stayed as it was
    /// (a mover usually stays in its cells from one step to the next); others gather into candidates.
    const std::vector<std::uint32_t>& Nearby(const ColliderEntry& e, float cellSize) {
        if (!e.inGrid) {
            GatherAround(e, cellSize, candidates);
            return candidates;
        }
        for (const NearCache& c : nearCache)
            if (c.proxy == e.proxy && c.revision == gridRevision && c.cells == e.cells) return c.ids;
        NearCache& c = nearCache[nextNear++ % nearCache.size()];
        GatherCells(&e.cells, c.ids);
        c.proxy = e.proxy;
        c.cells = e.cells;
        c.revision = gridRevision;
        return c.ids;
    }

    /// Gather for a registered collider's own shape: its grid cells are that shape's range already.
    void GatherAround(const ColliderEntry& e, float cellSize, std::vector<std::uint32_t>& out) {
        if (e.inGrid)
            GatherCells(&e.cells, out);
        else if (e.oversized)
            GatherCells(nullptr, out);
        else
            Gather(e.shape, cellSize, out);
    }
    /// The proxies of the cells in range (every valid one when range is null), plus the oversized ones.
    void GatherCells(const CellRange* cells, std::vector<std::uint32_t>& out) {
        out.clear();
        const std::uint64_t stamp = ++queryStamp;
        auto add = [&](std::uint32_t id) {
            Proxy& p = proxies[id];
            if (p.queryStamp == stamp) return;
            p.queryStamp = stamp;
            out.push_back(id);
        };
        if (cells == nullptr) {
            for (std::uint32_t id = 0; id < proxies.size(); ++id)
                if (proxies[id].entry >= 0 && proxies[id].valid) add(id);
            return;
        }
        const CellRange& range = *cells;
        for (int x = range.lo[0]; x <= range.hi[0]; ++x)
            for (int y = range.lo[1]; y <= range.hi[1]; ++y)
                for (int z = range.lo[2]; z <= range.hi[2]; ++z) {
                    auto it = grid.find(CellKey(x, y, z));
                    if (it == grid.end()) continue;
                    for (std::uint32_t id : it->second) add(id);
                }
        for (std::uint32_t id : oversized) add(id);
    }

    static void CollectListeners(const Engine::GameObject& go, std::vector<Listener>& out) {
        out.clear();
        const int n = go.componentCount();
        for (int i = 0; i < n; ++i) {
            Engine::Component* c = go.GetComponentAt(i);
            if (auto* l = dynamic_cast<ITriggerListener*>(c)) out.push_back({c, l});
        }
    }

    /// The listeners of a registered collider's object, from its cache when the components did not change.
    static const std::vector<Listener>& ListenersOf(ColliderEntry& e) {
        const std::uint64_t revision = e.object->componentRevision();
        if (revision != e.listenersRevision) {
            CollectListeners(*e.object, e.listeners);
            e.listenersRevision = revision;
        }
        return e.listeners;
    }

    /// False when the collider is registered in world and its object has no listener (most colliders):
    /// delivering to that side would do nothing.
    bool MayHear(const Collider& c, const World* world) {
        return c.world_ != world || c.slot_ < 0 || !ListenersOf(Entry(c)).empty();
    }

    /// SyncTransforms for one collider that may have changed (kept out of the loop over the many that did not).
    [[gnu::noinline]] void SyncCollider(World& w, ColliderEntry& e);

    void AddMover(ColliderEntry& e) {
        ProxyOf(e).moverIndex = static_cast<int>(movers.size());
        movers.push_back(e.collider);
    }

    /// attachedRigidbody() of the entry's collider, looked up again only after a body came, went, or was
    /// switched on or off somewhere, or the collider's ancestors changed: a mover meets many candidates
    /// each step, and the look-up casts every component of every ancestor.
    static Rigidbody* BodyOf(ColliderEntry& e) {
        bool same = e.bodyEpoch == World::bodyEpoch_;
        std::size_t depth = 0;
        for (const Engine::Transform* t = e.transform->parent(); same && t != nullptr; t = t->parent(), ++depth)
            same = depth < e.bodyChain.size() && e.bodyChain[depth] == t;
        if (same && depth == e.bodyChain.size()) return e.body;
        e.body = e.collider->attachedRigidbody();
        e.bodyEpoch = World::bodyEpoch_;
        e.bodyChain.clear();
        for (const Engine::Transform* t = e.transform->parent(); t != nullptr; t = t->parent()) e.bodyChain.push_back(t);
        return e.body;
    }

    bool LayersCollide(int a, int b) const { return ((layerMatrix[static_cast<std::size_t>(a)] >> b) & 1u) != 0; }

    void MarkAllForDetect() {
        for (ColliderEntry& e : colliders) e.shapeDirty = true;
    }
};

// ---------------------------------------------------------------------------------------------
// Lifetime
// ---------------------------------------------------------------------------------------------

World::World(Engine::Runtime& runtime) : runtime_(&runtime), impl_(std::make_unique<Impl>()) {}

World::~World() {
    for (auto& e : impl_->colliders) {
        e.collider->slot_ = -1;
        e.collider->world_ = nullptr;
    }
    for (Rigidbody* b : impl_->bodies) {
        b->slot_ = -1;
        b->world_ = nullptr;
    }
    auto& table = Registrations();
    table.erase(std::remove_if(table.begin(), table.end(), [](const Registration& r) { return r.world.expired(); }),
                table.end());
}

World& World::Install(Engine::Runtime& runtime) {
    auto& table = Registrations();
    for (const Registration& r : table)
        if (r.runtime == &runtime)
            if (auto w = r.world.lock()) return *w;
    table.erase(std::remove_if(table.begin(), table.end(), [](const Registration& r) { return r.world.expired(); }),
                table.end());
    std::shared_ptr<World> world(new World(runtime));
    table.push_back({&runtime, world});
    // The hook holds the only strong reference: the world ends with the runtime's hooks.
    runtime.AddPhaseHook(Engine::Phase::Physics, [world]() { world->Simulate(world->runtime_->frameTime().deltaTime); });
    return *world;
}

World* World::Find(const Engine::Runtime& runtime) {
    for (const Registration& r : Registrations())
        if (r.runtime == &runtime)
            if (auto w = r.world.lock()) return w.get();
    return nullptr;
}

World* World::Current() {
    Engine::Runtime* rt = Engine::Runtime::Current();
    if (rt == nullptr) {
        Engine::Debug::LogError("Physics.World: no engine runtime exists; the physics call is ignored.");
        return nullptr;
    }
    return &Install(*rt);
}

World& Install(Engine::Runtime& runtime) { return World::Install(runtime); }

// ---------------------------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------------------------

void World::SetGravity(const Vector3& g) {
    if (!Finite(g)) {
        Engine::Debug::LogError("Physics.World: gravity refused (not finite); the previous value stays.");
        return;
    }
    gravity_ = g;
}

void World::SetCellSize(float size) {
    if (!std::isfinite(size) || !(size > 0.0f)) {
        Engine::Debug::LogError("Physics.World: cell size refused (must be positive and finite); stays " +
                                Engine::ToText(cellSize_) + ".");
        return;
    }
    cellSize_ = size;
    for (auto& e : impl_->colliders) impl_->GridRemove(e);
    impl_->grid.clear();
    impl_->emptyCells = 0;
    ++impl_->gridRevision;
    impl_->MarkAllForDetect();
}

void World::SetLayerCollision(int layerA, int layerB, bool collide) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) {
        Engine::Debug::LogError("Physics.World: layer collision refused for layers " + Engine::ToText(layerA) + " and " +
                                Engine::ToText(layerB) + " (layers are 0 to 31).");
        return;
    }
    auto& m = impl_->layerMatrix;
    const auto a = static_cast<std::size_t>(layerA), b = static_cast<std::size_t>(layerB);
    const bool before = impl_->LayersCollide(layerA, layerB);
    if (collide) {
        m[a] |= 1u << layerB;
        m[b] |= 1u << layerA;
    } else {
        m[a] &= ~(1u << layerB);
        m[b] &= ~(1u << layerA);
    }
    if (before != collide) impl_->MarkAllForDetect();
}

bool World::GetIgnoreLayerCollision(int layerA, int layerB) const {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return false;
    return !impl_->LayersCollide(layerA, layerB);
}

int World::GetLayerCollisionMask(int layer) const {
    if (!ValidLayer(layer)) return 0;
    return static_cast<int>(impl_->layerMatrix[static_cast<std::size_t>(layer)]);
}

// ---------------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------------

void World::AddCollider(Collider& c) {
    if (c.world_ != nullptr) return;
    Impl::ColliderEntry e;
    e.collider = &c;
    e.transform = c.transform();
    e.object = c.gameObject();
    if (!impl_->freeProxies.empty()) {
        e.proxy = impl_->freeProxies.back();
        impl_->freeProxies.pop_back();
    } else {
        e.proxy = static_cast<std::uint32_t>(impl_->proxies.size());
        impl_->proxies.emplace_back();
        impl_->pairLists.emplace_back();
        impl_->cellLinks.emplace_back();
        // Room for giving every id back and keeping every pair list: removals then never allocate.
        impl_->freeProxies.reserve(impl_->proxies.capacity());
        impl_->spareRefs.reserve(impl_->proxies.capacity());
    }
    Impl::Proxy& proxy = impl_->proxies[e.proxy];
    proxy = Impl::Proxy{};
    proxy.object = e.object;
    proxy.entry = static_cast<int>(impl_->colliders.size());
    c.slot_ = static_cast<int>(impl_->colliders.size());
    c.world_ = this;
    impl_->colliders.push_back(e);
}

void World::RemoveCollider(Collider& c) {
    if (c.world_ != this || c.slot_ < 0) return;
    Impl& im = *impl_;
    Impl::ColliderEntry& e = im.Entry(c);
    im.GridRemove(e);
    // In key order, as the pair map is, so pending exits come out the same whichever way they were made.
    std::vector<Impl::PairRef>& refs = im.removedPairs;
    Impl::PairList& own = im.pairLists[e.proxy];
    for (std::size_t i = 0; i < own.size(); ++i) refs.push_back(own[i]);
    own.clear(im.spareRefs);
    std::sort(refs.begin(), refs.end(), [](Impl::PairRef x, Impl::PairRef y) { return x->first < y->first; });
    for (const Impl::PairRef it : refs) {
        Impl::Pair& p = it->second;
        if (p.delivered) im.pendingExits.push_back({Engine::Ref<Collider>(p.a), Engine::Ref<Collider>(p.b)});
        im.pairLists[p.proxyA == e.proxy ? p.proxyB : p.proxyA].erase(it);
        p.gone = true;
        ++im.gonePairs;
    }
    refs.clear();
    im.proxies[e.proxy] = Impl::Proxy{};
    im.freeProxies.push_back(e.proxy);
    const auto slot = static_cast<std::size_t>(c.slot_);
    if (slot + 1 != im.colliders.size()) {
        im.colliders[slot] = std::move(im.colliders.back());
        im.colliders[slot].collider->slot_ = static_cast<int>(slot);
        im.ProxyOf(im.colliders[slot]).entry = static_cast<int>(slot);
    }
    im.colliders.pop_back();
    c.slot_ = -1;
    c.world_ = nullptr;
}

void World::ColliderChanged(const Collider& c) {
    if (c.world_ != this || c.slot_ < 0) return;
    impl_->Entry(c).shapeDirty = true;
}

void World::AddBody(Rigidbody& b) {
    if (b.world_ != nullptr) return;
    b.slot_ = static_cast<int>(impl_->bodies.size());
    b.world_ = this;
    impl_->bodies.push_back(&b);
    BodyChanged(b);
}

void World::RemoveBody(Rigidbody& b, bool notifyColliders) {
    if (b.world_ != this || b.slot_ < 0) return;
    auto& v = impl_->bodies;
    const auto slot = static_cast<std::size_t>(b.slot_);
    if (slot + 1 != v.size()) {
        v[slot] = v.back();
        v[slot]->slot_ = static_cast<int>(slot);
    }
    v.pop_back();
    b.slot_ = -1;
    b.world_ = nullptr;
    if (notifyColliders) BodyChanged(b);  // not from the destructor: the object may be half torn down
}

void World::BodyChanged(Rigidbody& b) {
    // Colliders below the body may now share (or no longer share) a body with their neighbours.
    if (b.gameObject() == nullptr || !b.gameObject()->alive()) return;
    for (Collider* c : b.gameObject()->GetComponentsInChildren<Collider>(true)) ColliderChanged(*c);
}

// ---------------------------------------------------------------------------------------------
// Stepping
// ---------------------------------------------------------------------------------------------

void World::SyncTransforms() {
    Impl& im = *impl_;
    for (auto& e : im.colliders) {
        // Most colliders stand still: the same pose, layer and values as at the last look, and nothing to
        // re-test. That check is all they cost.
        if (e.transform->worldRevision() == e.revision && e.object->layer() == e.rawLayer && !e.shapeDirty &&
            !e.needsDetect)
            continue;
        im.SyncCollider(*this, e);
    }
}

void World::Impl::SyncCollider(World& w, ColliderEntry& e) {
    const std::uint64_t revision = e.transform->worldRevision();
    const int rawLayer = e.object->layer();
    if (revision == e.revision && rawLayer == e.rawLayer && !e.shapeDirty) {
        if (collectMovers && e.needsDetect) AddMover(e);
        return;
    }
    e.rawLayer = rawLayer;
    const Engine::GameObject* go = e.object;
    int layer = rawLayer;
    if (!ValidLayer(layer)) {
        if (!e.warnedLayer) {
            e.warnedLayer = true;
            Engine::Debug::LogWarning("Physics.World: '" + go->name() + "' has layer " + Engine::ToText(layer) +
                                      " (layers are 0 to 31); its colliders use layer 0.");
        }
        layer = 0;
    }
    Proxy& proxy = ProxyOf(e);
    // An unchanged revision means an unchanged matrix: most colliders stand still, and the comparison
    // of the matrices was most of this loop.
    const bool samePose = revision == e.revision || e.transform->localToWorldMatrix() == e.matrix;
    e.revision = revision;
    if (!e.shapeDirty && layer == proxy.layer && samePose) {  // setters mark shapeDirty
        if (collectMovers && e.needsDetect) AddMover(e);
        return;
    }
    const Engine::Matrix4x4& m = e.transform->localToWorldMatrix();
    const Collider* c = e.collider;
    e.shapeDirty = false;
    e.needsDetect = true;
    e.matrix = m;
    e.shape = detail::ComputeShape(c->shape_, m, c->center_, c->radius_, c->size_, c->height_, c->direction_);
    proxy.layer = layer;
    proxy.trigger = c->isTrigger_;
    proxy.valid = e.shape.valid;
    proxy.aabbMin = e.shape.aabbMin;
    proxy.aabbMax = e.shape.aabbMax;
    if (!e.shape.valid && !e.warnedInvalid) {
        e.warnedInvalid = true;
        Engine::Debug::LogWarning("Physics.World: the collider on '" + go->name() +
                                  "' has a pose or size that is not finite; it takes part in nothing until fixed.");
    }
    GridPlace(e, w.cellSize_);
    if (stepping) ++w.stats_.collidersRefreshed;
    if (collectMovers) AddMover(e);
}

void World::Simulate(float dt) {
    Impl& im = *impl_;
    if (im.stepping) {
        Engine::Debug::LogError("Physics.World: Simulate called from inside a physics step; ignored.");
        return;
    }
    im.stepping = true;
    stats_ = StepStats{};
    const std::uint64_t step = ++stepCount_;

    // 1. Bodies: read every pose, then write parents before children (each keeps its own world motion).
    if (std::isfinite(dt) && dt > 0.0f) {
        // Last step's order when the same bodies are registered: then it is usually still sorted, and
        // checking that costs less than sorting.
        const bool sameBodies = im.bodyOrderEpoch == bodyEpoch_ && im.bodyOrder.size() == im.bodies.size();
        im.poses.clear();
        for (Rigidbody* b : sameBodies ? im.bodyOrder : im.bodies) {
            int depth = 0;
            for (const Engine::Transform* t = b->transform()->parent(); t != nullptr; t = t->parent()) ++depth;
            im.poses.push_back({b, depth, {}, {}, false});
        }
        auto before = [](const Impl::BodyPose& x, const Impl::BodyPose& y) {
            if (x.depth != y.depth) return x.depth < y.depth;
            return x.body->GetInstanceID() < y.body->GetInstanceID();
        };
        if (!std::is_sorted(im.poses.begin(), im.poses.end(), before)) {
            std::sort(im.poses.begin(), im.poses.end(), before);
            im.bodyOrder.clear();
            for (const Impl::BodyPose& p : im.poses) im.bodyOrder.push_back(p.body);
            im.bodyOrderEpoch = bodyEpoch_;
        } else if (!sameBodies) {
            im.bodyOrder = im.bodies;
            im.bodyOrderEpoch = bodyEpoch_;
        }
        for (Impl::BodyPose& p : im.poses) {
            Rigidbody& b = *p.body;
            if (b.isKinematic_) {
                b.pendingForce_ = b.pendingVelocityChange_ = b.pendingTorque_ = b.pendingAngularVelocityChange_ =
                    Vector3(0, 0, 0);
                continue;
            }
            ++stats_.bodiesIntegrated;
            Engine::Transform* tr = b.transform();
            const Vector3 accel = (b.useGravity_ ? gravity_ : Vector3(0, 0, 0)) + b.pendingForce_ / b.mass_;
            Vector3 v = b.velocity_ + accel * dt + b.pendingVelocityChange_;
            v = v * (1.0f / (1.0f + b.drag_ * dt));
            Vector3 w = b.angularVelocity_ + b.pendingTorque_ / b.mass_ * dt + b.pendingAngularVelocityChange_;
            w = b.freezeRotation_ ? Vector3(0, 0, 0) : w * (1.0f / (1.0f + b.angularDrag_ * dt));
            if (Finite(v) && Finite(w)) {
                b.velocity_ = v;
                b.angularVelocity_ = w;
            } else {
                Engine::Debug::LogWarning("Physics.World: the body on '" + b.gameObject()->name() +
                                          "' reached a velocity that is not finite; it is stopped.");
                b.velocity_ = b.angularVelocity_ = Vector3(0, 0, 0);
            }
            b.pendingForce_ = b.pendingVelocityChange_ = b.pendingTorque_ = b.pendingAngularVelocityChange_ =
                Vector3(0, 0, 0);
            p.position = tr->position();
            p.rotation = tr->rotation();
            const float speed = b.angularVelocity_.magnitude();
            if (b.velocity_.x != 0.0f || b.velocity_.y != 0.0f || b.velocity_.z != 0.0f) {
                p.position = p.position + b.velocity_ * dt;
                p.moved = true;
            }
            if (speed > 0.0f) {
                const Engine::Quaternion turn =
                    Engine::Quaternion::AngleAxis(speed * dt * Engine::Mathf::Rad2Deg, b.angularVelocity_ / speed);
                p.rotation = (turn * p.rotation).normalized();
                p.moved = true;
            }
        }
        for (const Impl::BodyPose& p : im.poses)
            if (p.moved) p.body->transform()->SetPositionAndRotation(p.position, p.rotation);
    }

    // 2. Refresh changed colliders, then re-test them against their neighbours.
    // The movers (colliders to re-test) are gathered by the same pass, in collider order: a second walk
    // over every collider only to find them cost more than the refresh itself.
    im.movers.clear();
    im.collectMovers = true;
    SyncTransforms();
    im.collectMovers = false;
    stats_.collidersRetested = static_cast<int>(im.movers.size());
    for (std::size_t k = 0; k < im.movers.size(); ++k) {
        Collider* m = im.movers[k];
        Impl::ColliderEntry& me = im.Entry(*m);
        const std::uint32_t mid = me.proxy;
        if (!me.shape.valid) continue;
        const std::vector<std::uint32_t>& nearby = im.Nearby(me, cellSize_);
        const Impl::Proxy mp = im.proxies[mid];
        for (std::uint32_t cid : nearby) {
            if (cid == mid) continue;
            const Impl::Proxy& cp = im.proxies[cid];
            if (cp.moverIndex >= 0 && cp.moverIndex < static_cast<int>(k)) continue;  // tested from that side
            if (!cp.valid || !(mp.trigger || cp.trigger)) continue;
            if (mp.object == cp.object || !im.LayersCollide(mp.layer, cp.layer)) continue;
            if (!Impl::Touch(mp, cp)) continue;
            Impl::ColliderEntry& ce = im.EntryOf(cp);
            Collider* c = ce.collider;
            ++stats_.narrowPhaseTests;
            if (!detail::ShapesOverlap(me.shape, ce.shape)) continue;
            if (const Rigidbody* rb = Impl::BodyOf(me); rb != nullptr && rb == Impl::BodyOf(ce)) continue;
            const std::uint64_t key = PairKey(*m, *c);
            auto [it, inserted] = im.pairs.try_emplace(key);
            if (inserted || it->second.gone) {
                Impl::Pair& p = it->second;
                if (!inserted) {
                    // The two met again before the walk erased their old pair: a new pair in its place.
                    p = Impl::Pair{};
                    --im.gonePairs;
                }
                const bool mFirst = m->GetInstanceID() < c->GetInstanceID();
                p.a = mFirst ? m : c;
                p.b = mFirst ? c : m;
                p.proxyA = mFirst ? mid : cid;
                p.proxyB = mFirst ? cid : mid;
                p.enterStep = step;
                im.LinkPair(it);
            }
            it->second.seenStep = step;
        }
    }

    // 3. Classify every known pair (the map is ordered by pair key, so each group comes out sorted).
    im.enters.clear();
    im.stays.clear();
    im.exits.clear();
    for (auto it = im.pairs.begin(); it != im.pairs.end();) {
        Impl::Pair& p = it->second;
        if (p.gone) {
            it = im.pairs.erase(it);
            --im.gonePairs;
            continue;
        }
        const bool changed = im.proxies[p.proxyA].moverIndex >= 0 || im.proxies[p.proxyB].moverIndex >= 0;
        Impl::Event ev{EventKind::Stay, p.a, p.b, it};
        if (p.seenStep == step || !changed) {
            ev.kind = p.enterStep == step ? EventKind::Enter : EventKind::Stay;
            (ev.kind == EventKind::Enter ? im.enters : im.stays).push_back(std::move(ev));
            ++it;
        } else {
            ev.kind = EventKind::Exit;
            if (p.delivered) im.exits.push_back(std::move(ev));
            im.UnlinkPair(it);
            it = im.pairs.erase(it);
        }
    }
    for (Collider* m : im.movers) {
        Impl::ColliderEntry& e = im.Entry(*m);
        im.ProxyOf(e).moverIndex = -1;
        e.needsDetect = false;
    }

    // 4. Deliver: exits of ended pairs, enters, stays. Exits caused by callbacks wait for the next step.
    im.events.clear();
    for (const Impl::PendingExit& pe : im.pendingExits)
        if (Collider* a = pe.a.get(); a != nullptr)
            if (Collider* b = pe.b.get(); b != nullptr) im.events.push_back({EventKind::Exit, a, b});
    im.pendingExits.clear();
    // Every pending exit until the next step comes from a pair known now (pairs are made only in a step):
    // with room for all of them, removing colliders by the thousand never grows the list.
    if (im.pendingExits.capacity() < im.pairs.size())
        im.pendingExits.reserve(std::max(im.pairs.size(), 2 * im.pendingExits.capacity()));
    stats_.exits += static_cast<int>(im.events.size() + im.exits.size());
    stats_.enters += static_cast<int>(im.enters.size());
    stats_.stays += static_cast<int>(im.stays.size());
    auto deliver = [&](const Impl::Event& ev) {
        if (ev.kind != EventKind::Exit) {
            // No pair is erased during delivery (a callback removing a collider only marks its pairs gone).
            if (ev.pair->second.gone) return;  // ended meanwhile
            ev.pair->second.delivered = true;
        }
        if (im.MayHear(*ev.a, this)) DeliverSide(static_cast<int>(ev.kind), *ev.a, *ev.b);
        if (im.MayHear(*ev.b, this)) DeliverSide(static_cast<int>(ev.kind), *ev.b, *ev.a);
    };
    // The groups are walked where they lie: callbacks cannot change them (a step cannot start inside one).
    for (const Impl::Event& ev : im.events) deliver(ev);
    for (const Impl::Event& ev : im.exits) deliver(ev);
    for (const Impl::Event& ev : im.enters) deliver(ev);
    for (const Impl::Event& ev : im.stays) deliver(ev);
    im.events.clear();
    im.stepping = false;
}

void World::DeliverSide(int kindValue, Collider& self, Collider& other) {
    Impl& im = *impl_;
    const auto kind = static_cast<EventKind>(kindValue);
    // A collider registered here is active and enabled, so its object is active in the hierarchy.
    auto sideLive = [this, &self, &other]() {
        if (!self.alive() || !other.alive()) return false;
        return (self.world_ == this && self.slot_ >= 0) || self.gameObject()->activeInHierarchy();
    };
    // Sides without a listener do not get here (Impl::MayHear).
    const bool registered = self.world_ == this && self.slot_ >= 0;
    if (!sideLive()) return;
    // A copy: callbacks may change the list or move the entry. Most objects have a listener or two.
    constexpr std::size_t kNear = 4;
    Impl::Listener near[kNear];
    std::span<const Impl::Listener> listeners;
    if (registered) {
        const std::vector<Impl::Listener>& cached = im.ListenersOf(im.Entry(self));
        if (cached.size() == 1) {
            near[0] = cached[0];
            listeners = {near, 1};
        } else if (cached.size() <= kNear) {
            std::copy(cached.begin(), cached.end(), near);
            listeners = {near, cached.size()};
        } else {
            im.listenerScratch.assign(cached.begin(), cached.end());
            listeners = im.listenerScratch;
        }
    } else {
        Impl::CollectListeners(*self.gameObject(), im.listenerScratch);
        listeners = im.listenerScratch;
    }
    bool first = true;
    for (const Impl::Listener& l : listeners) {
        if (!first && !sideLive()) return;
        first = false;
        if (!l.component->alive() || !l.component->hasWoken()) continue;
        try {
            switch (kind) {
                case EventKind::Enter:
                    l.listener->OnTriggerEnter(other);
                    break;
                case EventKind::Stay:
                    l.listener->OnTriggerStay(other);
                    break;
                case EventKind::Exit:
                    l.listener->OnTriggerExit(other);
                    break;
            }
        } catch (const std::exception& e) {
            Engine::Debug::LogException(e);
        } catch (...) {
            Engine::Debug::LogException(std::current_exception());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------

namespace {

bool QueryHitsTriggers(QueryTriggerInteraction q, bool global) {
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && global);
}

bool RayInputsValid(const Vector3& origin, const Vector3& direction, float maxDistance, Vector3& unit) {
    if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance)) {
        Engine::Debug::LogError("Physics.World: ray refused (origin, direction or distance not finite).");
        return false;
    }
    const float len = direction.magnitude();
    if (!(len > 0.0f) || !std::isfinite(len) || maxDistance < 0.0f) return false;
    unit = direction / len;
    return true;
}

// Visits the grid cells a ray passes through, nearest first (3D DDA), with the distance at which the ray
// leaves each; stops when visit returns false or the ray passes maxDistance. False when the walk would
// take more than `budget` cells or leaves the grid's coordinate range: testing every proxy is cheaper then.
template <class Visit>
bool WalkRay(const Vector3& origin, const Vector3& dir, float maxDistance, float cellSize, std::size_t budget,
             Visit&& visit) {
    int cell[3], step[3];
    double tMax[3], tDelta[3];
    const double size = static_cast<double>(cellSize);
    for (int i = 0; i < 3; ++i) {
        const double o = static_cast<double>(origin[i]);
        const double d = static_cast<double>(dir[i]);
        if (!(std::fabs(o / size) < kCoordLimit)) return false;
        cell[i] = CellCoord(origin[i], cellSize);
        step[i] = d > 0.0 ? 1 : (d < 0.0 ? -1 : 0);
        if (step[i] == 0) {
            tMax[i] = tDelta[i] = std::numeric_limits<double>::infinity();
            continue;
        }
        const double boundary = (cell[i] + (step[i] > 0 ? 1 : 0)) * size;
        tMax[i] = (boundary - o) / d;
        tDelta[i] = size / std::fabs(d);
    }
    for (std::size_t n = 0; n < budget; ++n) {
        const int axis = tMax[0] <= tMax[1] ? (tMax[0] <= tMax[2] ? 0 : 2) : (tMax[1] <= tMax[2] ? 1 : 2);
        const double exit = tMax[axis];
        if (!visit(CellKey(cell[0], cell[1], cell[2]), exit)) return true;
        if (exit > static_cast<double>(maxDistance)) return true;
        cell[axis] += step[axis];
        if (cell[axis] > kCoordLimit || cell[axis] < -kCoordLimit) return false;
        tMax[axis] += tDelta[axis];
    }
    return false;
}

}  // namespace

std::vector<RaycastHit> World::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                          int layerMask, QueryTriggerInteraction query) {
    std::vector<RaycastHit> hits;
    Vector3 dir;
    if (!RayInputsValid(origin, direction, maxDistance, dir)) return hits;
    if (autoSync_) SyncTransforms();
    const bool triggers = QueryHitsTriggers(query, queriesHitTriggers_);
    const auto mask = static_cast<std::uint32_t>(layerMask);
    std::vector<int> ids;
    Impl& im = *impl_;
    auto test = [&](std::uint32_t id) {
        Impl::Proxy& p = im.proxies[id];
        if (p.entry < 0 || !p.valid || ((mask >> p.layer) & 1u) == 0 || (p.trigger && !triggers)) return;
        if (!detail::RayHitsAabb(p.aabbMin, p.aabbMax, origin, dir, maxDistance)) return;
        const Impl::ColliderEntry& e = im.EntryOf(p);
        float t = 0.0f;
        Vector3 n;
        if (!detail::RayShape(e.shape, origin, dir, maxDistance, t, n)) return;
        hits.push_back({origin + dir * t, n, t, Engine::Ref<Collider>(e.collider)});
        ids.push_back(e.collider->GetInstanceID());
    };
    // Through the grid (each proxy once), unless the walk would cost more than testing them all.
    const std::uint64_t stamp = ++im.queryStamp;
    auto once = [&](std::uint32_t id) {
        if (im.proxies[id].queryStamp == stamp) return;
        im.proxies[id].queryStamp = stamp;
        test(id);
    };
    const bool walked = WalkRay(origin, dir, maxDistance, cellSize_, im.proxies.size() + 8, [&](std::uint64_t key, double) {
        if (auto it = im.grid.find(key); it != im.grid.end())
            for (std::uint32_t id : it->second) once(id);
        return true;
    });
    if (walked) {
        for (std::uint32_t id : im.oversized) once(id);
    } else {
        hits.clear();
        ids.clear();
        for (std::uint32_t id = 0; id < im.proxies.size(); ++id) test(id);
    }
    std::vector<std::size_t> order(hits.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        if (hits[x].distance != hits[y].distance) return hits[x].distance < hits[y].distance;
        return ids[x] < ids[y];
    });
    std::vector<RaycastHit> sorted;
    sorted.reserve(hits.size());
    for (std::size_t i : order) sorted.push_back(std::move(hits[i]));
    return sorted;
}

std::optional<RaycastHit> World::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                         int layerMask, QueryTriggerInteraction query) {
    Vector3 dir;
    if (!RayInputsValid(origin, direction, maxDistance, dir)) return std::nullopt;
    if (autoSync_) SyncTransforms();
    const bool triggers = QueryHitsTriggers(query, queriesHitTriggers_);
    const auto mask = static_cast<std::uint32_t>(layerMask);
    std::optional<RaycastHit> best;
    int bestId = 0;
    Impl& im = *impl_;
    auto test = [&](std::uint32_t proxyId) {
        const Impl::Proxy& p = im.proxies[proxyId];
        if (p.entry < 0 || !p.valid || ((mask >> p.layer) & 1u) == 0 || (p.trigger && !triggers)) return;
        const float limit = best ? best->distance : maxDistance;
        if (!detail::RayHitsAabb(p.aabbMin, p.aabbMax, origin, dir, limit)) return;
        const Impl::ColliderEntry& e = im.EntryOf(p);
        float t = 0.0f;
        Vector3 n;
        if (!detail::RayShape(e.shape, origin, dir, limit, t, n)) return;
        const int id = e.collider->GetInstanceID();
        if (best && (t > best->distance || (t == best->distance && id > bestId))) return;
        best = RaycastHit{origin + dir * t, n, t, Engine::Ref<Collider>(e.collider)};
        bestId = id;
    };
    // Oversized proxies first, then the grid cells along the ray, nearest first: once the best hit lies
    // before the cell being left, no later cell can hold a nearer one.
    const std::uint64_t stamp = ++im.queryStamp;
    auto once = [&](std::uint32_t id) {
        if (im.proxies[id].queryStamp == stamp) return;
        im.proxies[id].queryStamp = stamp;
        test(id);
    };
    for (std::uint32_t id : im.oversized) once(id);
    const bool walked = WalkRay(origin, dir, maxDistance, cellSize_, im.proxies.size() + 8, [&](std::uint64_t key, double exit) {
        if (auto it = im.grid.find(key); it != im.grid.end())
            for (std::uint32_t id : it->second) once(id);
        return !(best && static_cast<double>(best->distance) < exit);
    });
    if (!walked) {
        best.reset();
        for (std::uint32_t id = 0; id < im.proxies.size(); ++id) test(id);
    }
    return best;
}

std::vector<Collider*> World::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                            QueryTriggerInteraction query) {
    std::vector<Collider*> out;
    if (!Finite(center) || !std::isfinite(radius) || radius < 0.0f) {
        Engine::Debug::LogError("Physics.World: overlap sphere refused (centre not finite or radius negative or not "
                                "finite).");
        return out;
    }
    if (autoSync_) SyncTransforms();
    const WorldShape sphere = detail::MakeSphere(center, radius);
    const bool triggers = QueryHitsTriggers(query, queriesHitTriggers_);
    const auto mask = static_cast<std::uint32_t>(layerMask);
    impl_->Gather(sphere, cellSize_, impl_->candidates);
    for (std::uint32_t id : impl_->candidates) {
        const Impl::Proxy& p = impl_->proxies[id];
        if (((mask >> p.layer) & 1u) == 0 || (p.trigger && !triggers)) continue;
        const Impl::ColliderEntry& e = impl_->EntryOf(p);
        if (detail::ShapesOverlap(sphere, e.shape)) out.push_back(e.collider);
    }
    std::sort(out.begin(), out.end(),
              [](const Collider* x, const Collider* y) { return x->GetInstanceID() < y->GetInstanceID(); });
    return out;
}

// ---------------------------------------------------------------------------------------------
// Introspection
// ---------------------------------------------------------------------------------------------

int World::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }
int World::rigidbodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int World::pairCount() const { return static_cast<int>(impl_->pairs.size() - impl_->gonePairs); }

bool World::AreOverlapping(const Collider& a, const Collider& b) const {
    if (a.world_ != this || b.world_ != this) return false;
    const auto it = impl_->pairs.find(PairKey(a, b));
    return it != impl_->pairs.end() && !it->second.gone;
}

std::uint64_t World::StateHash() const {
    Hasher h;
    std::vector<const Impl::ColliderEntry*> cs;
    for (const auto& e : impl_->colliders) cs.push_back(&e);
    std::sort(cs.begin(), cs.end(), [](const Impl::ColliderEntry* x, const Impl::ColliderEntry* y) {
        return x->collider->GetInstanceID() < y->collider->GetInstanceID();
    });
    for (const auto* e : cs) {
        h.Int(e->collider->GetInstanceID());
        h.Vec(e->shape.aabbMin);
        h.Vec(e->shape.aabbMax);
        const Impl::Proxy& p = impl_->proxies[e->proxy];
        h.Int(p.trigger ? 1 : 0);
        h.Int(p.layer);
    }
    std::vector<const Rigidbody*> bs(impl_->bodies.begin(), impl_->bodies.end());
    std::sort(bs.begin(), bs.end(),
              [](const Rigidbody* x, const Rigidbody* y) { return x->GetInstanceID() < y->GetInstanceID(); });
    for (const Rigidbody* b : bs) {
        h.Int(b->GetInstanceID());
        h.Vec(b->transform()->position());
        const Engine::Quaternion q = b->transform()->rotation();
        h.Float(q.x);
        h.Float(q.y);
        h.Float(q.z);
        h.Float(q.w);
        h.Vec(b->velocity());
        h.Vec(b->angularVelocity());
    }
    for (const auto& [key, pair] : impl_->pairs)
        if (!pair.gone) h.Int(static_cast<std::int64_t>(key));
    return h.value();
}

// ---------------------------------------------------------------------------------------------
// Facade
// ---------------------------------------------------------------------------------------------

std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                                  QueryTriggerInteraction query) {
    World* w = World::Current();
    return w != nullptr ? w->Raycast(origin, direction, maxDistance, layerMask, query) : std::nullopt;
}

std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                                   QueryTriggerInteraction query) {
    World* w = World::Current();
    return w != nullptr ? w->RaycastAll(origin, direction, maxDistance, layerMask, query) : std::vector<RaycastHit>{};
}

std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask, QueryTriggerInteraction query) {
    World* w = World::Current();
    return w != nullptr ? w->OverlapSphere(center, radius, layerMask, query) : std::vector<Collider*>{};
}

void SetLayerCollision(int layerA, int layerB, bool collide) {
    if (World* w = World::Current()) w->SetLayerCollision(layerA, layerB, collide);
}

void IgnoreLayerCollision(int layerA, int layerB, bool ignore) { SetLayerCollision(layerA, layerB, !ignore); }

bool GetIgnoreLayerCollision(int layerA, int layerB) {
    World* w = World::Current();
    return w != nullptr && w->GetIgnoreLayerCollision(layerA, layerB);
}

Vector3 gravity() {
    World* w = World::Current();
    return w != nullptr ? w->gravity() : Vector3(0.0f, -9.81f, 0.0f);
}

void SetGravity(const Vector3& g) {
    if (World* w = World::Current()) w->SetGravity(g);
}

}  // namespace Physics
