#pragma once
// CharacterController: moves an object by explicit steps rather than by forces. It stands upright as a
// capsule of `height` and `radius` around `center` (local offset). Move() applies the sideways part of a
// step as given (there is no side collision) and stops the vertical part at the first solid collider found
// straight below (falling) or above (rising) the capsule, reporting which side it touched. Triggers are
// never hit. Main thread; callback-safe.

#include <cstdint>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"

namespace Physics {

/// Which sides a Move touched (bit flags).
enum class CollisionFlags : std::uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags flag) {
    return (static_cast<std::uint8_t>(flags) & static_cast<std::uint8_t>(flag)) != 0;
}

class CharacterController final : public Engine::Component {
public:
    /// Capsule height (default 2); positive finite only (error logged, value kept).
    float height() const { return height_; }
    void SetHeight(float value);
    /// Capsule radius (default 0.5); positive finite only.
    float radius() const { return radius_; }
    void SetRadius(float value);
    /// Steepest walkable slope in degrees (default 45); 0..180 only.
    float slopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float value);
    /// Capsule centre in local space; finite only.
    Engine::Vector3 center() const { return center_; }
    void SetCenter(const Engine::Vector3& value);

    /// Moves by `motion` (world units) and returns the sides touched. A non-finite motion is refused (error
    /// logged, nothing moves, None).
    CollisionFlags Move(const Engine::Vector3& motion);
    /// The last Move touched below.
    bool isGrounded() const { return grounded_; }
    CollisionFlags collisionFlags() const { return flags_; }

    /// Authored as "Physics.CharacterController" with height, radius, slopeLimit and center.
    static void Describe(Engine::TypeBuilder<CharacterController>& t);

private:
    float height_ = 2.0f;
    float radius_ = 0.5f;
    float slopeLimit_ = 45.0f;
    Engine::Vector3 center_{0, 0, 0};
    bool grounded_ = false;
    CollisionFlags flags_ = CollisionFlags::None;
};

}  // namespace Physics

HX_REGISTER(Physics::CharacterController);
