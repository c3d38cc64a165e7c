// The runner's character states: the run with finger steering and the delayed start camera, the stops,
// the finish, the carrier walk, and the contact sensor that hands touches to track items.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/virtual_camera.h"
#include "engine/content.h"
#include "engine/engine.h"
#include "interface/CameraFollower.h"
#include "interface/CameraService.h"
#include "minigames/CarrierController.h"
#include "physics/collider.h"
#include "runner/Extensions.h"
#include "runner/PlayerCollisionController.h"
#include "runner/PlayerHairController.h"
#include "runner/ProgressBar.h"
#include "runner/hair/BaseHairController.h"
#include "runner_test_support.h"
#include "spline/spline_projector.h"
#include "touch/input.h"

using namespace HalvixGames;
using RunnerTest::MakeRunner;
using RunnerTest::MakeStraightPath;

namespace {

// Counts what the runner hands it.
class ProbeItem : public Engine::Component, public ITriggerable {
public:
    // Keeps the pointers and not just a count, so a test can also check which runner was handed
    // over.
    std::vector<BasePlayerController*> entered;
    int stays = 0;
    int exits = 0;
    void TriggerEnter(BasePlayerController* runner) override { entered.push_back(runner); }
    void TriggerStay(BasePlayerController*) override { ++stays; }
    void TriggerExit(BasePlayerController*) override { ++exits; }
};

}  // namespace

// Fixture for one bare runner on a straight path. Each test builds its own scene around it and
// drives time by hand through runtime_, so nothing moves between two steps.
class HalvixCharacterStates : public ::testing::Test {
protected:
    HalvixCharacterStates() {
        // The constructor body runs after runtime_ has been built, so the settings and the path
        // below are created inside a live runtime. Clearing here and in the destructor keeps one
        // test's Halvix state from reaching the next.
        Halvix::Clear();
        settings_ = Engine::ScriptableObject::CreateInstance<CharacterSettings>();
        // Long enough that no test here reaches the end: at the default speed of 11 units a
        // second, 400 units take about 36 s, while the tests play a few seconds at most.
        path_ = MakeStraightPath(400.0f);
    }
    ~HalvixCharacterStates() override { Halvix::Clear(); }

    // The runner copies the state assets when it wakes, so tests must look at the copies it holds,
    // not at the assets passed in here.
    PlayerController* Runner() { return MakeRunner(path_, settings_, RunnerTest::StandardStateAssets()); }

    // Gives null when the current state is of another type or there is none, so callers assert the
    // result before using it.
    template <class T>
    T* Current(PlayerController* runner) {
        return dynamic_cast<T*>(runner->CurrentState());
    }

    /// Pixels of finger movement that steer by `units` sideways.
    float PixelsFor(float units) const {
        // Inverts the steering sum: raw pixels are divided by the scale factor, then by the screen
        // width, then multiplied by the horizontal speed. On a screen 1100 wide with speed 22, one
        // unit is 50 scaled pixels, or 100 raw pixels at a scale factor of 2. Call it only after
        // Runner(), because the runner's wake overwrites the horizontal speed in the settings.
        const float scaledPerPixel = 1.0f / Touch::Input::scaleFactor();
        return units / settings_->HorizontalSpeed() * static_cast<float>(Engine::Screen::width()) / scaledPerPixel;
    }

    // Must stay the first member: it is then built before the objects that live in it and
    // destroyed after the destructor body has cleared Halvix.
    Engine::Runtime runtime_;
    // Shared by the runner and its state copies, so a value set here before Runner() can still be
    // replaced at wake, as the speeds are.
    CharacterSettings* settings_ = nullptr;
    Splines::SplineComputer* path_ = nullptr;
};

