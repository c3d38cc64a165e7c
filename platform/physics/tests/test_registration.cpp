// Authoring: the physics components are known to the registry by name, and authored values go through the
// same checks as the setters.

#include <gtest/gtest.h>

#include "physics_probes.h"

using Engine::Vector3;
using probes::PhysicsTest;

namespace {

// Checks the path by which authored data reaches physics components: a type is looked up by name
// in Engine::Registry, adds its component to a GameObject, and its fields are then written from
// JSON. Set does the lookup and the write for one field, and the tests read the result back
// through the component's own getters, so a write has to reach the live object to pass. Bad values
// are judged by the unchanged getter, and for the radius also by the log.
class Authoring : public PhysicsTest {
protected:
    /// Sets one authored field by name; returns the registry's verdict.
    static bool Set(Engine::Object& obj, const Engine::TypeInfo& type, const char* field, const nlohmann::json& v) {
        // An unknown field name is recorded as a failure and gives false; the short circuit below
        // keeps the null pointer from being used, and the test goes on.
        const Engine::FieldInfo* f = type.FindField(field);
        EXPECT_NE(f, nullptr) << field;
        return f != nullptr && f->Set(obj, v);
    }
};

TEST_F(Authoring, EveryComponentIsMadeByNameWithItsFields) {
    struct Case {
        const char* name;
        std::vector<std::string> fields;
    };
    const std::vector<Case> cases = {
        {"Physics.SphereCollider", {"isTrigger", "center", "radius"}},
        {"Physics.BoxCollider", {"isTrigger", "center", "size"}},
        {"Physics.CapsuleCollider", {"isTrigger", "center", "radius", "height", "direction"}},
        {"Physics.Rigidbody", {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "freezeRotation", "collisionDetectionMode"}},
        {"Physics.CharacterController", {"height", "radius", "slopeLimit", "center"}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        const Engine::TypeInfo* type = Engine::Registry::Find(tc.name);
        // ASSERT_NE leaves the whole test, so one unregistered name also skips the cases after it.
        ASSERT_NE(type, nullptr);
        std::vector<std::string> names;
        for (const Engine::FieldInfo* f : type->fields()) names.push_back(f->name());
        // Whole vectors are compared, so an added, missing or reordered field fails, not only a
        // renamed one.
        EXPECT_EQ(names, tc.fields);
        Engine::GameObject* go = Engine::GameObject::Create("Authored");
        EXPECT_NE(type->AddTo(*go), nullptr);
    }
}

TEST_F(Authoring, AuthoredValuesShapeTheColliderAndBadOnesAreRefused) {
    Engine::GameObject* go = Engine::GameObject::Create("Pill");
    const Engine::TypeInfo& type = *Engine::Registry::Find("Physics.CapsuleCollider");
    auto* capsule = dynamic_cast<Physics::CapsuleCollider*>(type.AddTo(*go));
    ASSERT_NE(capsule, nullptr);
    EXPECT_TRUE(Set(*capsule, type, "isTrigger", true));
    EXPECT_TRUE(Set(*capsule, type, "radius", 0.25));
    EXPECT_TRUE(Set(*capsule, type, "height", 3));
    EXPECT_TRUE(Set(*capsule, type, "direction", "Z"));
    EXPECT_TRUE(Set(*capsule, type, "center", nlohmann::json::parse(R"({"x": 0, "y": 1, "z": 0})")));
    EXPECT_TRUE(capsule->isTrigger());
    EXPECT_EQ(capsule->direction(), Physics::CapsuleDirection::Z);
    // Height 3 along Z gives z from -1.5 to 1.5 about the centre. Across the axis only the radius
    // counts: centre y 1 plus 0.25 gives the top at 1.25.
    const Engine::Bounds b = capsule->bounds();
    EXPECT_NEAR(b.min().z, -1.5f, 1e-5f);
    EXPECT_NEAR(b.max().y, 1.25f, 1e-5f);

    Set(*capsule, type, "radius", -4);  // refused by the setter, logged
    EXPECT_EQ(capsule->radius(), 0.25f);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Physics.CapsuleCollider: radius refused on 'Pill'"));

    const Engine::TypeInfo& body = *Engine::Registry::Find("Physics.Rigidbody");
    auto* rb = dynamic_cast<Physics::Rigidbody*>(body.AddTo(*go));
    ASSERT_NE(rb, nullptr);
    EXPECT_TRUE(Set(*rb, body, "collisionDetectionMode", "ContinuousSpeculative"));
    EXPECT_TRUE(Set(*rb, body, "isKinematic", true));
    // Zero mass is refused like a negative one, so the body keeps the mass of 1 it was made with.
    Set(*rb, body, "mass", 0);
    EXPECT_EQ(rb->collisionDetectionMode(), Physics::CollisionDetectionMode::ContinuousSpeculative);
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_EQ(rb->mass(), 1.0f);
}

}  // namespace
