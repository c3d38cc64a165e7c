#pragma once
// The physics world of one Engine::Runtime, and the static query / settings facade over the current one.
//
// Lifetime: a runtime gets its world on first use (the first collider or rigidbody enabled, the first
// query or setting through the facade) or by an explicit Physics::Install(runtime). Installing adds one
// Phase::Physics hook (after Update and the Update hooks); the hook owns the world, so the world ends with
// the runtime's hooks at teardown. Main thread only.
//
// One step, run by that hook every frame with the frame's scaled delta time:
//   1. rigidbodies integrate (rigidbody.h) and write their poses back, parents before children;
//   2. colliders whose pose, shape, trigger flag or layer changed since the last step (and colliders newly
//      enabled) are refreshed in a uniform grid and re-tested against their neighbours; pairs of colliders
//      that did not change are never re-tested (their overlap state stands);
//   3. events are buffered, then delivered in this order: exits (first those of pairs ended by a collider
//      being disabled or its object deactivated since the last delivery, then those found now), enters,
//      stays; within each group by (lower instance id, higher instance id) of the pair; within an event, the
//      listeners of the collider with the lower instance id first, each object's listeners in component
//      order.
// Pair rules: at least one collider is a trigger; the layers collide in the layer matrix; the colliders are
// on different game objects and do not share an attached rigidbody; touching counts as overlapping. No
// rigidbody is needed for triggers.
// Delivery rules: every listener call is checked first: the listener, both colliders and the listener's
// game object must be alive, the object active in the hierarchy and the listener awake (the listener
// component's own enabled flag does not matter: only colliders switch contacts off). An enter or stay is
// dropped when its pair ended before its turn (a collider disabled or destroyed by an earlier callback). A
// disabled collider or one whose object was deactivated while overlapping gets an exit on the next delivery
// (the side whose object is inactive is skipped); a destroyed collider gets none, and neither does its
// partner (a destroyed collider cannot be handed to a callback). Listener exceptions are logged and the
// delivery goes on. Objects created during delivery take part from the next step; destruction is deferred
// by the engine.
// Queries see the current poses (pending transform changes are synced first unless autoSyncTransforms is
// off), skip disabled colliders and inactive objects, and ignore colliders whose shape holds the ray origin.
// A step of zero length (time scale 0) integrates nothing and keeps pending forces; detection still runs.
// Bad data never stops a step: an object layer outside 0..31 is read as layer 0 and a shape whose world
// values are not finite (an overflowing scale) takes part in nothing; each is warned about once.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace Engine {
class Runtime;
}

namespace Physics {

class Collider;
class Rigidbody;

/// Layer masks: bit n selects layer n.
inline constexpr int kLayerCount = 32;
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int kAllLayers = ~0;
/// Every layer except "Ignore Raycast" (2).
inline constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

/// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction {
    UseGlobal,  ///< the world's queriesHitTriggers setting (default true)
    Ignore,
    Collide,
};

/// One ray hit. The collider is a weak handle: it reads null once the collider is destroyed.
struct RaycastHit {
    Engine::Vector3 point{0, 0, 0};
    /// Unit surface normal at the hit point, pointing out of the shape.
    Engine::Vector3 normal{0, 0, 0};
    float distance = 0.0f;
    Engine::Ref<Collider> collider;
};

/// Counters of the last step (for tests and profiling).
struct StepStats {
    int bodiesIntegrated = 0;
    int collidersRefreshed = 0;  ///< colliders whose world shape was recomputed in this step's refresh
    int collidersRetested = 0;   ///< changed colliders tested against their neighbours
    int narrowPhaseTests = 0;    ///< exact shape tests run
    int enters = 0;
    int stays = 0;
    int exits = 0;
};

class World {
public:
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world of a runtime, installed on first call (one physics hook added). Callback-safe.
    static World& Install(Engine::Runtime& runtime);
    /// The world of a runtime, or null when none was installed.
    static World* Find(const Engine::Runtime& runtime);
    /// The current runtime's world, installed on first use; null (error logged) without a runtime.
    static World* Current();

