// Authored fields of the physics components. Values go through the setters, which refuse bad ones.

#include "physics/character_controller.h"
#include "physics/collider.h"
#include "physics/rigidbody.h"

namespace Physics {

// The strings are registered apart from the C++ enumerators, so renaming an enumerator leaves its
// registered name unchanged, while editing a string changes the name itself.
void DescribeEnum(Engine::EnumBuilder<CapsuleDirection>& e) {
    e.Name("Physics.CapsuleDirection")
        .Value("X", CapsuleDirection::X)
        .Value("Y", CapsuleDirection::Y)
        .Value("Z", CapsuleDirection::Z);
}

void DescribeEnum(Engine::EnumBuilder<CollisionDetectionMode>& e) {
    e.Name("Physics.CollisionDetectionMode")
        .Value("Discrete", CollisionDetectionMode::Discrete)
        .Value("Continuous", CollisionDetectionMode::Continuous)
        .Value("ContinuousDynamic", CollisionDetectionMode::ContinuousDynamic)
        .Value("ContinuousSpeculative", CollisionDetectionMode::ContinuousSpeculative);
}

// isTrigger and center are bound to the base Collider's accessors, so the three collider shapes
// share one rule for them. The radius is a local value: the world combines it with the object's
// matrix when it refreshes the shape.
void SphereCollider::Describe(Engine::TypeBuilder<SphereCollider>& t) {
    t.Name("Physics.SphereCollider")
        .Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger)
        .Property("center", &Collider::center, &Collider::SetCenter)
        .Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius);
}

// The size is local; ComputeShape turns it and the matrix into world half edges and axes, so a
// rotated object gives a rotated box.
void BoxCollider::Describe(Engine::TypeBuilder<BoxCollider>& t) {
    t.Name("Physics.BoxCollider")
        .Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger)
        .Property("center", &Collider::center, &Collider::SetCenter)
        .Property("size", &BoxCollider::size, &BoxCollider::SetSize);
}

// Radius, height and direction go to ComputeShape together, so a change to one of them rebuilds
// the whole capsule.
void CapsuleCollider::Describe(Engine::TypeBuilder<CapsuleCollider>& t) {
    t.Name("Physics.CapsuleCollider")
        .Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger)
        .Property("center", &Collider::center, &Collider::SetCenter)
        .Property("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius)
        .Property("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight)
        .Property("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection);
}

// Velocity and angular velocity have setters but are left out here: lasting settings are
// registered, not motion or pending forces. Setting freezeRotation to true also clears the spin
// the body has at that moment.
void Rigidbody::Describe(Engine::TypeBuilder<Rigidbody>& t) {
    t.Name("Physics.Rigidbody")
        .Property("mass", &Rigidbody::mass, &Rigidbody::SetMass)
        .Property("drag", &Rigidbody::drag, &Rigidbody::SetDrag)
        .Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::SetAngularDrag)
        .Property("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity)
        .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic)
        .Property("freezeRotation", &Rigidbody::freezeRotation, &Rigidbody::SetFreezeRotation)
        .Property("collisionDetectionMode", &Rigidbody::collisionDetectionMode, &Rigidbody::SetCollisionDetectionMode);
}

// Unlike the colliders above, this registers no isTrigger.
void CharacterController::Describe(Engine::TypeBuilder<CharacterController>& t) {
    t.Name("Physics.CharacterController")
        .Property("height", &CharacterController::height, &CharacterController::SetHeight)
        .Property("radius", &CharacterController::radius, &CharacterController::SetRadius)
        .Property("slopeLimit", &CharacterController::slopeLimit, &CharacterController::SetSlopeLimit)
        .Property("center", &CharacterController::center, &CharacterController::SetCenter);
}

}  // namespace Physics
