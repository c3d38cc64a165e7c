#pragma once
// Colliders: sphere, box and capsule shapes attached to game objects, and the trigger listener interface.
//
// A collider takes part in the physics world while it is active and enabled (its object active in the
// hierarchy, its enabled flag on): it registers in OnEnable and leaves in OnDisable. Shape values are in the
// object's local space; the world shape follows the transform (rotation and scale included, skew ignored).
//
// Trigger events (see world.h for the full rules): once a frame, in the physics phase after Update, pairs of
// overlapping colliders of which at least one is a trigger are found; the events are buffered and then
// delivered to every component implementing ITriggerListener on either collider's game object.

#include <optional>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"

namespace Physics {

class Collider;
class Rigidbody;
class World;
struct RaycastHit;

/// Receives trigger events. Implement it on a component (class X : public Engine::Component,
/// public Physics::ITriggerListener); every implementing component on a collider's game object gets the
/// events of that collider, in component order. Each hook gets the other collider of the pair. Hooks may
/// create, destroy, enable and disable objects and colliders; such changes are seen by the next step.
class ITriggerListener {
public:
    virtual ~ITriggerListener() = default;
    /// First step in which the pair overlaps.
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    /// Every later step while the pair keeps overlapping.
    virtual void OnTriggerStay(Collider& other) { (void)other; }
    /// The pair stopped overlapping, or a collider of it was disabled or its object deactivated (not sent
    /// when a collider of the pair was destroyed).
    virtual void OnTriggerExit(Collider& other) { (void)other; }
};

/// The three shape kinds.
enum class ColliderShape { Sphere, Box, Capsule };

/// Local axis a capsule runs along.
enum class CapsuleDirection { X = 0, Y = 1, Z = 2 };
void DescribeEnum(Engine::EnumBuilder<CapsuleDirection>& e);

/// Base of every collider. Not meant to be derived from outside this library.
class Collider : public Engine::Component {
public:
    ~Collider() override;

    ColliderShape shape() const { return shape_; }
    /// Trigger colliders report overlaps; two solid colliders never do (no contact response exists).
    bool isTrigger() const { return isTrigger_; }
    /// Takes effect in the next step (an overlapping pair that loses its last trigger exits). Callback-safe.
    void SetIsTrigger(bool value);
    /// Shape centre in the object's local space.
    Engine::Vector3 center() const { return center_; }
    /// Non-finite values are refused (error logged). Callback-safe.
    void SetCenter(const Engine::Vector3& value);
    /// The game object's layer (0..31); the layer collision matrix and query masks read it.
    int layer() const;
    /// The first enabled Rigidbody on this object or an ancestor, or null. Colliders sharing a body never
    /// trigger each other.
    Rigidbody* attachedRigidbody() const;
    /// World-space axis-aligned bounds from the current pose (also for a disabled collider).
    Engine::Bounds bounds() const;
    /// Ray against this collider alone (ignores enabled, layers and the trigger flag). Direction need not be
    /// unit length; a ray starting inside the shape does not hit it.
    std::optional<RaycastHit> Raycast(const Engine::Vector3& origin, const Engine::Vector3& direction,
                                      float maxDistance) const;
    /// True while registered in a physics world (active and enabled).
    bool isRegistered() const { return slot_ >= 0; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    explicit Collider(ColliderShape shape);
    /// Tells the world the shape changed (re-tested next step).
    void MarkShapeChanged();
    /// Logs a refused value as an error naming this collider.
    void RefuseValue(const char* property, const char* why) const;

    ColliderShape shape_;
    bool isTrigger_ = false;
    Engine::Vector3 center_{0, 0, 0};
    float radius_ = 0.5f;
    Engine::Vector3 size_{1, 1, 1};
    float height_ = 2.0f;
    CapsuleDirection direction_ = CapsuleDirection::Y;

private:
    friend class World;
    World* world_ = nullptr;  // the world this collider is registered in (valid while slot_ >= 0)
    int slot_ = -1;           // index in the world's collider table
};

/// Sphere: centre and radius (scaled by the largest axis scale).
/// Authored as "Physics.SphereCollider" with isTrigger, center, radius.
class SphereCollider final : public Collider {
public:
    static void Describe(Engine::TypeBuilder<SphereCollider>& t);
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    float radius() const { return radius_; }
    /// Negative or non-finite values are refused (error logged). Callback-safe.
    void SetRadius(float value);
};

/// Box: centre and full edge lengths in local space.
/// Authored as "Physics.BoxCollider" with isTrigger, center, size.
class BoxCollider final : public Collider {
public:
    static void Describe(Engine::TypeBuilder<BoxCollider>& t);
    BoxCollider() : Collider(ColliderShape::Box) {}
    Engine::Vector3 size() const { return size_; }
    /// Negative or non-finite edges are refused (error logged). Callback-safe.
    void SetSize(const Engine::Vector3& value);
};

/// Capsule: a segment along the direction axis with hemispherical ends; height is the full length tip to
/// tip (a height below twice the radius gives a sphere). The radius scales with the larger of the two other
/// axes, the height with the direction axis.
/// Authored as "Physics.CapsuleCollider" with isTrigger, center, radius, height, direction ("X", "Y", "Z" or 0-2).
class CapsuleCollider final : public Collider {
public:
    static void Describe(Engine::TypeBuilder<CapsuleCollider>& t);
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
    float radius() const { return radius_; }
    /// Negative or non-finite values are refused (error logged). Callback-safe.
    void SetRadius(float value);
    float height() const { return height_; }
    /// Negative or non-finite values are refused (error logged). Callback-safe.
    void SetHeight(float value);
    CapsuleDirection direction() const { return direction_; }
    /// Callback-safe.
    void SetDirection(CapsuleDirection value);
};

}  // namespace Physics

HX_REGISTER(Physics::SphereCollider);
HX_REGISTER(Physics::BoxCollider);
HX_REGISTER(Physics::CapsuleCollider);