TEST_F(HalvixCharacterStates, RunStateRunsAtTheVerticalSpeedAndSteersFromTheFinger) {
    PlayerController* runner = Runner();
    runner->ToggleTouchEvents(true);
    // A finger that is already down when the run starts steers from its next update on.
    Touch::Input::Down(0, {500, 800});
    // Uses up the press while the runner has no state yet, so the later move is measured from x =
    // 500.
    runtime_.Step();
    runner->OnLevelStart();
    auto* run = Current<AutoRunWhileHorizontalMovementState>(runner);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->IsGameStarted());
    EXPECT_EQ(run->ScreenDeltaX(), 0.0f);
    // No step has run since the entry, so the run state sets its speed directly; a tween would
    // land only on a later update.
    EXPECT_FLOAT_EQ(runner->SplineFollower()->followSpeed(), settings_->VerticalSpeed());

    const float pixels = PixelsFor(1.0f);
    Touch::Input::Move(0, {500 + pixels, 800});
    runtime_.Step(1.0f / 60.0f);
    EXPECT_NEAR(run->ScreenDeltaX(), pixels / Touch::Input::scaleFactor(), 1e-3f);
    // This is the steering target, which takes the whole unit in one frame. The follower's motion
    // offset only eases towards it.
    EXPECT_NEAR(runner->CurrentHorizontalValue(), 1.0f, 1e-4f);
    EXPECT_GT(runner->SplineFollower()->rotationOffset().y, 0.0f);

    // Holding still: no more sideways movement, and the yaw heads back to 0.
    runtime_.Step(1.0f / 60.0f);
    // Without a new move the finger's last and present positions are equal. The target adds up
    // movements, so a zero leaves it at 1.
    EXPECT_EQ(run->ScreenDeltaX(), 0.0f);
    EXPECT_NEAR(runner->CurrentHorizontalValue(), 1.0f, 1e-4f);

    // The lift reads as no movement, and leaving the state clears the finger value.
    Touch::Input::Move(0, {500 + 2 * pixels, 800});
    runtime_.Step(1.0f / 60.0f);
    Touch::Input::Up(0, {500 + 3 * pixels, 800});
    runtime_.Step(1.0f / 60.0f);
    EXPECT_EQ(run->ScreenDeltaX(), 0.0f);
    // The move to 2 * pixels added the second unit. The lift arrives a further unit to the right,
    // and counting it would give 3.
    EXPECT_NEAR(runner->CurrentHorizontalValue(), 2.0f, 1e-3f);
    runner->ChangeState(OnlyMoveState::kStateName);
    EXPECT_EQ(run->ScreenDeltaX(), 0.0f);
}

TEST_F(HalvixCharacterStates, RunStateIgnoresFingersBeforeItsFirstEntry) {
    PlayerController* runner = Runner();
    // Fetched by name because the state is not current yet. This is the runner's own copy, the
    // same object that OnLevelStart enters below.
    auto* run = dynamic_cast<AutoRunWhileHorizontalMovementState*>(
        runner->NameToCharacterStateBase(AutoRunWhileHorizontalMovementState::kStateName));
    ASSERT_NE(run, nullptr);
    Touch::Finger finger;
    finger.lastScreenPosition = {0, 0};
    finger.screenPosition = {50, 0};
    finger.isDown = true;
    // Called directly, without the touch subscription, so the result depends on the state alone.
    run->OnFingerUpdate(finger);
    EXPECT_EQ(run->ScreenDeltaX(), 0.0f);
    runner->OnLevelStart();
    run->OnFingerUpdate(finger);
    EXPECT_FLOAT_EQ(run->ScreenDeltaX(), 50.0f);
    // The up flag wins even though the two positions are still 50 apart and isDown is still set.
    finger.up = true;
    run->OnFingerUpdate(finger);
    EXPECT_EQ(run->ScreenDeltaX(), 0.0f);
}

TEST_F(HalvixCharacterStates, StatesWithoutSteeringKeepTheRunnerAsItIs) {
    PlayerController* runner = Runner();
    runner->OnLevelStart();
    runtime_.Step();
    const float speed = runner->SplineFollower()->followSpeed();
    for (const std::string_view name : {AutoRun::kStateName, OnlyMoveState::kStateName}) {
        runner->ChangeState(name);
        // Goes straight to the runner's handler, so this test needs no touch subscription.
        runner->OnFingerUpdate(Touch::Finger{});
        runtime_.RunFrames(5);
        EXPECT_FLOAT_EQ(runner->SplineFollower()->followSpeed(), speed) << name;
        EXPECT_EQ(runner->CurrentState()->ScreenDeltaX(), 0.0f) << name;
    }
}

TEST_F(HalvixCharacterStates, IdleStopsOnTheNextTweenUpdateAndSlapSlowsOverATenthOfASecond) {
    PlayerController* runner = Runner();
    Splines::SplineFollower* follower = runner->SplineFollower();
    runner->OnLevelStart();
    runtime_.Step();

    runner->ChangeState(IdleState::kStateName);
    // Idle stops through a zero-length tween, which does nothing until the next tween update.
    EXPECT_FLOAT_EQ(follower->followSpeed(), settings_->VerticalSpeed());  // still the old speed
    const double before = follower->percent();
    runtime_.Step();  // the follower moves at the old speed once more, then the tween lands
    EXPECT_GT(follower->percent(), before);
    EXPECT_EQ(follower->followSpeed(), 0.0f);
    const double stopped = follower->percent();
    runtime_.Step();
    // Exact equality holds because the speed is exactly 0, so the follower adds nothing to its
    // percent.
    EXPECT_EQ(follower->percent(), stopped);

    // The plain form sets the speed at once, which gives the slap a round 10 to slow down from.
    runner->SetSplineSpeed(10.0f);
    runner->ChangeState(SlapState::kStateName);
    runtime_.RunFrames(3, 1.0f / 60.0f);  // 0.05 s of a linear 0.1 s stop
    EXPECT_NEAR(follower->followSpeed(), 5.0f, 1e-3f);
    runtime_.RunFrames(3, 1.0f / 60.0f);
    // Six frames of 1/60 s add up to 0.1 s only within float rounding, hence a tolerance where the
    // idle stop is compared exactly.
    EXPECT_NEAR(follower->followSpeed(), 0.0f, 1e-5f);
}