    // --- settings ---
    /// Default (0, -9.81, 0). Non-finite values refused (error logged).
    Engine::Vector3 gravity() const { return gravity_; }
    void SetGravity(const Engine::Vector3& g);
    /// Whether queries with UseGlobal report triggers; default true.
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool value) { queriesHitTriggers_ = value; }
    /// Whether queries first pick up transform changes made since the last step; default true.
    bool autoSyncTransforms() const { return autoSync_; }
    void SetAutoSyncTransforms(bool value) { autoSync_ = value; }
    /// Edge of a broad-phase grid cell in world units (default 4). Positive finite values only.
    float cellSize() const { return cellSize_; }
    void SetCellSize(float size);

    // --- layer collision matrix (symmetric; every pair collides by default) ---
    /// Layers outside 0..31 are refused (error logged). Re-tests every pair in the next step.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true) { SetLayerCollision(layerA, layerB, !ignore); }
    /// True when the two layers do not collide (false for layers outside 0..31).
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    /// Bit mask of the layers that collide with layer (0 for a layer outside 0..31).
    int GetLayerCollisionMask(int layer) const;

    // --- queries (callback-safe) ---
    /// Nearest hit along the ray (equal distances: lower instance id). Zero or non-finite directions,
    /// non-finite origins and negative distances hit nothing.
    std::optional<RaycastHit> Raycast(const Engine::Vector3& origin, const Engine::Vector3& direction,
                                      float maxDistance = Engine::Mathf::Infinity,
                                      int layerMask = kDefaultRaycastLayers,
                                      QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    /// Every hit along the ray, nearest first (equal distances: lower instance id).
    std::vector<RaycastHit> RaycastAll(const Engine::Vector3& origin, const Engine::Vector3& direction,
                                       float maxDistance = Engine::Mathf::Infinity,
                                       int layerMask = kDefaultRaycastLayers,
                                       QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    /// Colliders touching or inside the sphere, by instance id. Pointers are for immediate use (hold an
    /// Engine::Ref to keep one across frames).
    std::vector<Collider*> OverlapSphere(const Engine::Vector3& center, float radius, int layerMask = kAllLayers,
                                         QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);

    // --- stepping ---
    /// One step of dt seconds (what the physics hook runs each frame). Refused (error logged) from inside a
    /// step's own delivery; non-finite or negative dt integrates nothing.
    void Simulate(float dt);
    /// Picks up transform changes now (queries do this themselves unless autoSyncTransforms is off).
    void SyncTransforms();

    // --- introspection ---
    int colliderCount() const;
    int rigidbodyCount() const;
    /// Overlapping trigger pairs currently known.
    int pairCount() const;
    /// True when the two colliders are a currently known overlapping trigger pair.
    bool AreOverlapping(const Collider& a, const Collider& b) const;
    const StepStats& lastStepStats() const { return stats_; }
    /// Steps run so far.
    std::uint64_t stepCount() const { return stepCount_; }
    /// Hash of the simulation state: every registered collider (instance id, world bounds, trigger flag,
    /// layer), every registered body (instance id, pose, velocities) and every overlapping pair. Two runs
    /// of the same script give the same sequence of hashes.
    std::uint64_t StateHash() const;

private:
    friend class Collider;
    friend class Rigidbody;
    struct Impl;
    explicit World(Engine::Runtime& runtime);

    // Registration (called by Collider and Rigidbody).
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void ColliderChanged(const Collider& c);
    void AddBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b, bool notifyColliders);
    void BodyChanged(Rigidbody& b);
    // Calls the listeners of self's object for one event with the other collider.
    void DeliverSide(int kind, Collider& self, Collider& other);

    // Changes whenever a rigidbody is made, enabled, disabled or destroyed (any world: main thread only);
    // caches of attachedRigidbody() hold while it stays.
    inline static std::uint64_t bodyEpoch_ = 1;

    Engine::Runtime* runtime_;
    Engine::Vector3 gravity_{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers_ = true;
    bool autoSync_ = true;
    float cellSize_ = 4.0f;
    std::uint64_t stepCount_ = 0;
    StepStats stats_;
    std::unique_ptr<Impl> impl_;
};

/// The world of a runtime (installs it on first call). See World::Install.
World& Install(Engine::Runtime& runtime);

// --- facade over the current runtime's world (installed on first use; without a runtime: error logged,
// nothing hit, settings ignored) ---
std::optional<RaycastHit> Raycast(const Engine::Vector3& origin, const Engine::Vector3& direction,
                                  float maxDistance = Engine::Mathf::Infinity, int layerMask = kDefaultRaycastLayers,
                                  QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
std::vector<RaycastHit> RaycastAll(const Engine::Vector3& origin, const Engine::Vector3& direction,
                                   float maxDistance = Engine::Mathf::Infinity, int layerMask = kDefaultRaycastLayers,
                                   QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
std::vector<Collider*> OverlapSphere(const Engine::Vector3& center, float radius, int layerMask = kAllLayers,
                                     QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
void SetLayerCollision(int layerA, int layerB, bool collide);
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);
Engine::Vector3 gravity();
void SetGravity(const Engine::Vector3& g);

}  // namespace Physics
