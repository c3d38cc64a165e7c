// The runner controller: speeds from the framework settings, steering and its limits, state selection by
// name, the speed and offset tweens, the finger subscription and the game-state slot.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "foundation/GameService.h"
#include "framework/HalvixFrameworkSettings.h"
#include "interface/CameraFollower.h"
#include "minigames/BaseGameState.h"
#include "runner/PlayerHairController.h"
#include "runner/ProgressBar.h"
#include "runner/RunnerSettingsSource.h"
#include "runner_test_support.h"
#include "touch/input.h"
#include "tween/tween.h"

using namespace HalvixGames;
using RunnerTest::MakeRunner;
using RunnerTest::MakeStateAsset;
using RunnerTest::MakeStraightPath;

namespace {

std::vector<std::string>* g_log = nullptr;

// A state that writes what happens to it into the test's log; it can chain a state change on entry.
class ProbeState : public BaseCharacterState {
public:
    std::string label;
    std::string nextOnEnter;
    int fingerUpdates = 0;

    void OnEnter() override {
        Log("enter");
        if (!nextOnEnter.empty()) BasePlayerController()->ChangeState(nextOnEnter);
    }
    void OnExit() override { Log("exit"); }
    void OnFingerUpdate(const Touch::Finger&) override { ++fingerUpdates; }
    void StateUpdate() override { Log("update"); }

    static void Describe(Engine::TypeBuilder<ProbeState>& t) {
        t.Name("Tests.Runner.ProbeState")
            .Base<BaseCharacterState>()
            .Field("label", &ProbeState::label)
            .Field("nextOnEnter", &ProbeState::nextOnEnter);
    }

private:
    void Log(const char* what) {
        if (g_log) g_log->push_back(std::string(what) + ":" + (label.empty() ? name() : label));
    }
};

// A track game state that writes its hooks into the log.
class ProbeGameState : public BaseGameState {
public:
    void OnEnter() override { g_log->push_back("game-enter:" + name()); }
    void OnExit() override {
        BaseGameState::OnExit();
        g_log->push_back("game-exit:" + name());
    }
    void StateUpdate() override { g_log->push_back("game-update:" + name()); }
};

ProbeState* Probe(std::string_view name, std::string label = "", std::string next = "") {
    ProbeState* p = MakeStateAsset<ProbeState>(name);
    p->label = std::move(label);
    p->nextOnEnter = std::move(next);
    return p;
}

}  // namespace

HX_REGISTER(ProbeState);

class HalvixRunnerController : public ::testing::Test {
protected:
    HalvixRunnerController() {
        Halvix::Clear();
        g_log = &log_;
        settings_ = Engine::ScriptableObject::CreateInstance<CharacterSettings>();
        path_ = MakeStraightPath(200.0f);
    }
    ~HalvixRunnerController() override {
        g_log = nullptr;
        Halvix::Clear();
    }

    PlayerController* Runner(std::vector<Engine::Ref<BaseCharacterState>> states = RunnerTest::StandardStateAssets()) {
        return MakeRunner(path_, settings_, std::move(states));
    }

    static float Width() { return static_cast<float>(Engine::Screen::width()); }

    Engine::Runtime runtime_;
    std::vector<std::string> log_;
    CharacterSettings* settings_ = nullptr;
    Splines::SplineComputer* path_ = nullptr;
};

