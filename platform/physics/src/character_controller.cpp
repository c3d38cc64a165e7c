/*
 * Applies a character's move, limiting its vertical part with one ray cast from the capsule centre
 * and taking the horizontal part as given. Move turns the distance found by FreeDistance into one
 * position write on the transform, then stores the collision flags and grounded state of that
 * move. Refused input leaves the earlier state untouched.
 */
#include "physics/character_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "physics/world.h"

namespace Physics {

namespace {

// Returns true so that callers can chain it with && after a failed check: the error is logged only
// for a bad value, and the same condition then makes the caller return.
bool Refused(const CharacterController& c, const char* what) {
    Engine::Debug::LogError(std::string("Physics.CharacterController: ") + what + " refused on '" + c.gameObject()->name() + "'.");
    return true;
}

// How far the capsule's end can travel along a vertical direction before it meets a solid collider.
// Returns the allowed distance (<= wanted) and whether something was met.
bool FreeDistance(const Engine::Vector3& centre, float halfHeight, float direction, float wanted, float& allowed) {
    const Engine::Vector3 dir(0.0f, direction, 0.0f);
    // The ray starts at the centre, so its length includes the half height. With a half height of
    // 1 and 0.5 wanted it is 1.5 long; a hit at 1.2 leaves 0.2 to travel, and a hit nearer than 1
    // leaves 0.
    const auto hit = Raycast(centre, dir, halfHeight + wanted, kDefaultRaycastLayers, QueryTriggerInteraction::Ignore);
    allowed = wanted;
    if (!hit) return false;
    allowed = std::max(0.0f, hit->distance - halfHeight);
    return true;
}
}  // namespace

void CharacterController::SetHeight(float value) {
    if (!(std::isfinite(value) && value > 0.0f) && Refused(*this, "a height that is not a positive number")) return;
    height_ = value;
}

void CharacterController::SetRadius(float value) {
    if (!(std::isfinite(value) && value > 0.0f) && Refused(*this, "a radius that is not a positive number")) return;
    radius_ = value;
}

void CharacterController::SetSlopeLimit(float value) {
    if (!(std::isfinite(value) && value >= 0.0f && value <= 180.0f) && Refused(*this, "a slope limit outside 0..180")) return;
    slopeLimit_ = value;
}

void CharacterController::SetCenter(const Engine::Vector3& value) {
    if (!Finite(value) && Refused(*this, "a centre that is not finite")) return;
    center_ = value;
}

CollisionFlags CharacterController::Move(const Engine::Vector3& motion) {
    if (!Finite(motion) && Refused(*this, "a move that is not finite")) return CollisionFlags::None;
    Engine::Transform* t = transform();
    Engine::Vector3 position = t->position() + Engine::Vector3(motion.x, 0.0f, motion.z);
    CollisionFlags flags = CollisionFlags::None;
    const float halfHeight = std::max(height_ * 0.5f, radius_);
    // Without vertical motion no ray is cast, so a purely horizontal move reports None and clears
    // grounded_.
    if (motion.y != 0.0f) {
        const float direction = motion.y < 0.0f ? -1.0f : 1.0f;
        float allowed = 0.0f;
        if (FreeDistance(position + center_, halfHeight, direction, std::fabs(motion.y), allowed))
            flags = flags | (direction < 0.0f ? CollisionFlags::Below : CollisionFlags::Above);
        position.y += direction * allowed;
    }
    t->SetPosition(position);
    flags_ = flags;
    grounded_ = HasFlag(flags, CollisionFlags::Below);
    return flags;
}

}  // namespace Physics