TEST_F(HalvixCharacterStates, StopsWorkWithoutACarrier) {
    PlayerController* runner = Runner();
    runner->OnLevelStart();
    for (const std::string_view name : {IdleState::kStateName, SlapState::kStateName, FinishState::kStateName}) {
        // Brings the speed back up before each stop, so every one of them has a moving runner to
        // halt.
        runner->ChangeState(AutoRunWhileHorizontalMovementState::kStateName);
        runner->ChangeState(name);
        // Gives the slap's 0.1 s tween time to finish; checking after one frame would still find
        // the runner moving.
        runtime_.RunFrames(10);
        EXPECT_EQ(runner->SplineFollower()->followSpeed(), 0.0f) << name;
    }
    EXPECT_EQ(runner->CurrentState()->PlayerHumanController(), nullptr);
}

TEST_F(HalvixCharacterStates, FinishZeroesTheOffsetsAndTakesRunnerAndRigOffTheirPaths) {
    Engine::GameObject* rigObject = Engine::GameObject::Create("CameraRig");
    auto* projector = rigObject->AddComponent<Splines::SplineProjector>();
    projector->SetSpline(path_);
    rigObject->AddComponent<CameraFollower>();
    PlayerController* runner = Runner();
    Splines::SplineFollower* follower = runner->SplineFollower();
    // All four offsets start away from zero, so that the zeroes below can only come from the
    // finish.
    follower->SetMotionOffset({1.0f, 0.5f});
    follower->SetRotationOffset({0.0f, 12.0f, 0.0f});
    projector->SetMotionOffset({0.7f, 0.1f});
    projector->SetRotationOffset({1.0f, 2.0f, 3.0f});

    runner->ChangeState(FinishState::kStateName);
    // Checked without a step: the finish writes the offsets directly, unlike ResetSplineOffset,
    // whose offset lands on the next tween update.
    EXPECT_EQ(follower->motionOffset(), Engine::Vector2(0, 0));
    EXPECT_EQ(follower->rotationOffset(), Engine::Vector3(0, 0, 0));
    EXPECT_EQ(projector->motionOffset(), Engine::Vector2(0, 0));
    EXPECT_EQ(projector->rotationOffset(), Engine::Vector3(0, 0, 0));
    // Both components are switched off, not destroyed, so they can still be read here.
    EXPECT_FALSE(follower->enabled());
    EXPECT_FALSE(projector->enabled());
}

TEST_F(HalvixCharacterStates, StartCameraFollowsEveryRunEntryAfterTheViewTime) {
    Engine::GameObject::Create("ExtensionHelper")->AddComponent<ExtensionHelper>();
    Engine::GameObject* followCamObject = Engine::GameObject::Create("FollowCam");
    auto* followCam = followCamObject->AddComponent<Cameras::VirtualCamera>();
    followCam->SetEnabled(false);
    Engine::GameObject::Create("CameraService")->AddComponent<CameraService>();
    Engine::GameObject* rigObject = Engine::GameObject::Create("CameraRig");
    rigObject->AddComponent<Splines::SplineProjector>();
    auto* rig = rigObject->AddComponent<CameraFollower>();
    rig->CameraList().push_back(CameraData{CamType::Follow, followCam});

    auto assets = RunnerTest::StandardStateAssets();
    // Relies on the run state being the first of the standard assets, as the cast is unchecked.
    // The view time has to be set before MakeRunner, because a later change to the asset would not
    // reach the runner's copy.
    RunnerTest::SetField(*static_cast<AutoRunWhileHorizontalMovementState*>(assets[0].get()), "_characterViewTime", 0.5);
    PlayerController* runner = MakeRunner(path_, settings_, assets);
    ASSERT_EQ(runner->InitializedBaseCharacterStateList()[0]->CameraFollower(), rig);

    // Two rounds, since a camera call that worked only on the first entry would pass a single one.
    for (int entry = 0; entry < 2; ++entry) {
        followCam->SetEnabled(false);
        // Leaves the run state first: in the second round it is already current, and changing to
        // the current state does nothing.
        runner->ChangeState(IdleState::kStateName);
        runner->ChangeState(AutoRunWhileHorizontalMovementState::kStateName);
        // The two waits bracket the view time of 0.5 s: at 0.45 s the camera is still off, at 0.55
        // s it is on.
        runtime_.RunFor(0.45f);
        EXPECT_FALSE(followCam->enabled()) << entry;
        runtime_.RunFor(0.1f);
        EXPECT_TRUE(followCam->enabled()) << entry;
        EXPECT_EQ(rig->ActiveCamera(), followCam);
    }

    // A rig destroyed before the call runs is simply skipped.
    runner->ChangeState(IdleState::kStateName);
    runner->ChangeState(AutoRunWhileHorizontalMovementState::kStateName);
    Engine::Destroy(rigObject);
    runtime_.RunFor(1.0f);
    // Getting this far is the whole check: the pending camera call came due without its rig and
    // did no harm.
    SUCCEED();
}