TEST_F(HalvixRunnerController, WakeWritesTheFrameworkSpeedsIntoTheSharedSettings) {
    // The authored framework settings carry the code defaults 11, 22 and 10.
    RunnerTest::SetField(*settings_, "verticalSpeed", 1.0);
    RunnerTest::SetField(*settings_, "horizontalSpeed", 2.0);
    RunnerTest::SetField(*settings_, "horizontalLerpSpeed", 3.0);
    PlayerController* runner = Runner();
    EXPECT_FLOAT_EQ(settings_->VerticalSpeed(), 11.0f);
    EXPECT_FLOAT_EQ(settings_->HorizontalSpeed(), 22.0f);
    EXPECT_FLOAT_EQ(settings_->HorizontalLerpSpeed(), 10.0f);

    // Changed framework values (remote configuration, say) reach the next runner that wakes.
    HalvixFrameworkSettings* framework = RunnerSettingsSource();
    ASSERT_NE(framework, nullptr);
    RunnerTest::SetField(*framework, "_verticalSpeed", 7.5);
    RunnerTest::SetField(*framework, "_horizontalSpeed", 30.0);
    RunnerTest::SetField(*framework, "_horizontalLerpSpeed", 4.0);
    PlayerController* second = Runner();
    EXPECT_FLOAT_EQ(settings_->VerticalSpeed(), 7.5f);
    EXPECT_FLOAT_EQ(settings_->HorizontalSpeed(), 30.0f);
    EXPECT_FLOAT_EQ(settings_->HorizontalLerpSpeed(), 4.0f);

    // Every state copy reads the same settings object, and the runner stands still after its wake.
    for (const auto& copy : second->InitializedBaseCharacterStateList()) EXPECT_EQ(copy->CharacterSettings(), settings_);
    EXPECT_EQ(runner->SplineFollower()->followSpeed(), 0.0f);
    EXPECT_EQ(runner->CurrentState(), nullptr);
}

TEST_F(HalvixRunnerController, WakeCopiesTheClampAndTheStatesAndTakesTheMainPath) {
    RunnerTest::SetField(*settings_, "limitedMotionPositionX", nlohmann::json::array({-2.0, 1.0}));
    Splines::SplineComputer* mainWay = MakeStraightPath(50.0f, "MainWay");
    Engine::GameObject* go = Engine::GameObject::Create("Runner");
    go->SetActive(false);
    go->AddComponent<Splines::SplineFollower>()->SetSpline(path_);
    auto* runner = go->AddComponent<PlayerController>();
    runner->SetCharacterSettings(settings_);
    runner->SetMainWayComputer(mainWay);
    auto assets = RunnerTest::StandardStateAssets();
    runner->SetBaseCharacterStateList(assets);
    go->SetActive(true);

    EXPECT_EQ(runner->SplineFollower()->spline(), mainWay);
    EXPECT_EQ(runner->LimitedMotionPositionX(), Engine::Vector2(-2.0f, 1.0f));
    ASSERT_EQ(runner->InitializedBaseCharacterStateList().size(), assets.size());
    for (std::size_t i = 0; i < assets.size(); ++i) {
        const BaseCharacterState* copy = runner->InitializedBaseCharacterStateList()[i].get();
        EXPECT_NE(copy, assets[i].get());
        EXPECT_EQ(copy->name(), assets[i]->name());
        EXPECT_EQ(copy->BasePlayerController(), runner);
        EXPECT_EQ(copy->SplineFollower(), runner->SplineFollower());
    }
    // The copies die with the runner; the designer's assets stay.
    Engine::Ref<BaseCharacterState> copy = runner->InitializedBaseCharacterStateList()[0];
    Engine::DestroyImmediate(go);
    runtime_.Step();
    EXPECT_FALSE(copy);
    EXPECT_TRUE(assets[0]);
}

// The runner makes its own label at wake, from its template, under the camera rig, and hands it to its hair.
TEST_F(HalvixRunnerController, WakeMakesTheLabelFromItsTemplateUnderTheCameraRig) {
    Engine::GameObject* rig = Engine::GameObject::Create("CameraRig");
    rig->AddComponent<CameraFollower>();
    Engine::Template* labelTemplate = Engine::Template::Create("Label");
    Engine::GameObject::Create("Text", labelTemplate->root()->transform())->AddComponent<ProgressBarController>();

    Engine::GameObject* go = Engine::GameObject::Create("Runner");
    go->SetActive(false);
    go->AddComponent<Splines::SplineFollower>()->SetSpline(path_);
    auto* hair = go->AddComponent<PlayerHairController>();
    auto* runner = go->AddComponent<PlayerController>();
    runner->SetCharacterSettings(settings_);
    runner->SetProgressBarTemplate(labelTemplate);
    go->SetActive(true);

    ProgressBarController* label = runner->ProgressBarController();
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label, labelTemplate->root()->GetComponentInChildren<ProgressBarController>(true)) << "a copy";
    EXPECT_EQ(label->transform()->parent()->parent(), rig->transform());
    EXPECT_EQ(hair->ProgressBar(), label);

    // Without a template the runner makes none.
    PlayerController* plain = Runner();
    EXPECT_EQ(plain->ProgressBarController(), nullptr);
}

