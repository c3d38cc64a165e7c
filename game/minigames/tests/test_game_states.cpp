#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "camera/virtual_camera.h"
#include "effects/haptics.h"
#include "engine/engine.h"
#include "foundation/Halvix.h"
#include "minigames/BaseGameState.h"
#include "minigames/BaseGameStateChanger.h"
#include "minigames/GameStateSlot.h"
#include "physics/collider.h"
#include "runner/BasePlayerController.h"
#include "runner/PlayerCollisionController.h"
#include "spline/spline_computer.h"

using namespace HalvixGames;
using Engine::GameObject;

namespace {

// A runner without a track: it records what it is asked to move.
class FakeRunner : public PlayerController {
public:
    struct Move {
        float distance;
        Splines::Direction direction;
        double time;
    };
    std::vector<Move> moves;
    void SetDistance(float additionalDistance, Splines::Direction direction) override {
        moves.push_back({additionalDistance, direction, Engine::Time::timeAsDouble()});
    }
};

// A state that writes its hooks into a shared journal and can run extra work from them.
class JournalState : public BaseGameState {
public:
    std::vector<std::string>* journal = nullptr;
    std::function<void()> onEnter, onExit, onUpdate;
    int updates = 0;
    void OnEnter() override {
        journal->push_back(name() + ".enter");
        if (onEnter) onEnter();
    }
    void OnExit() override {
        BaseGameState::OnExit();
        journal->push_back(name() + ".exit");
        if (onExit) onExit();
    }
    void StateUpdate() override {
        ++updates;
        if (onUpdate) onUpdate();
    }
};

class HalvixMinigamesGameStates : public ::testing::Test {
protected:
    HalvixMinigamesGameStates() {
        Halvix::Clear();
        Effects::Haptics::ClearRecords();
        runner_ = GameObject::Create("Runner")->AddComponent<FakeRunner>();
        log_.Clear();  // the runner's set-up reports its missing track pieces
    }
    ~HalvixMinigamesGameStates() override { Halvix::Clear(); }

    JournalState* State(const std::string& name) {
        JournalState* s = GameObject::Create(name)->AddComponent<JournalState>();
        s->journal = &journal_;
        return s;
    }
    using Journal = std::vector<std::string>;

