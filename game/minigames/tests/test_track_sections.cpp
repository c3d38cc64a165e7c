/*
 * Puts a runner through slap duel, shower, pick-up and drop sections in a simulated scene and
 * checks its state, speed, hair and carrier at chosen moments. Build() wires a level and starts
 * the run; a test then hands a section to the runner with ChangeBaseGameState() and advances time
 * with Settle(), choosing waits that land between the section's own timed steps. A test that needs
 * another level calls TearDownScene() first, and the next Build() replaces the fixture's object
 * pointers. The last two tests skip Build() and call the person controllers and the game event
 * object directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../runner/tests/hair_runner_support.h"
#include "../../runner/tests/hair_test_support.h"
#include "../../runner/tests/runner_test_support.h"
#include "effects/animator.h"
#include "effects/haptics.h"
#include "effects/renderer.h"
#include "engine/engine.h"
#include "engine/text.h"
#include "foundation/Halvix.h"
#include "minigames/CarrierController.h"
#include "minigames/EnemyController.h"
#include "minigames/GameEventSO.h"
#include "minigames/GameStates.h"
#include "minigames/PersonControllers.h"
#include "minigames/TrackSections.h"
#include "physics/collider.h"
#include "physics/rigidbody.h"
#include "runner/BasePlayerController.h"
#include "runner/CharacterSettings.h"
#include "runner/CharacterStates.h"
#include "runner/Collectables.h"
#include "runner/Extensions.h"
#include "runner/ItemContainer.h"
#include "runner/ItemService.h"
#include "runner/PlayerHairController.h"
#include "runner/ProgressBar.h"

using namespace HalvixGames;
using Engine::GameObject;

namespace {

}  // namespace

// A hair piece whose pick-up's collider starts switched off, as the template authors it.
class TrackSectionsTestPiece : public HairLengthCollectableController {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.TrackSectionsTestPiece";
    // Sets the inherited collider reference directly. Build() calls this before it makes the
    // template, so that the reference is already in place when pieces are made from it.
    void Wire(Physics::Collider* collider) { _collider = collider; }
    static void Describe(Engine::TypeBuilder<TrackSectionsTestPiece>& t) {
        t.Name(std::string(kTypeName)).Base<HairLengthCollectableController>();
    }
};
HX_REGISTER(TrackSectionsTestPiece);

namespace {

// A runner with one porch hair, a length label, the section states in the item container and the scene
// services, all built in its own scene the way a scene load does.
class HalvixTrackSections : public ::testing::Test {
protected:
    // The service registry and the haptics records are static, so both are emptied here to keep an
    // earlier test's entries out of this one. The scene is made active before Build() creates
    // objects. The runtime and log members are constructed before this body runs.
    HalvixTrackSections() {
        Halvix::Clear();
        Effects::Haptics::ClearRecords();
        scene_ = Engine::SceneManager::CreateScene("Level");
        Engine::SceneManager::SetActiveScene(scene_);
    }
    ~HalvixTrackSections() override { Halvix::Clear(); }

    // Builds the least a carrier needs here: an animator, a kinematic body so that physics does
    // not move it while it waits, one limb in the ragdoll list and a head transform for the hair
    // to attach to. The drop test reads entry 0 of that list, so the limb must stay first.
    CarrierController* MakeCarrier(const std::string& name, Engine::Transform* parent) {
        GameObject* go = GameObject::Create(name, parent);
        go->AddComponent<Effects::Animator>();
        go->AddComponent<Physics::Rigidbody>()->SetIsKinematic(true);
        auto* carrier = go->AddComponent<CarrierController>();
        GameObject* limb = GameObject::Create(name + ".Arm", go->transform());
        limb->AddComponent<Physics::CapsuleCollider>();
        carrier->RagdollRigidbodyList().emplace_back(limb->AddComponent<Physics::Rigidbody>());
        carrier->SetHairTargetTransform(GameObject::Create(name + ".Head", go->transform())->transform());
        return carrier;
    }

    // Creates a section of state type T as a named child of the item container, with a trigger box
    // as its state-change collider. The container must exist first. The name matters as well: the
    // reload test finds sections through it, so renaming one in Build() means changing that test's
    // cases.
    template <class T>
    T* Section(const std::string& name) {
        GameObject* go = GameObject::Create(name, container_->transform());
        go->AddComponent<Physics::BoxCollider>()->SetIsTrigger(true);
        T* state = go->AddComponent<T>();
        state->SetStateChangeCollider(go->GetComponent<Physics::Collider>());
        return state;
    }

    // Builds a level and leaves the runner running at a steady speed. The two arguments are the
    // starting hair steps of the runner and the opponent. It can run again within one test, but
    // only after TearDownScene(), because it overwrites the fixture's pointers.
    void Build(int runnerStep, int opponentStep) {
        {
            // Waking is held back until this block closes, so components wake with their
            // references and settings in place. The opponent's label depends on that: its text is
            // written on waking from the bar settings and hair data assigned further down.
            Engine::WakeSuspender suspend;
            GameObject::Create("ExtensionHelper")->AddComponent<ExtensionHelper>();
            GameObject::Create("Services")->AddComponent<ItemService>();
            container_ = GameObject::Create(std::string(ItemContainer::kObjectName));
            container_->AddComponent<ItemContainer>();

            bar_ = Engine::ScriptableObject::CreateInstance<ProgressBarSettings>();
            // A length is 10 plus 5 for each step, followed by the postfix: step 0 reads "10cm"
            // and step 5 reads "35cm".
            bar_->SetInitialLength(10.0f);
            bar_->SetLengthPerCollectable(5.0f);
            bar_->SetPostFix("cm");

            pickUp_ = Section<CarrierGameState>("PickUp");
            pickUp_->SetCarrierController(MakeCarrier("Carrier", pickUp_->transform()));
            secondPickUp_ = Section<CarrierGameState>("SecondPickUp");
            secondPickUp_->SetCarrierController(MakeCarrier("SecondCarrier", secondPickUp_->transform()));

            slap_ = Section<SlapGameState>("Slap");
            slap_->SetProgressBarSettings(bar_);
            // This delay is in milliseconds: 200 is the 0.2 s between hit and pieces that the duel
            // test waits for.
            slap_->SetSpawnHairPartsDelay(200);
            slap_->SetRagdollForce(4.0f);
            slap_->EnemySlapForceData().SetYForce(3.0f);
            slap_->EnemySlapForceData().SetXForceInterval({1, 2});
            slap_->EnemySlapForceData().SetZForceInterval({1, 2});
            auto* label = GameObject::Create("EnemyLabel", slap_->transform())->AddComponent<Effects::TextMesh3D>();
            slap_->SetEnemyHairLengthText(label);
            GameObject* enemyGo = GameObject::Create("Opponent", slap_->transform());
            enemyGo->AddComponent<Effects::Animator>();
            enemy_ = enemyGo->AddComponent<EnemyController>();
            enemyHairData_ = Engine::ScriptableObject::CreateInstance<HairDataSO>();
            enemyHairData_->SetHairData(HairTest::Data(opponentStep, 0.0f));
            enemy_->SetHairData(enemyHairData_);
            GameObject* enemyHair = GameObject::Create("OpponentHair", enemyGo->transform());
            enemy_->SetHairParent(enemyHair);
            PorchHairController* enemyPorch = HairTest::MakeLineHair<PorchHairController>(15, "OpponentPorch");
            enemyPorch->transform()->SetParent(enemyHair->transform(), false);
            enemyPorch->SetHairData(HairTest::Data(0, 0.0f));
            enemy_->SetBaseHairControllerList({enemyPorch});
            slap_->SetEnemyController(enemy_);
            GameObject* pieceTemplate = GameObject::Create("HairPiece");
            // The template stays inactive and its box disabled, so the template itself cannot be
            // picked up. The duel test relies on the disabled box: new pieces must start with
            // their colliders off.
            pieceTemplate->SetActive(false);
            pieceTemplate->AddComponent<Physics::Rigidbody>();
            auto* box = pieceTemplate->AddComponent<Physics::BoxCollider>();
            box->SetIsTrigger(true);
            box->SetEnabled(false);
            pieceTemplate->AddComponent<TrackSectionsTestPiece>()->Wire(box);
            slap_->SetHairPartTemplate(Engine::Template::FromObject(pieceTemplate));

            shower_ = Section<ShowerGameState>("Shower");
            // Both durations are shorter than the 0.45 s waits in the shower test, so each wait
            // there outlasts one curtain.
            shower_->SetDurations(0.3f, 0.4f);
            GameObject* booth = GameObject::Create("Booth", shower_->transform());
            auto* enter = GameObject::Create("EnterCurtain", booth->transform())->AddComponent<Effects::SkinnedMeshRenderer>();
            auto* exit = GameObject::Create("ExitCurtain", booth->transform())->AddComponent<Effects::SkinnedMeshRenderer>();
            enter->SetBlendShapeCount(1);
            exit->SetBlendShapeCount(1);
            auto* controller = booth->AddComponent<ShowerController>();
            controller->SetCurtains(enter, exit);
            shower_->SetShowerController(controller);

            drop_ = Section<CarrierDropGameState>("Drop");
            GameObject* hole = GameObject::Create("Hole", drop_->transform());
            hole_ = hole->AddComponent<HoleController>();
            // The last argument is how far a lid slides. The lids start at the local origin, so an
            // opened right lid ends at x = 1.5 and an untouched one stays at 0.
            hole_->SetLids(GameObject::Create("LeftLid", hole->transform()), GameObject::Create("RightLid", hole->transform()),
                           {1.5f, 0, 0});
            drop_->SetHoleController(hole_);

            settings_ = Engine::ScriptableObject::CreateInstance<CharacterSettings>();
            settings_->SetVerticalSpeed(kRunSpeed);
            GameObject* runnerGo = GameObject::Create("Runner");
            // The runner is kept inactive while its follower, settings, states and hair are
            // attached, and is switched on as the last step of the wiring.
            runnerGo->SetActive(false);
            runnerGo->AddComponent<Splines::SplineFollower>()->SetSpline(RunnerTest::MakeStraightPath(400.0f));
            runner_ = runnerGo->AddComponent<PlayerController>();
            runner_->SetCharacterSettings(settings_);
            auto states = RunnerTest::StandardStateAssets();
            // The section states are added to the standard ones because the pick-up and drop tests
            // expect the runner to enter CarrierState and CarrierDropState by name.
            states.emplace_back(RunnerTest::MakeStateAsset<ShowerState>(ShowerState::kStateName));
            states.emplace_back(RunnerTest::MakeStateAsset<CarrierState>(CarrierState::kStateName));
            states.emplace_back(RunnerTest::MakeStateAsset<CarrierDropState>(CarrierDropState::kStateName));
            runner_->SetBaseCharacterStateList(states);
            const RunnerTest::HairAndLabel worn = RunnerTest::AddPorchHairAndLabel(runnerGo, runnerStep, bar_);
            porch_ = worn.porch;
            hair_ = worn.hair;
            label_ = worn.label;
            runnerGo->SetActive(true);
        }
        // The order counts: one frame passes after waking, then the level starts, then 12 frames
        // of running go by before the speed is read. Tests compare against this measured value, so
        // they expect a half or a third of it instead of a fixed number.
        runtime_.Step();
        runner_->OnLevelStart();
        Settle(0.2f);
        kRunSpeed = Speed();
        log_.Clear();  // the runner's set-up reports the scene pieces this fixture leaves out
    }

    // Advances whole frames at 60 to the second. Adding 0.5 before the cast rounds to the nearest
    // frame, so 0.45 s gives 27 frames even if the float product lands just under 27.
    void Settle(float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) runtime_.Step();
    }
    // A reload: the level's scene unloads while a new one becomes active; its services go with it.
    void TearDownScene() {
        // The next scene becomes active before the old one unloads, so there is an active scene
        // throughout. The counter gives each reload its own name: "Level1", then "Level2".
        Engine::Scene* next = Engine::SceneManager::CreateScene("Level" + std::to_string(++reloads_));
        Engine::SceneManager::SetActiveScene(next);
        Engine::SceneManager::UnloadSceneAsync(scene_);
        scene_ = next;
        // The unload is asynchronous, so frames are stepped to let it go through before the
        // service registry is cleared. Afterwards the section, runner and hair pointers still
        // refer to the old level and must not be used until Build() sets them again.
        runtime_.Step();
        runtime_.Step();
        Halvix::Clear();
    }
    static ItemService* GetItemService() { return Halvix::GetService<ItemService>(); }
    float Speed() const { return runner_->SplineFollower()->followSpeed(); }
    // The hair step that the duel compares and that the length label is worked out from.
    int Step() const { return porch_->GetHairData().PartIndex(); }
    // Gives an empty string when the runner has no state, so a comparison fails with a readable
    // message and no null pointer is followed.
    std::string StateName() const { return runner_->CurrentState() ? runner_->CurrentState()->name() : ""; }
    // Enters the first pick-up and waits 1 s, well past the hair's 0.5 s move onto the carrier. A
    // failed ASSERT_EQ here returns from this helper only; the calling test carries on.
    void PickUp() {
        runner_->ChangeBaseGameState(pickUp_);
        Settle(1.0f);
        ASSERT_EQ(runner_->CarrierController(), pickUp_->CarrierController());
    }

    // Declared first, so the runtime exists before the other members and the constructor body, and
    // is destroyed after the other members.
    Engine::Runtime runtime_;
    Engine::LogCapture log_;
    float kRunSpeed = 0.0f;  // the run state's speed (the framework settings' vertical speed)
    Engine::Scene* scene_ = nullptr;
    int reloads_ = 0;
    GameObject* container_ = nullptr;
    ProgressBarSettings* bar_ = nullptr;
    CarrierGameState* pickUp_ = nullptr;
    CarrierGameState* secondPickUp_ = nullptr;
    SlapGameState* slap_ = nullptr;
    EnemyController* enemy_ = nullptr;
    HairDataSO* enemyHairData_ = nullptr;
    ShowerGameState* shower_ = nullptr;
    CarrierDropGameState* drop_ = nullptr;
    HoleController* hole_ = nullptr;
    CharacterSettings* settings_ = nullptr;
    PlayerController* runner_ = nullptr;
    PorchHairController* porch_ = nullptr;
    PlayerHairController* hair_ = nullptr;
    ProgressBarController* label_ = nullptr;
};

// --- slap duel ---

TEST_F(HalvixTrackSections, TheLongerHairWinsTheDuelAndATieIsTheOpponents) {
    // The opponent's step relative to the runner's once it carries (the hair grows while carried).
    struct Case {
        // The offset is added to the runner's step after the pick-up. With a step of 6 by then, an
        // offset of -1 makes the opponent 5 and the runner wins; an offset of 0 is a tie, which
        // counts as a loss.
        int runner, opponentOffset;
        bool runnerWins;
    };
    for (const Case c : {Case{6, -1, true}, Case{4, 0, false}, Case{2, 6, false}}) {
        SCOPED_TRACE(std::to_string(c.runner) + " vs " + std::to_string(c.opponentOffset));
        Build(c.runner, 0);
        EXPECT_EQ(slap_->EnemyHairLengthText()->text(), "10cm");  // written when the state wakes
        PickUp();
        // The step is read only after the pick-up because the hair grows while carried. The
        // opponent's data is then set relative to it, which keeps the intended margin however much
        // the hair has grown.
        const int before = Step();
        const int opponent = before + c.opponentOffset;
        enemyHairData_->SetHairData(HairTest::Data(opponent, 0.0f));
        EXPECT_EQ(slap_->LengthText(opponent), Engine::ToText(10.0f + 5.0f * static_cast<float>(opponent)) + "cm");
        // The label previews the result: green if the runner's step beats the opponent's, red on a
        // tie or a loss.
        slap_->ChangeTextColor(before);
        EXPECT_EQ(slap_->EnemyHairLengthText()->color(), c.runnerWins ? Engine::Color::green : Engine::Color::red);

        runner_->ChangeBaseGameState(slap_);
        EXPECT_EQ(StateName(), "SlapState");
        Settle(0.05f);
        if (c.runnerWins) {
            Settle(1.0f);  // one frame + 0.8 s to the hit, 0.2 s to the pieces
            ASSERT_GE(slap_->PieceCount(), SlapGameState::kMinPieces);
            ASSERT_LE(slap_->PieceCount(), SlapGameState::kMaxPieces);
            // The pieces start at the runner and are not collectable during their first second.
            for (const auto& piece : slap_->Pieces()) {
                ASSERT_NE(piece.get(), nullptr);
                EXPECT_FALSE(piece->GetComponent<Physics::Collider>()->enabled());
            }
            // About 1.65 s in, the duel is over and the runner is running again with its carrier,
            // while the pieces are still in their locked first second. The next 0.6 s takes them
            // past it.
            Settle(0.6f);
            EXPECT_EQ(runner_->CurrentGameState(), nullptr);
            EXPECT_EQ(StateName(), "AutoRunWhileHorizontalMovementState");
            EXPECT_EQ(runner_->CarrierController(), pickUp_->CarrierController());
            EXPECT_TRUE(porch_->IsCarrierActive());
            Settle(0.6f);
            for (const auto& piece : slap_->Pieces()) EXPECT_TRUE(piece->GetComponent<Physics::Collider>()->enabled());
            EXPECT_TRUE(enemy_->gameObject()->activeSelf());
            Settle(1.5f);
            EXPECT_FALSE(enemy_->gameObject()->activeSelf());  // 2 s after the end
            EXPECT_EQ(Step(), before);
            // Searching with rfind from position 0 tests for a prefix, so the outcome text may
            // continue after "won".
            EXPECT_EQ(slap_->SectionOutcome().rfind("won", 0), 0u);
        } else {
            Settle(1.3f);  // one frame + 0.4 s, one frame + 0.6 s to the hit, 0.2 s to the pieces
            const int n = slap_->PieceCount();
            ASSERT_GE(n, SlapGameState::kMinPieces);
            ASSERT_LE(n, SlapGameState::kMaxPieces);
            // This ends about 2.15 s in, less than a second after the pieces appeared, which is
            // why their colliders are still expected to be off.
            Settle(0.8f);  // 0.7 s to the drop and the cuts
            EXPECT_EQ(runner_->CarrierController(), nullptr);
            EXPECT_EQ(runner_->CurrentGameState(), nullptr);
            // A loss cuts one step per piece and stops at zero: a step of 3 with 5 pieces would
            // leave 0, not -2.
            EXPECT_EQ(Step(), std::max(0, before - n));
            EXPECT_FALSE(enemy_->gameObject()->activeSelf());
            for (const auto& piece : slap_->Pieces()) EXPECT_FALSE(piece->GetComponent<Physics::Collider>()->enabled());
            Settle(1.1f);
            EXPECT_EQ(StateName(), "AutoRunWhileHorizontalMovementState");
            EXPECT_FALSE(porch_->IsCarrierActive());  // nobody carried: no auto-growth
            EXPECT_EQ(slap_->SectionOutcome().rfind("lost", 0), 0u);
        }
        ASSERT_NE(GetItemService(), nullptr);
        // A finished duel must no longer be listed in the item service, whether it was won or
        // lost.
        EXPECT_TRUE(GetItemService()->SlapGameStateList().empty());
        TearDownScene();
    }
}

TEST_F(HalvixTrackSections, ADuelWithoutCarrierOrOpponentHairPushesTheRunnerBack) {
    // No pick-up happens here, so the runner reaches the duel without a carrier and the section is
    // skipped.
    Build(5, 3);
    const float start = runner_->transform()->position().z;
    runner_->ChangeBaseGameState(slap_);
    EXPECT_EQ(StateName(), "IdleState");
    Settle(0.45f);  // backwards 0.3 s, then still
    // The push covers 0.9 units in 0.3 s, or 3 units a second. The tolerance allows one frame of
    // travel at run speed plus 0.05.
    EXPECT_NEAR(runner_->transform()->position().z, start - 0.9f, kRunSpeed / 60.0f + 0.05f);
    EXPECT_EQ(StateName(), "IdleState");
    // The two waits bracket the end of the pause: the runner is still idle at 0.45 s and running
    // again by 0.55 s.
    Settle(0.1f);
    EXPECT_EQ(StateName(), "AutoRunWhileHorizontalMovementState");
    EXPECT_TRUE(slap_->IsRemoved());
    EXPECT_EQ(slap_->SectionOutcome().rfind("skipped", 0), 0u);
    EXPECT_TRUE(enemy_->gameObject()->activeSelf());

    // With a carrier but an opponent without hair data: the same path, with an error line.
    TearDownScene();
    Build(5, 3);
    enemy_->SetHairData(nullptr);
    PickUp();
    runner_->ChangeBaseGameState(slap_);
    EXPECT_TRUE(log_.Contains(Engine::LogType::Error, "without hair data"));
    EXPECT_EQ(StateName(), "IdleState");
    // A skipped duel leaves the carrier with the runner, whereas a lost one takes it away.
    EXPECT_EQ(runner_->CarrierController(), pickUp_->CarrierController());
}

// --- shower ---

TEST_F(HalvixTrackSections, TheShowerWashesACarriedRunnersHairAtHalfSpeed) {
    Build(4, 0);
    PickUp();
    // The hair is marked dirty by hand so that the later check shows the shower cleared the flag.
    porch_->GetHairData().SetIsDirty(true);
    EXPECT_EQ(Speed(), kRunSpeed);
    runner_->ChangeBaseGameState(shower_);
    // Halving a float is exact, so plain equality works here. The pick-up test expects a third of
    // the speed, which may be rounded, and compares with EXPECT_FLOAT_EQ.
    EXPECT_EQ(Speed(), kRunSpeed / 2.0f);
    Settle(0.45f);  // the entry curtain (0.4 s)
    EXPECT_FLOAT_EQ(shower_->ShowerController()->EnterCurtain()->GetBlendShapeWeight(0), 100.0f);
    EXPECT_TRUE(shower_->Washed());
    EXPECT_FALSE(porch_->GetHairData().IsDirty());
    Settle(0.45f);  // the exit curtain
    EXPECT_FLOAT_EQ(shower_->ShowerController()->ExitCurtain()->GetBlendShapeWeight(0), 100.0f);
    EXPECT_EQ(runner_->CurrentGameState(), nullptr);
    EXPECT_EQ(Speed(), kRunSpeed);
    EXPECT_EQ(shower_->SectionOutcome(), "washed");

    // Without a carrier the booth goes and nothing is soaped.
    TearDownScene();
    Build(4, 0);
    porch_->GetHairData().SetIsDirty(true);
    runner_->ChangeBaseGameState(shower_);
    // Without a carrier the section removes itself and the dirty flag stays set.
    Settle(0.6f);
    EXPECT_TRUE(shower_->IsRemoved());
    EXPECT_TRUE(porch_->GetHairData().IsDirty());
    EXPECT_EQ(StateName(), "AutoRunWhileHorizontalMovementState");
}

// --- carrier pick-up and drop ---

TEST_F(HalvixTrackSections, ThePickUpCarriesTheHairAndTheHoleTakesTheCarrier) {
    Build(4, 0);
    CarrierController* carrier = pickUp_->CarrierController();
    // These references become false once their carrier is destroyed, so the test can check for
    // removal without touching a raw pointer to a freed object.
    const Engine::Ref<CarrierController> watch(carrier);
    CarrierController* second = secondPickUp_->CarrierController();
    const Engine::Ref<CarrierController> secondWatch(second);
    runner_->ChangeBaseGameState(pickUp_);
    EXPECT_EQ(StateName(), "CarrierState");
    EXPECT_FLOAT_EQ(Speed(), kRunSpeed / 3.0f);
    Settle(0.7f);  // the hair's 0.5 s move
    EXPECT_EQ(StateName(), "AutoRunWhileHorizontalMovementState");
    EXPECT_FLOAT_EQ(Speed(), kRunSpeed);
    // After the move the carrier hangs under the runner and the hair under the carrier's head
    // transform. The drop has to undo both links.
    EXPECT_EQ(carrier->transform()->parent(), runner_->transform());
    EXPECT_EQ(hair_->HairParent()->transform()->parent(), carrier->HairTargetTransform());
    EXPECT_FALSE(second->gameObject()->activeSelf());  // the other waiting carriers hide
    EXPECT_TRUE(porch_->IsCarrierActive());

    // A second pick-up reached while carrying disappears with its carrier, for good.
    runner_->ChangeBaseGameState(secondPickUp_);
    Settle(0.4f);
    EXPECT_TRUE(secondPickUp_->IsRemoved());
    EXPECT_EQ(runner_->CarrierController(), carrier);

    // A sideways offset of 1 is set before the drop so that the later check can show the runner
    // still has it when it runs on.
    runner_->SetSplineMotionOffset(1.0f, 0.0f);
    Settle(0.1f);
    runner_->ChangeBaseGameState(drop_);
    EXPECT_EQ(StateName(), "CarrierDropState");
    // The hand-over happens at once, before any frame is stepped: the hair returns to the runner
    // and the carrier is left with no parent, so it no longer moves along with the runner.
    EXPECT_EQ(runner_->CarrierController(), nullptr);
    EXPECT_EQ(hair_->HairParent()->transform()->parent(), runner_->transform());
    EXPECT_EQ(carrier->transform()->parent(), nullptr);
    EXPECT_TRUE(carrier->RagdollRigidbodyList()[0]->GetComponent<Physics::Collider>()->isTrigger());
    Settle(1.2f);
    EXPECT_EQ(hole_->transform()->Find("RightLid")->localPosition(), Engine::Vector3(1.5f, 0, 0));
    EXPECT_EQ(StateName(), "AutoRunWhileHorizontalMovementState");
    EXPECT_EQ(runner_->CurrentGameState(), nullptr);
    EXPECT_NEAR(runner_->SplineFollower()->motionOffset().x, 1.0f, 1e-3f);
    EXPECT_FALSE(porch_->IsCarrierActive());
    EXPECT_FALSE(secondWatch);  // it went with its pick-up: it never returns
    // Together with the 1.2 s above this makes 2.2 s, just past the removal delay.
    Settle(1.0f);
    EXPECT_FALSE(watch);  // removed 2 s after the fall

    // A hole reached without a carrier: no lids move and the runner runs on.
    TearDownScene();
    Build(4, 0);
    runner_->ChangeBaseGameState(drop_);
    Settle(1.2f);
    EXPECT_EQ(hole_->transform()->Find("RightLid")->localPosition(), Engine::Vector3(0, 0, 0));
    EXPECT_EQ(StateName(), "AutoRunWhileHorizontalMovementState");
    // With nothing to drop, the section stays the runner's current one; after a real drop it is
    // cleared.
    EXPECT_EQ(runner_->CurrentGameState(), drop_);
}

// --- scene reloads ---

TEST_F(HalvixTrackSections, AReloadDuringASectionLeavesNothingRunningAgainstFreedObjects) {
    // Each case names a section, says whether the runner carries someone, and gives the seconds to
    // wait before the reload.
    struct Case {
        const char* name;
        bool carry;
        float after;
    };
    // The times interrupt different steps. In the duel, 0.5 s falls before the hit and 1.2 s after
    // it, whoever wins; 0.2 s without a carrier falls inside the push back. The pick-up at 0.2 s
    // is still moving the hair, and the drop at 0.05 s is three frames old.
    for (const Case c : {Case{"Slap", true, 0.5f}, Case{"Slap", true, 1.2f}, Case{"Slap", false, 0.2f}, Case{"Shower", true, 0.2f},
                         Case{"PickUp", false, 0.2f}, Case{"Drop", true, 0.05f}}) {
        SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(c.after));
        Build(3, 5);
        if (c.carry) PickUp();
        // The section is looked up by name because each pass builds new objects, so the case table
        // cannot hold pointers to them.
        BaseGameState* section = container_->transform()->Find(c.name)->gameObject()->GetComponent<BaseGameState>();
        runner_->ChangeBaseGameState(section);
        Settle(c.after);
        TearDownScene();
        // Three more seconds outlast the 2 s removal delays, so a leftover timed step would come
        // due here and any error it logged would be counted. Build() cleared the log, so the count
        // covers this pass alone.
        Settle(3.0f);
        EXPECT_EQ(log_.Count(Engine::LogType::Error), 0u);
    }
}

// --- finish persons and game events ---

TEST_F(HalvixTrackSections, PersonsAnimateThroughTheirAnimatorAndIgnoreCallsWithoutOne) {
    GameObject* womanGo = GameObject::Create("Woman");
    auto* animator = womanGo->AddComponent<Effects::Animator>();
    auto* woman = womanGo->AddComponent<WomanController>();
    // No frame is stepped between the calls and the checks, so the triggers are read back just as
    // the calls left them.
    woman->PlaySuccessAnimation();
    woman->PlayFailAnimation();
    woman->ControlWalkAnimation(true);
    EXPECT_TRUE(animator->IsTriggerSet("Success"));
    EXPECT_TRUE(animator->IsTriggerSet("Fail"));
    EXPECT_TRUE(animator->GetBool("Walk"));

    // This person has no animator, so its calls must do nothing and log no error.
    auto* man = GameObject::Create("Man")->AddComponent<ManController>();
    man->PlaySuccessAnimation();
    man->PlayFailAnimation();
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0u);
}

TEST_F(HalvixTrackSections, TheGameStartEventReachesEachSubscriberOnce) {
    GameEventSO* events = Engine::ScriptableObject::CreateInstance<GameEventSO>();
    // Raised before anyone subscribes, this must not be replayed to later subscribers; the list
    // below would then hold extra entries.
    events->RaiseOnGameStarted();  // nobody listens: nothing
    std::vector<std::string> calls;
    events->OnGameStarted().Subscribe([&] { calls.push_back("camera"); });
    events->OnGameStarted().Subscribe([&] { calls.push_back("hint"); });
    events->OnGameFinished().Subscribe([&] { calls.push_back("finished"); });
    events->RaiseOnGameStarted();
    // Comparing the whole list checks three things at once: one call per subscriber, calls in the
    // order of subscription, and no call to the subscriber of the finished event.
    EXPECT_EQ(calls, (std::vector<std::string>{"camera", "hint"}));
}

}  // namespace