TEST_F(HalvixCharacterStates, CarrierWalkMovesTheCarrierInsideItsOwnClamp) {
    PlayerController* runner = Runner();
    // A child of the runner, so the walk's sideways movement shows in the local position.
    Engine::GameObject* carrierObject = Engine::GameObject::Create("Carrier", runner->transform());
    carrierObject->transform()->SetLocalPosition({0.0f, 1.5f, 0.25f});
    carrierObject->transform()->SetLocalEulerAngles({10.0f, 0.0f, 5.0f});
    auto* carrier = carrierObject->AddComponent<CarrierController>();
    runner->SetCarrierController(carrier);
    runner->SetLimitedMotionPositionX({-0.5f, 0.5f});  // the walk does not use the runner's clamp

    runner->ChangeState(LocalHorizontalMovementState::kStateName);
    auto* walk = Current<LocalHorizontalMovementState>(runner);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->TakenCarrier(), carrier);
    // Sets the frame time to 1/60 s, which the easing in the manual updates below depends on. The
    // finger value is still 0, so this update steers nothing.
    runtime_.Step(1.0f / 60.0f);

    const float width = static_cast<float>(Engine::Screen::width());
    walk->SetScreenDeltaX(width);  // one screen width: horizontalSpeed, clamped to 3.5
    // Called by hand so that exactly one easing step is applied to the value just set.
    walk->StateUpdate();
    EXPECT_FLOAT_EQ(walk->CurrentHorizontalValue(), 3.5f);
    // The target changes x only and keeps the height and depth the carrier was placed with.
    EXPECT_EQ(walk->CurrentBasePlayerControllerPosition(), Engine::Vector3(3.5f, 1.5f, 0.25f));
    // One step covers 10 x 1/60, a sixth of the way from 0 to 3.5, or about 0.583.
    EXPECT_NEAR(carrierObject->transform()->localPosition().x, 3.5f / 6.0f, 1e-4f);
    EXPECT_FLOAT_EQ(walk->TargetRotation(), 30.0f);  // clamped yaw
    const Engine::Vector3 euler = carrierObject->transform()->localEulerAngles();
    // DeltaAngle is used because an angle just below zero may read as nearly 360.
    EXPECT_NEAR(Engine::Mathf::DeltaAngle(0.0f, euler.x), 0.0f, 1e-3f);  // pitch and roll are dropped
    EXPECT_NEAR(Engine::Mathf::DeltaAngle(0.0f, euler.z), 0.0f, 1e-3f);
    // The first yaw step takes 0.15 of the way from 0 to 30, which is 4.5 degrees.
    EXPECT_NEAR(euler.y, 30.0f * 0.15f, 0.05f);

    // Exactly one unit to the left. It counts from the clamped 3.5 and gives 2.5; the unclamped 22
    // of the first swipe is not remembered.
    walk->SetScreenDeltaX(-width / settings_->HorizontalSpeed());
    walk->StateUpdate();
    EXPECT_NEAR(walk->CurrentHorizontalValue(), 2.5f, 1e-4f);
    // The walk keeps its own sideways value, so the runner's steering target never moved.
    EXPECT_EQ(runner->CurrentHorizontalValue(), 0.0f);

    // The value survives leaving and re-entering; the finger value does not.
    runner->ChangeState(IdleState::kStateName);
    runner->ChangeState(LocalHorizontalMovementState::kStateName);
    EXPECT_NEAR(walk->CurrentHorizontalValue(), 2.5f, 1e-4f);
    EXPECT_EQ(walk->ScreenDeltaX(), 0.0f);

    // Without a carrier the walk does nothing.
    runner->SetCarrierController(nullptr);
    runner->ChangeState(IdleState::kStateName);
    runner->ChangeState(LocalHorizontalMovementState::kStateName);
    // A full-width swipe would push the value to the clamp at 3.5 if the walk still steered, so an
    // unchanged 2.5 shows that it did not.
    walk->SetScreenDeltaX(width);
    walk->StateUpdate();
    EXPECT_NEAR(walk->CurrentHorizontalValue(), 2.5f, 1e-4f);
}

