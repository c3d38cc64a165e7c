// Rigidbody integration: gravity, force modes, drag, explosions, torque, kinematic bodies, hierarchy.

#include <gtest/gtest.h>

#include <cmath>

#include "physics_probes.h"

using Engine::Vector3;
using Physics::ForceMode;
using Physics::Rigidbody;
using probes::PhysicsTest;

namespace {

// Steps single rigid bodies through the runtime with chosen frame lengths and compares velocity,
// position and pending forces with values worked out by hand. Body makes the object and its
// Rigidbody, forces gather on the body between steps, and a step turns them into velocity and then
// motion. Several tests read the pending sums before stepping, which separates what a call stores
// from what integration makes of it. Gravity is off unless asked for, so a test sees only the
// forces it applies.
class Bodies : public PhysicsTest {
protected:
    Rigidbody* Body(const std::string& name, const Vector3& position, bool gravity = false) {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        go->transform()->SetPosition(position);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetUseGravity(gravity);
        return rb;
    }
};

// The tolerance holds per axis, not for the length of the difference; passing 0 demands equal
// components.
void ExpectVec(const Vector3& actual, const Vector3& expected, float tol = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Velocity is updated first and the new velocity moves the body: after 0.1 s it is -0.981, so y
// drops by 0.0981 at once. Moving with the old velocity would leave y at 10 after the first step.
TEST_F(Bodies, GravityIntegratesSemiImplicitly) {
    Rigidbody* rb = Body("Faller", {0, 10, 0}, true);
    runtime.Step(0.1f);
    ExpectVec(rb->velocity(), {0, -0.981f, 0});
    ExpectVec(rb->transform()->position(), {0, 10.0f - 0.0981f, 0});
    runtime.Step(0.1f);
    ExpectVec(rb->velocity(), {0, -1.962f, 0});
    ExpectVec(rb->transform()->position(), {0, 10.0f - 0.0981f - 0.1962f, 0});

    // New gravity applies from the next step and leaves the speed already gained alone: z gains 2
    // * 0.5 = 1 while y stays at -1.962.
    world().SetGravity({0, 0, 2});
    runtime.Step(0.5f);
    ExpectVec(rb->velocity(), {0, -1.962f, 1.0f});
    // One bad component refuses the whole vector, so the earlier gravity stays in force. A NaN let
    // in here would spread to the velocity and position of falling bodies.
    world().SetGravity({0, NAN, 0});
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "gravity refused"));
    ExpectVec(world().gravity(), {0, 0, 2});
}

TEST_F(Bodies, ForceModesGiveTheirVelocityAfterOneStep) {
    struct Case {
        ForceMode mode;
        Vector3 expectedVelocity;  // mass 2, vector (4, 0, 0), dt 0.5
    };
    const std::vector<Case> cases = {
        {ForceMode::Force, {1.0f, 0, 0}},          // a = F / m = 2, times dt
        {ForceMode::Acceleration, {2.0f, 0, 0}},   // a = 4, times dt
        {ForceMode::Impulse, {2.0f, 0, 0}},        // dv = J / m
        {ForceMode::VelocityChange, {4.0f, 0, 0}},  // dv as given
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(static_cast<int>(tc.mode));
        Rigidbody* rb = Body("B", {0, 0, 0});
        rb->SetMass(2.0f);
        rb->AddForce({4, 0, 0}, tc.mode);
        EXPECT_EQ(rb->forceCallCount(), 1u);
        runtime.Step(0.5f);
        ExpectVec(rb->velocity(), tc.expectedVelocity);
        // The body starts at rest at the origin, so one step of 0.5 moves it by half its new
        // velocity, for the continuous modes as well as the instant ones.
        ExpectVec(rb->transform()->position(), tc.expectedVelocity * 0.5f);
        ExpectVec(rb->pendingForce(), {0, 0, 0});
        ExpectVec(rb->pendingVelocityChange(), {0, 0, 0});
        runtime.Step(0.5f);  // forces were used once
        ExpectVec(rb->velocity(), tc.expectedVelocity);
        Engine::DestroyImmediate(rb->gameObject());
    }
}

TEST_F(Bodies, ForcesAddUpWithinAFrame) {
    Rigidbody* rb = Body("B", {0, 0, 0});
    rb->AddForce({1, 0, 0}, ForceMode::Impulse);
    rb->AddForce({0, 2, 0}, ForceMode::Impulse);
    rb->AddForce({0, 0, 10}, ForceMode::Force);
    // Impulses and forces gather in separate sums, because only forces are scaled by the step
    // length: with mass 1, the force of 10 over 0.1 s adds 1 to z, while the impulses go in whole.
    ExpectVec(rb->pendingVelocityChange(), {1, 2, 0});
    ExpectVec(rb->pendingForce(), {0, 0, 10});
    runtime.Step(0.1f);
    ExpectVec(rb->velocity(), {1, 2, 1});
}

