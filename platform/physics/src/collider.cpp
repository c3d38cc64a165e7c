/*
 * Ties a collider component to a physics world and turns its local shape values into world-space
 * answers. Enabling registers it with the current world, and disabling or destruction removes it
 * from the world it joined. Setters check a value, store it and then notify that world, while
 * bounds and Raycast build a fresh world shape from the transform on each call and so do not
 * depend on a step having run.
 */
#include "physics/collider.h"

#include <cmath>
#include <string>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/transform.h"
#include "geometry.h"
#include "physics/rigidbody.h"
#include "physics/world.h"

namespace Physics {

namespace {

const char* TypeName(ColliderShape shape) {
    switch (shape) {
        case ColliderShape::Sphere:
            return "Physics.SphereCollider";
        case ColliderShape::Box:
            return "Physics.BoxCollider";
        case ColliderShape::Capsule:
            return "Physics.CapsuleCollider";
    }
    return "Physics.Collider";
}

}  // namespace

Collider::Collider(ColliderShape shape) : shape_(shape) {}

Collider::~Collider() {
    if (world_ != nullptr) world_->RemoveCollider(*this);
}

void Collider::OnEnable() {
    // A collider that already has a world is not added again. World::Current can return null, and
    // the collider then stays unregistered.
    if (world_ != nullptr) return;
    if (World* w = World::Current()) w->AddCollider(*this);
}

void Collider::OnDisable() {
    if (world_ != nullptr) world_->RemoveCollider(*this);
}

// Does nothing while unregistered. Call it after the field is stored, so that the world never
// reads the old value in response.
void Collider::MarkShapeChanged() {
    if (world_ != nullptr) world_->ColliderChanged(*this);
}

void Collider::RefuseValue(const char* property, const char* why) const {
    const std::string owner = gameObject() != nullptr ? gameObject()->name() : std::string("?");
    Engine::Debug::LogError(std::string(TypeName(shape_)) + ": " + property + " refused on '" + owner + "' (" + why +
                            "); the previous value stays.");
}

void Collider::SetIsTrigger(bool value) {
    // An unchanged flag returns early, which spares the world a needless refresh and re-test.
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    MarkShapeChanged();
}

void Collider::SetCenter(const Engine::Vector3& value) {
    if (!Finite(value)) {
        RefuseValue("center", "not finite");
        return;
    }
    center_ = value;
    MarkShapeChanged();
}

int Collider::layer() const { return gameObject() != nullptr ? gameObject()->layer() : 0; }

Rigidbody* Collider::attachedRigidbody() const {
    if (gameObject() == nullptr) return nullptr;
    // The search begins at the collider's own object and climbs, so the nearest enabled body wins.
    // A disabled body does not end it: for a collider under a disabled body that sits under an
    // enabled one, the upper body is returned.
    for (const Engine::Transform* t = transform(); t != nullptr; t = t->parent()) {
        const Engine::GameObject* go = t->gameObject();
        if (go == nullptr || !go->alive()) continue;
        if (Rigidbody* rb = go->GetComponent<Rigidbody>(); rb != nullptr && rb->enabled()) return rb;
    }
    return nullptr;
}

Engine::Bounds Collider::bounds() const {
    if (transform() == nullptr) return {};
    // Uses the transform as it is now. A shape with non-finite world values comes back with a zero
    // box at the world origin, because ComputeShape resets its bounds.
    const detail::WorldShape s = detail::ComputeShape(shape_, transform()->localToWorldMatrix(), center_, radius_,
                                                      size_, height_, direction_);
    Engine::Bounds b;
    b.SetMinMax(s.aabbMin, s.aabbMax);
    return b;
}

std::optional<RaycastHit> Collider::Raycast(const Engine::Vector3& origin, const Engine::Vector3& direction,
                                            float maxDistance) const {
    if (transform() == nullptr || !Finite(origin) || !Finite(direction) || std::isnan(maxDistance)) return std::nullopt;
    // The length can be zero for a tiny direction, or overflow to infinity although each component
    // is finite; both are refused before the division.
    const float len = direction.magnitude();
    if (!(len > 0.0f) || !std::isfinite(len)) return std::nullopt;
    // With a unit direction, t is a distance in world units: direction (0, 0, 2) towards a sphere
    // of radius 1 centred 5 units ahead gives a distance of 4, not 2.
    const Engine::Vector3 dir = direction / len;
    const detail::WorldShape s = detail::ComputeShape(shape_, transform()->localToWorldMatrix(), center_, radius_,
                                                      size_, height_, direction_);
    float t = 0.0f;
    Engine::Vector3 n;
    if (!detail::RayShape(s, origin, dir, maxDistance, t, n)) return std::nullopt;
    RaycastHit hit;
    hit.point = origin + dir * t;
    hit.normal = n;
    hit.distance = t;
    hit.collider = Engine::Ref<Collider>(const_cast<Collider*>(this));
    return hit;
}

void SphereCollider::SetRadius(float value) {
    // Zero is accepted and makes the sphere a point. The finite test comes first because NaN would
    // pass the comparison with zero.
    if (!std::isfinite(value) || value < 0.0f) {
        RefuseValue("radius", "must be finite and not negative");
        return;
    }
    radius_ = value;
    MarkShapeChanged();
}

void BoxCollider::SetSize(const Engine::Vector3& value) {
    if (!Finite(value) || value.x < 0.0f || value.y < 0.0f || value.z < 0.0f) {
        RefuseValue("size", "edges must be finite and not negative");
        return;
    }
    size_ = value;
    MarkShapeChanged();
}

void CapsuleCollider::SetRadius(float value) {
    if (!std::isfinite(value) || value < 0.0f) {
        RefuseValue("radius", "must be finite and not negative");
        return;
    }
    radius_ = value;
    MarkShapeChanged();
}

void CapsuleCollider::SetHeight(float value) {
    if (!std::isfinite(value) || value < 0.0f) {
        RefuseValue("height", "must be finite and not negative");
        return;
    }
    height_ = value;
    MarkShapeChanged();
}

void CapsuleCollider::SetDirection(CapsuleDirection value) {
    // A cast can give the enum a value outside its names, and the number later serves as an index
    // into the matrix axes, so it is checked here.
    const int axis = static_cast<int>(value);
    if (axis < 0 || axis > 2) {
        RefuseValue("direction", "must be X, Y or Z");
        return;
    }
    direction_ = value;
    MarkShapeChanged();
}

}  // namespace Physics
