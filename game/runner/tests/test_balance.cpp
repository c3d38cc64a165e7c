// The balance walk on the demo runner: the drift without a finger, the clamp before the drift, the fall
// past 38 degrees failing the game, the beam's half speed, and the section's hand-over through AutoRun.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/content.h"
#include "engine/engine.h"
#include "foundation/GameService.h"
#include "foundation/Halvix.h"
#include "minigames/CarrierController.h"
#include "minigames/GameStates.h"
#include "runner/Balance.h"
#include "runner/BasePlayerController.h"
#include "runner/CharacterStates.h"
#include "runner/PlayerHairController.h"
#include "runner_test_support.h"

using namespace HalvixGames;

namespace {

// Each test here loads the RunnerDemo scene, steps one frame and then drives the balance code
// through direct VerticalRotate calls or by stepping the runtime. VerticalRotate changes the
// runner's target tilt, the carrier hung under the runner leans with it, and too large a lean
// switches the runner to BalanceFallState. The last test builds its own runner and follows a
// section from entry to exit through timed state changes. Services live in Halvix rather than in
// the fixture, so they are cleared before and after every test.
class HalvixBalance : public ::testing::Test {
protected:
    // EXPECT is used because gtest's ASSERT macros return from the function, which a constructor
    // does not allow. Each test therefore checks runner_ itself before using it.
    HalvixBalance() {
        Halvix::Clear();
        Engine::Content::Install();
        EXPECT_NE(Engine::SceneManager::LoadScene("RunnerDemo"), nullptr);
        runtime_.Step();
        runner_ = Engine::FindObjectOfType<PlayerController>();
    }
    // The destructor body runs before members are destroyed, so the services go while runtime_
    // still exists.
    ~HalvixBalance() override { Halvix::Clear(); }

    // The runner and its hair controller must be given the same carrier, so both are set here.
    CarrierController* Carry() {
        Engine::GameObject* go = Engine::GameObject::Create("Carrier", runner_->transform());
        auto* carrier = go->AddComponent<CarrierController>();
        runner_->SetCarrierController(carrier);
        runner_->PlayerHairController()->SetCarrierController(carrier);
        return carrier;
    }

    // Declared as a member so that it is constructed before the fixture's constructor body loads
    // the scene.
    Engine::Runtime runtime_;
    PlayerController* runner_ = nullptr;
};

}  // namespace

TEST_F(HalvixBalance, WithoutAFingerTheTiltDriftsToThePositiveSideAndTheCarrierLeansNegative) {
    ASSERT_NE(runner_, nullptr);
    runner_->VerticalRotate(0.0f);
    EXPECT_FLOAT_EQ(runner_->TargetBalanceRotation(), 0.0f) << "no carrier: nothing tilts";

    CarrierController* carrier = Carry();
    // With no finger and a tilt of 0, only the constant part of the drift acts: 0 + 0.05 = 0.05.
    runner_->VerticalRotate(0.0f);
    EXPECT_FLOAT_EQ(runner_->TargetBalanceRotation(), 0.05f);
    EXPECT_LT(carrier->transform()->localRotation().z, 0.0f);
    // The constant alone would give 0.05 + 0.05 = 0.1. A result above that shows the drift also
    // grows with the tilt already reached.
    runner_->VerticalRotate(0.0f);
    EXPECT_GT(runner_->TargetBalanceRotation(), 0.1f);

    // A drag past -30 is clamped before the drift, which then takes it beyond -30.
    runner_->SetTargetBalanceRotation(-10.0f);
    // The start at -10 puts the tilt on the negative side. The huge drag is cut to -30, and the
    // drift then pushes further the same way; 900 is 30 squared, the part that grows with the
    // tilt.
    runner_->VerticalRotate(-1000.0f);
    const float drift = -30.0f - (900.0f * runner_->AutoRotateSpeed() + 0.05f);
    EXPECT_FLOAT_EQ(runner_->TargetBalanceRotation(), drift);
}