TEST_F(Bodies, KinematicBodiesAreNotMovedAndDropForces) {
    Rigidbody* rb = Body("Limb", {1, 2, 3}, true);
    rb->SetIsKinematic(true);
    rb->SetVelocity({5, 0, 0});
    rb->AddForce({0, 100, 0}, ForceMode::Impulse);
    rb->AddExplosionForce(50, {0, 0, 0}, 10);
    // Forces on a kinematic body are dropped at the call, not held back. Were the impulse of 100
    // kept, it would burst out once the body is switched to non-kinematic below.
    EXPECT_EQ(rb->forceCallCount(), 0u);
    ExpectVec(rb->pendingVelocityChange(), {0, 0, 0});
    runtime.RunFrames(5, 0.1f);
    ExpectVec(rb->transform()->position(), {1, 2, 3}, 0.0f);
    // A kinematic body stores the velocity it is given, though the steps neither move the body by
    // it nor add gravity to it.
    ExpectVec(rb->velocity(), {5, 0, 0}, 0.0f);
    EXPECT_EQ(world().lastStepStats().bodiesIntegrated, 0);

    // The ragdoll switch: no longer kinematic, an impulse, and the body falls away.
    rb->SetIsKinematic(false);
    // The stored (5, 0, 0) would otherwise survive the switch and cancel the impulse of -5.
    rb->SetVelocity({0, 0, 0});
    rb->AddForce({-5, 0, 0}, ForceMode::Impulse);
    runtime.Step(0.1f);
    ExpectVec(rb->velocity(), {-5, -0.981f, 0});
    EXPECT_LT(rb->transform()->position().x, 1.0f);
    EXPECT_LT(rb->transform()->position().y, 2.0f);
}

TEST_F(Bodies, DragDampsByOneOverOnePlusDragTimesDt) {
    Rigidbody* rb = Body("B", {0, 0, 0});
    rb->SetDrag(2.0f);
    rb->SetVelocity({3, 0, 0});
    runtime.Step(0.5f);
    // The factor is 1 / (1 + 2 * 0.5) = 0.5, so 3 becomes 1.5. The position uses the damped speed,
    // 1.5 * 0.5 = 0.75, which shows that drag acts before the move.
    ExpectVec(rb->velocity(), {1.5f, 0, 0});
    ExpectVec(rb->transform()->position(), {0.75f, 0, 0});
}

