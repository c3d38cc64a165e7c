#pragma once
// Rigidbody: a simply integrated body that moves its object's transform in the physics phase.
//
// Each step (once a frame, the frame's scaled delta time dt) every active, enabled, non-kinematic body:
//   v += (g * useGravity + F / mass) * dt + dv      (F: forces and accelerations of the frame,
//   v *= 1 / (1 + drag * dt)                          dv: impulses and velocity changes of the frame)
//   position += v * dt
//   w += (T / mass) * dt + dw;  w *= 1 / (1 + angularDrag * dt);  rotation = rotate(|w| * dt about w) * rotation
// (semi-implicit Euler; the inertia of every body is taken as its mass about each axis). Bodies move in world
// space: a body under another moving body keeps its own world motion. Solid bodies do not collide with each
// other or with colliders; there is no contact response (colliders serve triggers and queries only).
// Forces added between steps are applied in the next step and then cleared. Kinematic bodies are neither
// integrated nor affected by forces (added forces are dropped); their velocity is kept as set.

#include <cstdint>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"

namespace Physics {

class World;

/// How AddForce / AddTorque interpret their vector.
enum class ForceMode {
    Force,           ///< continuous force (mass-dependent), applied over the step
    Acceleration,    ///< continuous acceleration (mass-independent), applied over the step
    Impulse,         ///< instant momentum change (mass-dependent)
    VelocityChange,  ///< instant velocity change (mass-independent)
};

/// Stored for authored content and game logic; the integration is the same for every mode (no sweeps).
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };
void DescribeEnum(Engine::EnumBuilder<CollisionDetectionMode>& e);

/// Authored as "Physics.Rigidbody" with mass, drag, angularDrag, useGravity, isKinematic, freezeRotation,
/// collisionDetectionMode (values go through the setters, so bad ones are refused with a log line).
class Rigidbody final : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<Rigidbody>& t);
    Rigidbody();
    ~Rigidbody() override;

    bool isKinematic() const { return isKinematic_; }
    /// Callback-safe; takes effect in the next step.
    void SetIsKinematic(bool value) { isKinematic_ = value; }
    /// When set, the body keeps its rotation: its angular velocity stays zero and torques are dropped.
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool value);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool value) { useGravity_ = value; }
    /// Kilograms; default 1.
    float mass() const { return mass_; }
    /// Positive finite values only (error logged, value kept otherwise).
    void SetMass(float value);
    /// Linear damping per second; default 0.
    float drag() const { return drag_; }
    /// Non-negative finite values only (error logged otherwise).
    void SetDrag(float value);
    /// Angular damping per second; default 0.05.
    float angularDrag() const { return angularDrag_; }
    /// Non-negative finite values only (error logged otherwise).
    void SetAngularDrag(float value);
    /// World-space metres per second.
    Engine::Vector3 velocity() const { return velocity_; }
    /// Finite values only (error logged otherwise). Callback-safe.
    void SetVelocity(const Engine::Vector3& value);
    /// World-space radians per second (axis times rate).
    Engine::Vector3 angularVelocity() const { return angularVelocity_; }
    /// Finite values only (error logged otherwise). Callback-safe.
    void SetAngularVelocity(const Engine::Vector3& value);
    CollisionDetectionMode collisionDetectionMode() const { return detectionMode_; }
    void SetCollisionDetectionMode(CollisionDetectionMode mode) { detectionMode_ = mode; }

    /// Adds a force for the next step (dropped for a kinematic body; non-finite values refused with an
    /// error). Callback-safe.
    void AddForce(const Engine::Vector3& force, ForceMode mode = ForceMode::Force);
    /// Adds a torque (world axis times strength) for the next step; same rules as AddForce.
    void AddTorque(const Engine::Vector3& torque, ForceMode mode = ForceMode::Force);
    /// Explosion at position: the strength falls off linearly from power at the centre to 0 at radius
    /// (radius 0: full power at any distance; a body farther than radius gets nothing). The direction
    /// points from the explosion centre moved down by upwardsModifier to the body's position (straight
    /// up when they coincide). Same rules as AddForce.
    void AddExplosionForce(float explosionForce, const Engine::Vector3& explosionPosition, float explosionRadius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    /// Force (newtons, accelerations times mass included) waiting for the next step.
    Engine::Vector3 pendingForce() const { return pendingForce_; }
    /// Velocity change (impulses divided by mass included) waiting for the next step.
    Engine::Vector3 pendingVelocityChange() const { return pendingVelocityChange_; }
    /// Torque and angular velocity change waiting for the next step.
    Engine::Vector3 pendingTorque() const { return pendingTorque_; }
    Engine::Vector3 pendingAngularVelocityChange() const { return pendingAngularVelocityChange_; }
    /// Number of AddForce / AddTorque / AddExplosionForce calls accepted so far (all time).
    std::uint64_t forceCallCount() const { return forceCalls_; }

    /// True while registered in a physics world (active and enabled).
    bool isRegistered() const { return slot_ >= 0; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class World;
    bool Refuse(const char* what) const;

    bool isKinematic_ = false;
    bool freezeRotation_ = false;
    bool useGravity_ = true;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    Engine::Vector3 velocity_{0, 0, 0};
    Engine::Vector3 angularVelocity_{0, 0, 0};
    CollisionDetectionMode detectionMode_ = CollisionDetectionMode::Discrete;
    Engine::Vector3 pendingForce_{0, 0, 0};
    Engine::Vector3 pendingVelocityChange_{0, 0, 0};
    Engine::Vector3 pendingTorque_{0, 0, 0};
    Engine::Vector3 pendingAngularVelocityChange_{0, 0, 0};
    std::uint64_t forceCalls_ = 0;
    World* world_ = nullptr;
    int slot_ = -1;
};

}  // namespace Physics

HX_REGISTER(Physics::Rigidbody);