TEST_F(HalvixRunnerController, SidewaysSteeringAccumulatesRelativeToTheScreenWidth) {
    PlayerController* runner = Runner();
    runner->SetLimitedMotionPositionX({-100.0f, 100.0f});
    runtime_.Step(1.0f / 60.0f);  // frame time 1/60 for the smoothing below
    const float speed = settings_->HorizontalSpeed();

    struct Case {
        float dragInWidths;
        float expectedTotal;
    };
    // A drag of one screen width moves the target by horizontalSpeed; the value accumulates.
    const Case cases[] = {{1.0f, speed}, {0.5f, 1.5f * speed}, {-2.0f, -0.5f * speed}, {0.0f, -0.5f * speed}};
    for (const Case& c : cases) {
        runner->HorizontalMovement(c.dragInWidths * Width());
        EXPECT_NEAR(runner->CurrentHorizontalValue(), c.expectedTotal, 1e-4f) << c.dragInWidths;
        EXPECT_FLOAT_EQ(runner->CurrentMotionOffset().x, runner->CurrentHorizontalValue());
    }
}

TEST_F(HalvixRunnerController, SidewaysTargetStaysInsideTheClampAndTurnsBackFromIt) {
    PlayerController* runner = Runner();
    ASSERT_EQ(runner->LimitedMotionPositionX(), Engine::Vector2(-3.5f, 3.5f));
    runtime_.Step();
    const float oneUnit = Width() / settings_->HorizontalSpeed();

    runner->HorizontalMovement(10.0f * oneUnit);
    EXPECT_FLOAT_EQ(runner->CurrentHorizontalValue(), 3.5f);
    runner->HorizontalMovement(-1.0f * oneUnit);  // starts from the clamped value, not from 10
    EXPECT_NEAR(runner->CurrentHorizontalValue(), 2.5f, 1e-5f);
    runner->HorizontalMovement(-20.0f * oneUnit);
    EXPECT_FLOAT_EQ(runner->CurrentHorizontalValue(), -3.5f);

    // A clamp changed in play applies from the next step on.
    runner->SetLimitedMotionPositionX({-1.0f, 0.5f});
    runner->HorizontalMovement(0.0f);
    EXPECT_FLOAT_EQ(runner->CurrentHorizontalValue(), -1.0f);
}

TEST_F(HalvixRunnerController, MotionOffsetEasesTowardsTheTargetByTheFrameTime) {
    PlayerController* runner = Runner();
    Splines::SplineFollower* follower = runner->SplineFollower();
    const float oneUnit = Width() / settings_->HorizontalSpeed();

    runtime_.Step(1.0f / 60.0f);
    follower->SetMotionOffset({0.0f, 0.25f});
    runner->HorizontalMovement(3.0f * oneUnit);
    // 10 per second x 1/60 s: a sixth of the way; y eases towards the target's 0 as well.
    EXPECT_NEAR(follower->motionOffset().x, 3.0f / 6.0f, 1e-5f);
    EXPECT_NEAR(follower->motionOffset().y, 0.25f * 5.0f / 6.0f, 1e-5f);

    // A long frame (factor above 1) lands on the target at once.
    runtime_.Step(0.25f);
    runner->HorizontalMovement(0.0f);
    EXPECT_NEAR(follower->motionOffset().x, 3.0f, 1e-5f);
    EXPECT_NEAR(follower->motionOffset().y, 0.0f, 1e-6f);
}

