// The character controller: sideways steps as given, vertical steps stopped by solid colliders (never by
// triggers), the grounded flag, bad values refused; and a rigid body that keeps its rotation.

#include <gtest/gtest.h>

#include <limits>

#include "engine/engine.h"
#include "engine/log.h"
#include "physics/physics.h"

namespace {

struct CharacterControllerTest : ::testing::Test {
    Engine::Runtime runtime;
    Physics::CharacterController* walker = nullptr;
    CharacterControllerTest() {
        auto* ground = Engine::GameObject::Create("Ground")->AddComponent<Physics::BoxCollider>();
        ground->SetSize(Engine::Vector3(20, 1, 20));
        ground->transform()->SetPosition(Engine::Vector3(0, -0.5f, 0));
        auto* trigger = Engine::GameObject::Create("Zone")->AddComponent<Physics::BoxCollider>();
        trigger->SetIsTrigger(true);
        trigger->SetSize(Engine::Vector3(4, 1, 4));
        trigger->transform()->SetPosition(Engine::Vector3(0, 3, 0));
        walker = Engine::GameObject::Create("Walker")->AddComponent<Physics::CharacterController>();
        walker->transform()->SetPosition(Engine::Vector3(0, 5, 0));
        runtime.Step();
    }
};

}  // namespace

TEST_F(CharacterControllerTest, VerticalStepsStopOnSolidGroundAndSidewaysStepsApply) {
    struct Case {
        Engine::Vector3 motion;
        Engine::Vector3 expected;
        bool grounded;
    };
    // The capsule's foot is 1 below its centre: it lands with its centre 1 above the ground's top (y 0).
    for (const Case& c : {Case{{0, -1.5f, 0}, {0, 3.5f, 0}, false},  // passes through the trigger zone
                          Case{{1, -10, 0}, {1, 1, 0}, true},        // stopped by the ground
                          Case{{0, -0.5f, 2}, {1, 1, 2}, true},      // pressed onto the ground: still grounded
                          Case{{0, 2, 0}, {1, 3, 2}, false}}) {
        const Physics::CollisionFlags flags = walker->Move(c.motion);
        EXPECT_NEAR(walker->transform()->position().x, c.expected.x, 1e-4f);
        EXPECT_NEAR(walker->transform()->position().y, c.expected.y, 1e-4f);
        EXPECT_NEAR(walker->transform()->position().z, c.expected.z, 1e-4f);
        EXPECT_EQ(walker->isGrounded(), c.grounded);
        EXPECT_EQ(Physics::HasFlag(flags, Physics::CollisionFlags::Below), c.grounded);
    }
    Engine::LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(walker->Move(Engine::Vector3(nan, 0, 0)), Physics::CollisionFlags::None);
    walker->SetHeight(-1.0f);
    walker->SetSlopeLimit(200.0f);
    EXPECT_EQ(walker->height(), 2.0f);
    EXPECT_EQ(walker->slopeLimit(), 45.0f);
    EXPECT_EQ(log.Count("refused"), 3u);
    EXPECT_NEAR(walker->transform()->position().y, 3.0f, 1e-4f);
}

TEST(RigidbodyFreeze, AFrozenBodyKeepsItsRotationUnderTorque) {
    Engine::Runtime runtime;
    auto* body = Engine::GameObject::Create("Head")->AddComponent<Physics::Rigidbody>();
    body->SetUseGravity(false);
    body->SetAngularVelocity(Engine::Vector3(0, 3, 0));
    body->SetFreezeRotation(true);
    body->AddTorque(Engine::Vector3(0, 5, 0));
    const Engine::Quaternion start = body->transform()->rotation();
    for (int i = 0; i < 10; ++i) runtime.Step();
    EXPECT_EQ(body->angularVelocity(), Engine::Vector3(0, 0, 0));
    EXPECT_TRUE(body->transform()->rotation() == start);
}