TEST_F(HalvixBalance, APushBeyondTheLimitMakesTheCarrierFallAndFailsTheGame) {
    ASSERT_NE(runner_, nullptr);
    auto* game = Halvix::GetService<GameService>();
    game->StartGame();
    CarrierController* carrier = Carry();
    int frames = 0;
    // The limit of 600 pushes ends the loop if the fall never comes. The angle is checked before
    // each push, so every lean seen while still balancing must be within 38 degrees.
    while (dynamic_cast<BalanceFallState*>(runner_->CurrentState()) == nullptr && frames < 600) {
        const float angle = Engine::Quaternion::Angle(Engine::Quaternion::identity, carrier->transform()->localRotation());
        ASSERT_LE(angle, 38.0f + 1e-3f);
        runner_->VerticalRotate(10.0f);
        ++frames;
    }
    ASSERT_NE(dynamic_cast<BalanceFallState*>(runner_->CurrentState()), nullptr) << "no fall in " << frames << " frames";
    EXPECT_EQ(game->CurrentGameState(), GameState::Failed);
    EXPECT_EQ(carrier->transform()->parent(), nullptr) << "the carrier is released";
    // Asking for a normal running state after the fall must leave the runner where it is.
    runner_->ChangeState(AutoRunWhileHorizontalMovementState::kStateName);
    EXPECT_NE(dynamic_cast<BalanceFallState*>(runner_->CurrentState()), nullptr) << "the fall is terminal";
}

TEST_F(HalvixBalance, TheSectionCentresTheRunnerThenBalancesAtHalfSpeedAndHandsItBack) {
    ASSERT_NE(runner_, nullptr);
    // The demo runner has no balance state; a runner of its own gets one.
    auto* settings = Engine::ScriptableObject::CreateInstance<CharacterSettings>();
    auto assets = RunnerTest::StandardStateAssets();
    assets.emplace_back(RunnerTest::MakeStateAsset<BalanceAutoRunWithVerticalRotationState>(
        BalanceAutoRunWithVerticalRotationState::kStateName));
    PlayerController* runner = RunnerTest::MakeRunner(RunnerTest::MakeStraightPath(200.0f), settings, assets, "Walker");
    runner->OnLevelStart();
    // Starts off centre, so that the 0 expected after centring is a real change.
    runner->SplineFollower()->SetMotionOffset(Engine::Vector2(1.5f, 0.0f));
    auto* section = Engine::GameObject::Create("Beam")->AddComponent<BalanceGameState>();
    runner->ChangeBaseGameState(section);
    EXPECT_EQ(runner->CurrentState()->name(), AutoRun::kStateName);
    // Ten frames at 60 per second are about 0.17 s, still inside the centring. The twelve after
    // them bring the total to about 0.37 s, past its end.
    for (int i = 0; i < 10; ++i) runtime_.Step();
    EXPECT_EQ(runner->CurrentState()->name(), AutoRun::kStateName) << "centring lasts 0.3 s";
    for (int i = 0; i < 12; ++i) runtime_.Step();
    EXPECT_EQ(runner->CurrentState()->name(), BalanceAutoRunWithVerticalRotationState::kStateName);
    EXPECT_FLOAT_EQ(runner->SplineFollower()->motionOffset().x, 0.0f);
    const float run = settings->VerticalSpeed();
    EXPECT_FLOAT_EQ(runner->SplineFollower()->followSpeed(), run / 2.0f);

    // A null section ends the balance walk. The 25 frames, about 0.42 s, leave time for the
    // hand-over before the state and full speed are checked.
    runner->ChangeBaseGameState(nullptr);
    for (int i = 0; i < 25; ++i) runtime_.Step();
    EXPECT_EQ(runner->CurrentState()->name(), AutoRunWhileHorizontalMovementState::kStateName);
    EXPECT_FLOAT_EQ(runner->SplineFollower()->followSpeed(), run);
}