TEST_F(Bodies, ExplosionFallsOffLinearlyAndLiftsByTheModifier) {
    struct Case {
        const char* name;
        Vector3 body;
        float radius;
        float upwards;
        Vector3 expectedVelocity;  // power 10, impulse, mass 1, explosion at origin
    };
    const float lifted = 10.0f * (1.0f - 2.0f / 4.0f);  // body at distance 2 of radius 4
    // An upwards value of 1 lowers the centre to (0, -1, 0), so the push points along (2, 1, 0).
    // The falloff still uses the distance of 2 from the real centre, which keeps the strength at
    // 5.
    const Vector3 liftDir = Vector3(2, 1, 0).normalized();
    const std::vector<Case> cases = {
        {"half way", {2, 0, 0}, 4.0f, 0.0f, {5, 0, 0}},
        {"at the edge", {4, 0, 0}, 4.0f, 0.0f, {0, 0, 0}},
        {"outside", {0, 0, -5}, 4.0f, 0.0f, {0, 0, 0}},
        {"radius zero means no falloff", {0, 0, -50}, 0.0f, 0.0f, {0, 0, -10}},
        {"centre moved down for the direction", {2, 0, 0}, 4.0f, 1.0f, liftDir * lifted},
        {"at the centre goes up", {0, 0, 0}, 4.0f, 0.0f, {0, 10, 0}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Rigidbody* rb = Body("B", tc.body);
        rb->AddExplosionForce(10.0f, {0, 0, 0}, tc.radius, tc.upwards, ForceMode::Impulse);
        // Nothing is stepped here: with mass 1 the pending change already equals the impulse, so
        // integration cannot blur the result.
        ExpectVec(rb->pendingVelocityChange(), tc.expectedVelocity);
        Engine::DestroyImmediate(rb->gameObject());
    }
}

TEST_F(Bodies, AngularVelocityTurnsTheBodyAndTorqueAddsToIt) {
    Rigidbody* rb = Body("Spinner", {0, 0, 0});
    // Angular drag is zeroed so that damping cannot shorten the quarter turn: PI rad/s for 0.5 s
    // is 90 degrees.
    rb->SetAngularDrag(0.0f);
    rb->SetAngularVelocity({0, Engine::Mathf::PI, 0});  // half a turn per second
    runtime.Step(0.5f);
    const Engine::Quaternion expected = Engine::Quaternion::AngleAxis(90.0f, Vector3::up);
    EXPECT_LT(Engine::Quaternion::Angle(rb->transform()->rotation(), expected), 0.01f);

    // The spin is cleared so that only the torque shows: 4 / 2 * 0.5 = 1. The body is still turned
    // by 90 degrees, yet the result stays on the z axis the torque was given on.
    rb->SetAngularVelocity({0, 0, 0});
    rb->SetMass(2.0f);
    rb->AddTorque({0, 0, 4}, ForceMode::Force);  // inertia taken as the mass: 2 rad/s^2
    runtime.Step(0.5f);
    ExpectVec(rb->angularVelocity(), {0, 0, 1});
}

TEST_F(Bodies, AChildBodyKeepsItsOwnWorldMotion) {
    Rigidbody* parent = Body("Carrier", {0, 10, 0}, true);
    Rigidbody* limb = Body("Limb", {1, 10, 0}, true);
    limb->transform()->SetParent(parent->transform());
    limb->AddForce({3, 0, 0}, ForceMode::VelocityChange);
    runtime.Step(0.1f);
    runtime.Step(0.1f);
    // Both fall the same; the limb's own sideways motion is not doubled by its parent's fall.
    EXPECT_NEAR(parent->transform()->position().y, limb->transform()->position().y, 1e-5f);
    // Equal heights alone would also pass if both were wrong, so the height itself is checked too.
    // A limb carried by its parent and also moved by its own fall would drop 0.5886 instead of
    // 0.2943.
    EXPECT_NEAR(limb->transform()->position().y, 10.0f - 0.0981f - 0.1962f, 1e-5f);
    EXPECT_NEAR(limb->transform()->position().x, 1.0f + 0.6f, 1e-5f);
}

TEST_F(Bodies, ZeroLengthFramesKeepForcesAndInactiveBodiesRest) {
    Rigidbody* rb = Body("B", {0, 0, 0}, true);
    rb->AddForce({1, 0, 0}, ForceMode::VelocityChange);
    // With the time scale at 0 the frames have no length: gravity adds nothing and the pending
    // change must wait, or a push given during a pause would be lost.
    Engine::Time::SetTimeScale(0.0f);
    runtime.RunFrames(3, 0.1f);
    ExpectVec(rb->transform()->position(), {0, 0, 0}, 0.0f);
    ExpectVec(rb->pendingVelocityChange(), {1, 0, 0});
    Engine::Time::SetTimeScale(1.0f);
    runtime.Step(0.1f);
    ExpectVec(rb->velocity(), {1, -0.981f, 0});

    // The body still has a velocity of (1, -0.981, 0) here, so staying in place shows that
    // inactive bodies are left out of the step, not that they had stopped.
    rb->gameObject()->SetActive(false);
    const Vector3 at = rb->transform()->position();
    runtime.RunFrames(3, 0.1f);
    ExpectVec(rb->transform()->position(), at, 0.0f);
    EXPECT_EQ(world().rigidbodyCount(), 0);
}

TEST_F(Bodies, AFallingBodyEntersATriggerInTheStepThatMovesItThere) {
    // Floor trigger top at y = 0; a ball of radius 0.5 dropped from y = 0.6 touches it after the second step
    // (y = 0.6 - 0.0981 * 3 = 0.3057 < 0.5; after one step it is still at 0.5019).
    Engine::GameObject* floor = Engine::GameObject::Create("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<Physics::BoxCollider>()->SetIsTrigger(true);
    floor->AddComponent<probes::TriggerProbe>(&journal);
    Rigidbody* ball = Body("Ball", {0, 0.6f, 0}, true);
    ball->gameObject()->AddComponent<Physics::SphereCollider>()->SetRadius(0.5f);
    EXPECT_EQ(Frame(0.1f), probes::Journal{});
    // Enter arrives in the frame that moves the ball into reach, so bodies must be moved before
    // overlaps are tested; the other order would report it a frame late. Only the floor has a
    // probe, hence one entry.
    EXPECT_EQ(Frame(0.1f), probes::Journal{"Floor Enter Ball"});
    EXPECT_EQ(Frame(0.1f), probes::Journal{"Floor Stay Ball"});
}

TEST_F(Bodies, BadValuesAreRefusedWithALogLine) {
    Rigidbody* rb = Body("B", {0, 0, 0});
    rb->SetMass(-1.0f);
    rb->SetMass(0.0f);
    rb->SetDrag(-0.5f);
    rb->SetVelocity({NAN, 0, 0});
    rb->AddForce({INFINITY, 0, 0});
    // A negative radius is refused, unlike zero, which is a valid way to ask for no falloff.
    rb->AddExplosionForce(1.0f, {0, 0, 0}, -2.0f);
    // The exact count ties one error line to each of the six calls above, so a silent refusal or a
    // double report would fail.
    EXPECT_EQ(log.Count(Engine::LogType::Error), 6u);
    EXPECT_TRUE(log.Contains("Physics.Rigidbody: mass"));
    EXPECT_EQ(rb->mass(), 1.0f);
    EXPECT_EQ(rb->drag(), 0.0f);
    ExpectVec(rb->velocity(), {0, 0, 0}, 0.0f);
    EXPECT_EQ(rb->forceCallCount(), 0u);
    rb->SetCollisionDetectionMode(Physics::CollisionDetectionMode::ContinuousSpeculative);
    EXPECT_EQ(rb->collisionDetectionMode(), Physics::CollisionDetectionMode::ContinuousSpeculative);
}

}  // namespace
