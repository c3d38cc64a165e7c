#pragma once
// Hair-bone chains: the switches and collider lists of bone-chain physics. The bones themselves are not
// simulated headless; game code only turns chains on and off, blends them and hands colliders around.
// Main-thread; every member is callback-safe.

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"

namespace Effects {

/// Which side of a bone collider keeps the bones out.
enum class HairBoneBound { Outside, Inside };
void DescribeEnum(Engine::EnumBuilder<HairBoneBound>& e);

/// Local axis of a bone collider.
enum class HairBoneAxis { X, Y, Z };
void DescribeEnum(Engine::EnumBuilder<HairBoneAxis>& e);

/// Base of the bone colliders (not added on its own).
class HairBoneColliderBase : public Engine::Component {
public:
    /// Offset in the object's local space.
    Engine::Vector3 center() const { return center_; }
    void SetCenter(const Engine::Vector3& c) { center_ = c; }
    HairBoneBound bound() const { return bound_; }
    void SetBound(HairBoneBound b) { bound_ = b; }
    /// Every bone collider (sphere and plane) that is active and enabled in the loaded scenes, in look-up
    /// order.
    static std::vector<HairBoneColliderBase*> FindAllActive();

protected:
    HairBoneColliderBase() = default;
    Engine::Vector3 center_{0, 0, 0};
    HairBoneBound bound_ = HairBoneBound::Outside;
};

/// Sphere or capsule collider for bones.
class HairBoneCollider final : public HairBoneColliderBase {
public:
    HairBoneCollider() = default;
    /// Negative or non-finite values are refused (warning).
    float radius() const { return radius_; }
    void SetRadius(float r);
    /// Capsule length along the axis; 0 for a sphere. Negative or non-finite values are refused (warning).
    float height() const { return height_; }
    void SetHeight(float h);
    HairBoneAxis direction() const { return direction_; }
    void SetDirection(HairBoneAxis a) { direction_ = a; }
    static void Describe(Engine::TypeBuilder<HairBoneCollider>& t);

private:
    float radius_ = 0.5f;
    float height_ = 0.0f;
    HairBoneAxis direction_ = HairBoneAxis::X;
};

/// Plane collider for bones: the plane through center with its normal along the axis.
class HairBonePlaneCollider final : public HairBoneColliderBase {
public:
    HairBonePlaneCollider() = default;
    HairBoneAxis direction() const { return direction_; }
    void SetDirection(HairBoneAxis a) { direction_ = a; }
    static void Describe(Engine::TypeBuilder<HairBonePlaneCollider>& t);

private:
    HairBoneAxis direction_ = HairBoneAxis::Y;
};

/// One bone chain: a root transform, its physics values, a blend weight and its colliders.
class HairBoneChain : public Engine::Component {
public:
    /// First bone of the chain (null when none or destroyed).
    Engine::Transform* root() const { return root_.get(); }
    void SetRoot(Engine::Transform* t) { root_ = t; }
    /// 0 = the animated pose, 1 = the physics pose. Clamped to 0..1; non-finite refused (warning).
    float blendWeight() const { return blendWeight_; }
    void SetBlendWeight(float w);
    float damping() const { return damping_; }
    float elasticity() const { return elasticity_; }
    float stiffness() const { return stiffness_; }
    float inert() const { return inert_; }
    /// Bone radius for collisions.
    float radius() const { return radius_; }

    /// The collider list in order; destroyed colliders stay listed and read null.
    const std::vector<Engine::Ref<HairBoneColliderBase>>& colliders() const { return colliders_; }
    int colliderCount() const { return static_cast<int>(colliders_.size()); }
    /// Appends a collider (duplicates allowed). Null is ignored (warning).
    void AddCollider(HairBoneColliderBase* c);
    /// Removes the first occurrence (matched by identity, destroyed entries included); false when absent.
    bool RemoveCollider(const HairBoneColliderBase* c);
    /// Number of occurrences of c in the list.
    int CountCollider(const HairBoneColliderBase* c) const;
    void ClearColliders() { colliders_.clear(); }
    /// Replaces the list.
    void SetColliders(const std::vector<HairBoneColliderBase*>& list);

    static void Describe(Engine::TypeBuilder<HairBoneChain>& t);

private:
    Engine::Ref<Engine::Transform> root_;
    float blendWeight_ = 1.0f;
    float damping_ = 0.1f;
    float elasticity_ = 0.1f;
    float stiffness_ = 0.1f;
    float inert_ = 0.0f;
    float radius_ = 0.0f;
    std::vector<Engine::Ref<HairBoneColliderBase>> colliders_;
};

}  // namespace Effects

HX_REGISTER(Effects::HairBoneCollider);
HX_REGISTER(Effects::HairBonePlaneCollider);
HX_REGISTER(Effects::HairBoneChain);