    Engine::Runtime runtime_;
    Engine::LogCapture log_;
    FakeRunner* runner_ = nullptr;
    Journal journal_;
};

TEST_F(HalvixMinigamesGameStates, SlotEntersLeavesAndIgnoresTheStateItHolds) {
    JournalState* a = State("A");
    JournalState* b = State("B");
    EXPECT_EQ(runner_->CurrentGameState(), nullptr);

    runner_->ChangeBaseGameState(a);
    EXPECT_EQ(runner_->CurrentGameState(), a);
    EXPECT_EQ(a->BasePlayerController(), runner_);
    EXPECT_TRUE(a->IsHeldBySlot());

    runner_->ChangeBaseGameState(a);  // the held state: no second entry
    runner_->ChangeBaseGameState(b);
    EXPECT_EQ(runner_->CurrentGameState(), b);
    EXPECT_FALSE(a->IsHeldBySlot());

    runner_->ChangeBaseGameState(nullptr);
    EXPECT_EQ(runner_->CurrentGameState(), nullptr);
    runner_->ChangeBaseGameState(nullptr);  // already empty: nothing
    EXPECT_EQ(journal_, (Journal{"A.enter", "A.exit", "B.enter", "B.exit"}));
    EXPECT_EQ(b->BasePlayerController(), runner_);  // the runner stays known after the exit
}

TEST_F(HalvixMinigamesGameStates, HeldStateRunsEveryFrameUntilItEndsItself) {
    JournalState* a = State("A");
    a->onUpdate = [&] {
        if (a->updates == 3) a->BasePlayerController()->ChangeBaseGameState(nullptr);
    };
    runner_->ChangeBaseGameState(a);
    runtime_.RunFrames(6);
    EXPECT_EQ(a->updates, 3);
    EXPECT_EQ(runner_->CurrentGameState(), nullptr);
    EXPECT_EQ(journal_, (Journal{"A.enter", "A.exit"}));
}

TEST_F(HalvixMinigamesGameStates, RequestsFromInsideExitHooksAreResolvedWithoutDoubleCalls) {
    JournalState* a = State("A");
    JournalState* b = State("B");
    JournalState* c = State("C");
    // Leaving from inside one's own exit is a no-op: the slot already reads empty.
    a->onExit = [&] { runner_->ChangeBaseGameState(nullptr); };
    runner_->ChangeBaseGameState(a);
    runner_->ChangeBaseGameState(nullptr);
    EXPECT_EQ(journal_, (Journal{"A.enter", "A.exit"}));

    // An exit that enters another state: that state gets its exit too, and the outer request wins.
    journal_.clear();
    a->onExit = [&] { runner_->ChangeBaseGameState(c); };
    runner_->ChangeBaseGameState(a);
    runner_->ChangeBaseGameState(b);
    EXPECT_EQ(journal_, (Journal{"A.enter", "A.exit", "C.enter", "C.exit", "B.enter"}));
    EXPECT_EQ(runner_->CurrentGameState(), b);

    // An entry that ends at once.
    journal_.clear();
    c->onExit = nullptr;
    c->onEnter = [&] { runner_->ChangeBaseGameState(nullptr); };
    runner_->ChangeBaseGameState(c);
    EXPECT_EQ(journal_, (Journal{"B.exit", "C.enter", "C.exit"}));
    EXPECT_EQ(runner_->CurrentGameState(), nullptr);
}

TEST_F(HalvixMinigamesGameStates, ChangerEntersItsStateOnceAndALeftStateCannotBeEnteredAgain) {
    JournalState* a = State("A");
    // The entry trigger on the track: the changer's own collider is the state's entry collider.
    GameObject* entry = GameObject::Create("EntryA");
    entry->transform()->SetPosition({0, 0, 10});
    Physics::BoxCollider* trigger = entry->AddComponent<Physics::BoxCollider>();
    trigger->SetIsTrigger(true);
    entry->AddComponent<BaseGameStateChanger>()->SetBaseGameState(a);
    a->SetStateChangeCollider(trigger);
    GameObject* exit = GameObject::Create("Exit");
    exit->transform()->SetPosition({0, 0, 20});
    exit->AddComponent<Physics::BoxCollider>()->SetIsTrigger(true);
    exit->AddComponent<BaseGameStateChanger>();  // names no state: leave

    runner_->gameObject()->AddComponent<Physics::SphereCollider>();
    runner_->gameObject()->AddComponent<PlayerCollisionController>();
    auto runTo = [&](float z) {
        runner_->transform()->SetPosition({0, 0, z});
        runtime_.Step();
    };
    for (float z : {0.0f, 10.0f, 10.2f, 15.0f, 10.0f, 15.0f}) runTo(z);  // in, out, back in while held
    EXPECT_EQ(journal_, (Journal{"A.enter"}));
    runTo(20.0f);
    EXPECT_EQ(journal_, (Journal{"A.enter", "A.exit"}));
    EXPECT_FALSE(trigger->enabled());  // the exit switched the entry trigger off
    for (float z : {15.0f, 10.0f, 5.0f, 10.0f}) runTo(z);
    EXPECT_EQ(journal_, (Journal{"A.enter", "A.exit"}));
    EXPECT_EQ(runner_->CurrentGameState(), nullptr);

    // A changer whose state is gone leaves the held state.
    JournalState* b = State("B");
    BaseGameStateChanger* stale = GameObject::Create("Stale")->AddComponent<BaseGameStateChanger>();
    stale->SetBaseGameState(State("Gone"));
    Engine::DestroyImmediate(stale->BaseGameState()->gameObject());
    runner_->ChangeBaseGameState(b);
    stale->TriggerEnter(runner_);
    stale->TriggerEnter(nullptr);  // no runner: nothing
    EXPECT_EQ(runner_->CurrentGameState(), nullptr);
    EXPECT_EQ(journal_.back(), "B.exit");
}

TEST_F(HalvixMinigamesGameStates, StateRemovedByItsDisappearMoveWhileHeldGetsExactlyOneExit) {
    JournalState* a = State("A");
    GameObject* entry = GameObject::Create("EntryA");
    Physics::BoxCollider* trigger = entry->AddComponent<Physics::BoxCollider>();
    a->SetStateChangeCollider(trigger);
    runner_->ChangeBaseGameState(a);

    a->Disappear();
    EXPECT_FALSE(trigger->enabled());
    EXPECT_TRUE(a->Sequence().IsActive());
    runtime_.RunFor(0.27f);
    EXPECT_TRUE(a->gameObject()->activeSelf());
    EXPECT_LT(a->transform()->localScale().x, 0.9f);  // shrinking (InBack first swells a little)
    runtime_.RunFor(0.08f);
    // Removed from the scene (hidden) but still held and callable.
    EXPECT_TRUE(a->IsRemoved());
    EXPECT_FALSE(a->gameObject()->activeSelf());
    ASSERT_EQ(runner_->CurrentGameState(), a);
    const int updatesBefore = a->updates;
    runtime_.Step();
    EXPECT_EQ(a->updates, updatesBefore + 1);  // its per-frame hook still runs

    Engine::Ref<JournalState> watch = a;
    Engine::DestroyImmediate(trigger);  // a destroyed entry collider counts as not set
    JournalState* b = State("B");
    runner_->ChangeBaseGameState(b);
    EXPECT_EQ(journal_, (Journal{"A.enter", "A.exit", "B.enter"}));
    runtime_.Step();
    EXPECT_FALSE(watch);  // let go of: now it is really gone

    // Not held: the object goes at the end of the move.
    JournalState* c = State("C");
    Engine::Ref<JournalState> watchC = c;
    c->Disappear();
    runtime_.RunFor(0.35f);
    EXPECT_FALSE(watchC);
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0u);
}