TEST_F(HalvixCharacterStates, ContactSensorHandsEachNewContactToTheItemOnce) {
    PlayerController* runner = Runner();
    auto* body = runner->gameObject()->AddComponent<Physics::SphereCollider>();
    body->SetRadius(0.5f);
    auto* sensor = runner->gameObject()->AddComponent<PlayerCollisionController>();
    ASSERT_EQ(sensor->PlayerController(), runner);
    std::vector<std::string> touched;
    sensor->ItemTouched().Subscribe([&](Engine::GameObject& go) { touched.push_back(go.name()); });

    Engine::GameObject* itemObject = Engine::GameObject::Create("Item");
    // Only 0.2 from the origin, well inside the body's radius of 0.5, so the contact exists from
    // the first step.
    itemObject->transform()->SetPosition({0.0f, 0.0f, 0.2f});
    itemObject->AddComponent<Physics::SphereCollider>()->SetIsTrigger(true);
    auto* item = itemObject->AddComponent<ProbeItem>();
    // Stays at its default position and has no ITriggerable component, which makes it a contact
    // the sensor should not report.
    Engine::GameObject* plain = Engine::GameObject::Create("Plain");
    plain->AddComponent<Physics::SphereCollider>()->SetIsTrigger(true);

    runtime_.Step();
    runtime_.Step();  // still overlapping: no second contact
    ASSERT_EQ(item->entered.size(), 1u);
    EXPECT_EQ(item->entered[0], runner);
    // Moving far away ends the overlap, yet the item hears of neither the stay nor the exit: the
    // sensor passes on entries only.
    itemObject->transform()->SetPosition({50.0f, 0.0f, 0.0f});
    runtime_.Step();
    EXPECT_EQ(item->stays, 0);
    EXPECT_EQ(item->exits, 0);
    EXPECT_EQ(touched, (std::vector<std::string>{"Item"}));  // the plain collider has no receiver
}

// Uses no fixture because the demo scene brings its own runner, hair and label.
TEST(HalvixCharacterStatesWithHair, RunEntryStartsTheCarriedHairsGrowthAndTheFallHidesTheLabel) {
    Halvix::Clear();
    {
        // Lives in an inner block so that the runtime is gone before the final Clear.
        Engine::Runtime runtime;
        Engine::Content::Install();
        ASSERT_NE(Engine::SceneManager::LoadScene("RunnerDemo"), nullptr);
        auto* runner = Engine::FindObjectOfType<PlayerController>();
        ASSERT_NE(runner, nullptr);
        PlayerHairController* hair = runner->PlayerHairController();
        ASSERT_NE(hair, nullptr);
        EXPECT_EQ(runner->InitializedBaseCharacterStateList()[0]->PlayerHairController(), hair);
        runtime.Step();
        BaseHairController* worn = hair->CurrentIHairOperation();
        ASSERT_NE(worn, nullptr);

        // Without a carrier the run leaves the growth alone.
        runner->OnLevelStart();
        EXPECT_FALSE(worn->IsCarrierActive());
        // Leaves the run state so that the next change to it is a real entry, this time with a
        // carrier present.
        runner->ChangeState(IdleState::kStateName);

        auto* carrier = Engine::GameObject::Create("Carrier")->AddComponent<CarrierController>();
        // Here the carrier is given to the hair, whereas the carrier walk takes the one set on the
        // runner.
        hair->SetCarrierController(carrier);
        runner->ChangeState(AutoRunWhileHorizontalMovementState::kStateName);
        EXPECT_TRUE(worn->IsCarrierActive());

        ProgressBarController* label = runner->ProgressBarController();
        ASSERT_NE(label, nullptr);
        // The label has to be visible beforehand, or the check after the fall would prove nothing.
        EXPECT_TRUE(label->gameObject()->activeSelf());
        // Has to be the last state change of the test, since the runner accepts no other state
        // after the balance fall.
        runner->ChangeState(BalanceFallState::kStateName);
        EXPECT_FALSE(label->gameObject()->activeSelf());
    }
    Halvix::Clear();
}