TEST_F(HalvixRunnerController, YawFollowsTheFingerSpeedWithinItsClampAndReturnsToZero) {
    RunnerTest::SetField(*settings_, "limitedMotionRotationY", nlohmann::json::array({-30.0, 30.0}));
    PlayerController* runner = Runner();
    Splines::SplineFollower* follower = runner->SplineFollower();
    follower->SetRotationOffset({5.0f, 0.0f, 7.0f});

    runner->RotatePlayer(1.0f);  // target 20, eased by 0.15 per call
    EXPECT_FLOAT_EQ(runner->TargetRotation(), 20.0f);
    EXPECT_NEAR(follower->rotationOffset().y, 3.0f, 1e-5f);
    runner->RotatePlayer(100.0f);  // clamped to 30
    EXPECT_FLOAT_EQ(runner->TargetRotation(), 30.0f);
    EXPECT_NEAR(follower->rotationOffset().y, 3.0f + (30.0f - 3.0f) * 0.15f, 1e-4f);
    runner->RotatePlayer(-100.0f);
    EXPECT_FLOAT_EQ(runner->TargetRotation(), -30.0f);

    // A still finger brings the yaw back to 0; x and z are never touched.
    for (int i = 0; i < 200; ++i) runner->RotatePlayer(0.0f);
    EXPECT_NEAR(follower->rotationOffset().y, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(follower->rotationOffset().x, 5.0f);
    EXPECT_FLOAT_EQ(follower->rotationOffset().z, 7.0f);
}

TEST_F(HalvixRunnerController, StatesAreSelectedByTheExactNameBeforeTheFirstBracket) {
    PlayerController* runner = Runner({Probe("Walk"), Probe("Idle (2)"), Probe("Dup", "first"), Probe("Dup", "second"),
                                       Probe("Case")});
    struct Case {
        const char* request;
        const char* expectedLog;  // nullptr: ignored, the current state stays
    };
    const Case cases[] = {
        {"Walk", "enter:Walk"},
        {"walk", nullptr},          // case-sensitive
        {"Walk ", nullptr},         // ordinal: a trailing blank is another name
        {"Idle", nullptr},          // the blank before the bracket is part of the name
        {"Idle (2)", nullptr},      // the bracket part is cut off
        {"Idle ", "enter:Idle "},
        {"Dup", "enter:first"},     // the first of two equal names wins
        {"Nothing", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        BaseCharacterState* before = runner->CurrentState();
        log_.clear();
        runner->ChangeState(c.request);
        if (c.expectedLog == nullptr) {
            EXPECT_EQ(runner->CurrentState(), before) << c.request;
            EXPECT_TRUE(log_.empty()) << c.request;
        } else {
            ASSERT_FALSE(log_.empty()) << c.request;
            EXPECT_EQ(log_.back(), c.expectedLog) << c.request;
        }
    }
    EXPECT_EQ(runner->NameToCharacterStateBase("Case")->name(), "Case");
    EXPECT_EQ(runner->NameToCharacterStateBase("Idle (2)"), nullptr);
}

TEST_F(HalvixRunnerController, ChangingStateRunsExitThenEnterAndNeverReentersTheCurrentState) {
    PlayerController* runner = Runner({Probe("A"), Probe("B", "", "C"), Probe("C")});
    std::vector<std::pair<std::string, std::string>> changes;
    runner->StateChanged().Subscribe([&](BaseCharacterState* from, BaseCharacterState* to) {
        changes.emplace_back(from ? from->name() : "-", to->name());
    });

    runner->ChangeState("A");
    runner->ChangeState("A");  // its own name: no exit, no entry
    EXPECT_EQ(log_, (std::vector<std::string>{"enter:A"}));

    // B changes to C from inside its entry: the nested change completes first.
    log_.clear();
    runner->ChangeState("B");
    EXPECT_EQ(log_, (std::vector<std::string>{"exit:A", "enter:B", "exit:B", "enter:C"}));
    EXPECT_EQ(runner->CurrentState()->name(), "C");
    EXPECT_EQ(changes, (std::vector<std::pair<std::string, std::string>>{{"-", "A"}, {"A", "B"}, {"B", "C"}}));

    // The per-frame update runs the current state only.
    log_.clear();
    runtime_.Step();
    EXPECT_EQ(log_, (std::vector<std::string>{"update:C"}));
}

TEST_F(HalvixRunnerController, TheBalanceFallIsTerminalAndFailsTheGame) {
    auto* game = Engine::GameObject::Create("GameService")->AddComponent<GameService>();
    game->StartGame();
    PlayerController* runner = Runner();
    runner->OnLevelStart();
    ASSERT_EQ(runner->CurrentState()->name(), AutoRunWhileHorizontalMovementState::kStateName);
    runtime_.Step();
    ASSERT_GT(runner->SplineFollower()->followSpeed(), 0.0f);

    runner->ChangeState(BalanceFallState::kStateName);
    EXPECT_EQ(game->CurrentGameState(), GameState::Failed);
    runner->ChangeState(AutoRunWhileHorizontalMovementState::kStateName);
    runner->ChangeState(IdleState::kStateName);
    runner->OnLevelStart();
    EXPECT_EQ(runner->CurrentState()->name(), BalanceFallState::kStateName);
    runtime_.Step();  // its zero-length stop lands on the next tween update
    EXPECT_EQ(runner->SplineFollower()->followSpeed(), 0.0f);
}

TEST_F(HalvixRunnerController, SpeedTweenTakesTheSettingsTimingUnlessForced) {
    RunnerTest::SetField(*settings_, "accelerationTime", 1.0);
    settings_->SetAccelerationEaseName("Linear");
    PlayerController* runner = Runner();
    Splines::SplineFollower* follower = runner->SplineFollower();

    struct Case {
        bool force;
        float duration;
        float expectedAfterHalfSecond;  // from 10 towards 0
    };
    const Case cases[] = {
        {false, 5.0f, 5.0f},   // the 5 s argument is ignored: 1 s linear from the settings
        {false, 0.0f, 5.0f},   // also a 0 s argument
        {true, 2.0f, 7.5f},    // forced: 2 s linear
        {true, 0.25f, 0.0f},   // forced and done
    };
    for (const Case& c : cases) {
        runner->SetSplineSpeed(10.0f);
        runner->SetSplineSpeed(0.0f, c.force, c.duration, Tweening::Ease::Linear);
        for (int i = 0; i < 30; ++i) runtime_.Step(1.0f / 60.0f);
        EXPECT_NEAR(follower->followSpeed(), c.expectedAfterHalfSecond, 1e-3f) << c.force << " " << c.duration;
    }
}

TEST_F(HalvixRunnerController, ANewSpeedTweenKillsTheRunningOneAndZeroLengthLandsNextUpdate) {
    PlayerController* runner = Runner();
    Splines::SplineFollower* follower = runner->SplineFollower();
    runner->SetSplineSpeed(10.0f);
    runner->SetSplineSpeed(0.0f, true, 1.0f, Tweening::Ease::Linear);
    for (int i = 0; i < 15; ++i) runtime_.Step(1.0f / 60.0f);
    ASSERT_LT(follower->followSpeed(), 10.0f);

    runner->SetSplineSpeed(20.0f, true, 0.0f, Tweening::Ease::Linear);
    EXPECT_LT(follower->followSpeed(), 10.0f);  // not yet: the next tween update
    runtime_.Step(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(follower->followSpeed(), 20.0f);
    for (int i = 0; i < 60; ++i) runtime_.Step(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(follower->followSpeed(), 20.0f);  // the killed tween never comes back

    // The plain form sets the speed at once and leaves a running tween alone.
    runner->SetSplineSpeed(0.0f, true, 1.0f, Tweening::Ease::Linear);
    runner->SetSplineSpeed(3.0f);
    EXPECT_FLOAT_EQ(follower->followSpeed(), 3.0f);
    runtime_.Step(0.5f);
    EXPECT_NEAR(follower->followSpeed(), 1.5f, 1e-4f);
}

TEST_F(HalvixRunnerController, OffsetResetAndSetMoveTheTargetAtOnceAndTheOffsetOnTheNextTweenUpdate) {
    PlayerController* runner = Runner();
    Splines::SplineFollower* follower = runner->SplineFollower();
    follower->SetMotionOffset({2.0f, 0.5f});
    runner->SetCurrentHorizontalValue(2.0f);

    runner->ResetSplineOffset();
    EXPECT_EQ(runner->CurrentHorizontalValue(), 0.0f);
    EXPECT_EQ(follower->motionOffset(), Engine::Vector2(2.0f, 0.5f));
    runtime_.Step();
    EXPECT_EQ(follower->motionOffset(), Engine::Vector2(0.0f, 0.0f));

    follower->SetMotionOffset({0.0f, 0.5f});
    runner->SetSplineMotionOffset(-1.5f, 1.0f);
    EXPECT_EQ(runner->CurrentHorizontalValue(), -1.5f);
    runtime_.RunFor(1.05f);
    EXPECT_NEAR(follower->motionOffset().x, -1.5f, 1e-5f);
    EXPECT_FLOAT_EQ(follower->motionOffset().y, 0.5f);  // y is kept
}

TEST_F(HalvixRunnerController, SetDistanceMovesAlongThePathWithoutEvents) {
    PlayerController* runner = Runner();
    Splines::SplineFollower* follower = runner->SplineFollower();
    int nodeEvents = 0;
    int ends = 0;
    follower->onNode().Subscribe([&](const std::vector<Splines::NodePass>&) { ++nodeEvents; });
    follower->onEndReached().Subscribe([&](double) { ++ends; });
    runner->SetDistance(50.0f, Splines::Direction::Forward);
    EXPECT_NEAR(follower->percent(), 0.25, 1e-6);
    runner->SetDistance(20.0f, Splines::Direction::Backward);
    EXPECT_NEAR(follower->percent(), 0.15, 1e-6);
    runner->SetDistance(500.0f, Splines::Direction::Forward);
    EXPECT_NEAR(follower->percent(), 1.0, 1e-9);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(nodeEvents, 0);
}

TEST_F(HalvixRunnerController, EachTouchSubscriptionDeliversTheFingerOnce) {
    ProbeState* probe = Probe("Probe");
    PlayerController* runner = Runner({probe});
    runner->ChangeState("Probe");
    auto* copy = dynamic_cast<ProbeState*>(runner->CurrentState());
    ASSERT_NE(copy, nullptr);

    Touch::Input::Down(0, {100, 100});
    runtime_.Step();
    EXPECT_EQ(copy->fingerUpdates, 0);  // not subscribed yet

    runner->ToggleTouchEvents(true);
    runner->ToggleTouchEvents(true);
    runtime_.Step();
    EXPECT_EQ(copy->fingerUpdates, 2);

    runner->ToggleTouchEvents(false);  // removes one of the two
    runtime_.Step();
    EXPECT_EQ(copy->fingerUpdates, 3);
    runner->ToggleTouchEvents(false);
    runner->ToggleTouchEvents(false);  // nothing left to remove
    runtime_.Step();
    EXPECT_EQ(copy->fingerUpdates, 3);

    // A destroyed runner is no longer called.
    runner->ToggleTouchEvents(true);
    Engine::DestroyImmediate(runner->gameObject());
    runtime_.Step();
    EXPECT_EQ(Touch::Input::OnFingerUpdate().subscriberCount(), 0u);
}

TEST_F(HalvixRunnerController, GameStateSlotEntersLeavesAndUpdatesAfterTheCharacterState) {
    PlayerController* runner = Runner({Probe("Walk")});
    runner->ChangeState("Walk");
    auto makeState = [](const char* name) {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        return go->AddComponent<ProbeGameState>();
    };
    ProbeGameState* a = makeState("A");
    ProbeGameState* b = makeState("B");
    log_.clear();

    runner->ChangeBaseGameState(nullptr);  // empty slot: nothing
    runner->ChangeBaseGameState(a);
    runner->ChangeBaseGameState(a);  // held already: no second entry
    EXPECT_EQ(runner->CurrentGameState(), a);
    EXPECT_EQ(a->BasePlayerController(), runner);
    runtime_.Step();
    runner->ChangeBaseGameState(b);
    runner->ChangeBaseGameState(nullptr);
    runner->ChangeBaseGameState(nullptr);
    EXPECT_EQ(runner->CurrentGameState(), nullptr);
    EXPECT_EQ(log_, (std::vector<std::string>{"game-enter:A", "update:Walk", "game-update:A", "game-exit:A",
                                              "game-enter:B", "game-exit:B"}));
}