TEST_F(HalvixMinigamesGameStates, PushBackMovesTheRunnerBackForPointThreeSecondsThenHolds) {
    JournalState* a = State("A");
    runner_->ChangeBaseGameState(a);
    double continuedAt = -1.0;
    a->PushBack();
    a->PushBackSequence().OnComplete([&] { continuedAt = Engine::Time::timeAsDouble(); });
    EXPECT_EQ(Effects::Haptics::CountPlayed(Effects::HapticPreset::MediumImpact), 1);

    runtime_.RunFor(1.0f);
    ASSERT_FALSE(runner_->moves.empty());
    float total = 0.0f;
    for (const FakeRunner::Move& m : runner_->moves) {
        EXPECT_EQ(m.direction, Splines::Direction::Backward);
        EXPECT_LE(m.time, 0.3 + 1e-6);
        total += m.distance;
    }
    EXPECT_NEAR(total, 0.9f, 0.06f);
    EXPECT_GE(continuedAt, 0.5 - 1e-6);
    EXPECT_LT(continuedAt, 0.5 + 2.0 / 60.0);

    // The push-back is bound to the runner: a runner that goes takes it along, nothing resumes into it.
    runner_->moves.clear();
    a->PushBack();
    int completions = 0;
    a->PushBackSequence().OnComplete([&] { ++completions; });
    Engine::Destroy(runner_->gameObject());
    runtime_.RunFor(1.0f);
    EXPECT_EQ(completions, 0);
}

TEST_F(HalvixMinigamesGameStates, PushBackWithoutARunnerDoesNothing) {
    JournalState* a = State("A");
    a->PushBack();
    EXPECT_FALSE(a->PushBackSequence().IsActive());
    EXPECT_EQ(Effects::Haptics::CountPlayed(Effects::HapticPreset::MediumImpact), 0);
}

TEST_F(HalvixMinigamesGameStates, GameStateCameraIsSwitchedOnlyWhenSet) {
    JournalState* a = State("A");
    a->ControlGameStateCamera(true);  // none: nothing
    Cameras::VirtualCamera* camera = GameObject::Create("StateCamera")->AddComponent<Cameras::VirtualCamera>();
    a->SetGameStateCamera(camera);
    a->ControlGameStateCamera(false);
    EXPECT_FALSE(camera->gameObject()->activeSelf());
    a->ControlGameStateCamera(true);
    EXPECT_TRUE(camera->gameObject()->activeSelf());
}

TEST_F(HalvixMinigamesGameStates, ARunnerThatGoesLetsGoOfItsRemovedStateWithoutCallingIt) {
    JournalState* a = State("A");
    runner_->ChangeBaseGameState(a);
    a->Disappear();
    runtime_.RunFor(0.35f);
    Engine::Ref<JournalState> watch = a;
    Engine::Destroy(runner_->gameObject());
    runtime_.RunFrames(2);
    EXPECT_FALSE(watch);
    EXPECT_EQ(journal_, (Journal{"A.enter"}));
}

}  // namespace
