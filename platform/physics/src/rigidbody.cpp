/*
 * Keeps a body's settings and motion and collects pushes between physics steps. Bad input is
 * refused and the old state stays. AddForce and AddTorque only add to pending sums, which
 * World::Simulate turns into velocity and then zeroes. Enabling and disabling move the body into
 * and out of a world; these, like construction and destruction, raise a shared epoch that makes
 * the world look up its cached bodies again.
 */
#include "physics/rigidbody.h"

#include <cmath>
#include <string>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/transform.h"
#include "physics/world.h"

namespace Physics {

Rigidbody::Rigidbody() { ++World::bodyEpoch_; }

Rigidbody::~Rigidbody() {
    ++World::bodyEpoch_;
    if (world_ != nullptr) world_->RemoveBody(*this, false);
}

void Rigidbody::OnEnable() {
    ++World::bodyEpoch_;
    if (world_ != nullptr) return;
    // Without a runtime there is no world, and the body stays unregistered for now.
    if (World* w = World::Current()) w->AddBody(*this);
}

void Rigidbody::OnDisable() {
    ++World::bodyEpoch_;
    if (world_ != nullptr) world_->RemoveBody(*this, true);
}

bool Rigidbody::Refuse(const char* what) const {
    const std::string owner = gameObject() != nullptr ? gameObject()->name() : std::string("?");
    Engine::Debug::LogError(std::string("Physics.Rigidbody: ") + what + " refused on '" + owner +
                            "'; the previous state stays.");
    return false;
}

void Rigidbody::SetMass(float value) {
    // Zero is refused too, because AddForce and the step divide by the mass.
    if (!std::isfinite(value) || !(value > 0.0f)) {
        Refuse("mass (must be positive and finite)");
        return;
    }
    mass_ = value;
}

void Rigidbody::SetDrag(float value) {
    if (!std::isfinite(value) || value < 0.0f) {
        Refuse("drag (must be finite and not negative)");
        return;
    }
    drag_ = value;
}

void Rigidbody::SetAngularDrag(float value) {
    if (!std::isfinite(value) || value < 0.0f) {
        Refuse("angular drag (must be finite and not negative)");
        return;
    }
    angularDrag_ = value;
}

void Rigidbody::SetVelocity(const Engine::Vector3& value) {
    if (!Finite(value)) {
        Refuse("velocity (not finite)");
        return;
    }
    velocity_ = value;
}

void Rigidbody::SetAngularVelocity(const Engine::Vector3& value) {
    if (!Finite(value)) {
        Refuse("angular velocity (not finite)");
        return;
    }
    angularVelocity_ = value;
}

void Rigidbody::AddForce(const Engine::Vector3& force, ForceMode mode) {
    if (!Finite(force)) {
        Refuse("force (not finite)");
        return;
    }
    // Pushes on a kinematic body are dropped, not saved for when it becomes dynamic.
    if (isKinematic_) return;
    switch (mode) {
        case ForceMode::Force:
            pendingForce_ += force;
            break;
        case ForceMode::Acceleration:
            // The step divides this sum by the mass, so the factor cancels: mass 2 and
            // acceleration 3 store 6, which comes back as 3.
            pendingForce_ += force * mass_;
            break;
        case ForceMode::Impulse:
            // Applied without the time step: impulse 6 on mass 2 adds 3 to the velocity, before
            // drag.
            pendingVelocityChange_ += force / mass_;
            break;
        case ForceMode::VelocityChange:
            pendingVelocityChange_ += force;
            break;
        default:
            Refuse("force (unknown force mode)");
            return;
    }
    ++forceCalls_;
}

void Rigidbody::AddTorque(const Engine::Vector3& torque, ForceMode mode) {
    if (!Finite(torque)) {
        Refuse("torque (not finite)");
        return;
    }
    if (isKinematic_) return;
    switch (mode) {
        case ForceMode::Force:
            pendingTorque_ += torque;
            break;
        case ForceMode::Acceleration:
            pendingTorque_ += torque * mass_;
            break;
        case ForceMode::Impulse:
            // Mass also stands for rotational inertia, here and in the step, so the collider's
            // shape does not affect spin.
            pendingAngularVelocityChange_ += torque / mass_;
            break;
        case ForceMode::VelocityChange:
            pendingAngularVelocityChange_ += torque;
            break;
        default:
            Refuse("torque (unknown force mode)");
            return;
    }
    ++forceCalls_;
}

void Rigidbody::AddExplosionForce(float explosionForce, const Engine::Vector3& explosionPosition,
                                  float explosionRadius, float upwardsModifier, ForceMode mode) {
    if (!std::isfinite(explosionForce) || !Finite(explosionPosition) || !std::isfinite(explosionRadius) ||
        !std::isfinite(upwardsModifier) || explosionRadius < 0.0f) {
        Refuse("explosion (values must be finite, radius not negative)");
        return;
    }
    if (isKinematic_ || transform() == nullptr) return;
    const Engine::Vector3 bodyPosition = transform()->position();
    const float distance = (bodyPosition - explosionPosition).magnitude();
    float falloff = 1.0f;
    // Radius 0 means no limit and full strength at any distance.
    if (explosionRadius > 0.0f) {
        if (distance > explosionRadius) return;
        // Linear: at distance 2.5 of radius 10 the factor is 0.75, and 0 at the edge.
        falloff = 1.0f - distance / explosionRadius;
    }
    // Lowering the centre tilts the push upwards but leaves the falloff alone. A level body 2 away
    // with modifier 2 is pushed at 45 degrees.
    const Engine::Vector3 from = explosionPosition - Engine::Vector3(0.0f, upwardsModifier, 0.0f);
    const Engine::Vector3 offset = bodyPosition - from;
    const float len = offset.magnitude();
    // A body exactly at the lowered centre has no direction, so it goes straight up instead of
    // dividing by zero.
    const Engine::Vector3 dir = len > 0.0f ? offset / len : Engine::Vector3(0.0f, 1.0f, 0.0f);
    AddForce(dir * (explosionForce * falloff), mode);
}

void Rigidbody::SetFreezeRotation(bool value) {
    freezeRotation_ = value;
    // Torque added later still collects, but the step discards it while rotation is frozen.
    if (value) angularVelocity_ = pendingTorque_ = pendingAngularVelocityChange_ = Engine::Vector3(0, 0, 0);
}

}  // namespace Physics
