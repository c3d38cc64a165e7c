/*
 * Exercises carriers from waking to removal: animation requests, layer weights, ragdoll falls, the
 * indicator, opponents' hair and the booster that hands a runner a carrier. One fixture owns the
 * engine runtime and the log capture, and a derived fixture adds a complete runner with a track
 * and a level. Tests build objects while waking is suspended, let them wake, then advance
 * simulated time and look at object state and log. Timed effects are checked shortly before and
 * shortly after their expected end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/animator.h"
#include "engine/engine.h"
#include "foundation/Halvix.h"
#include "minigames/CarrierBooster.h"
#include "minigames/CarrierController.h"
#include "minigames/CharacterAnimType.h"
#include "physics/collider.h"
#include "physics/rigidbody.h"
#include "runner/BasePlayerController.h"
#include "runner/Extensions.h"
#include "runner/ItemContainer.h"
#include "runner/ItemService.h"

using namespace HalvixGames;
using Engine::GameObject;

namespace {

// The registry is cleared at both ends so that nothing registered by one test is seen by the next.
// Members are built before the constructor body and destroyed after the destructor body, so both
// clears run while runtime_ exists.
class HalvixMinigamesCarriers : public ::testing::Test {
protected:
    HalvixMinigamesCarriers() { Halvix::Clear(); }
    ~HalvixMinigamesCarriers() override { Halvix::Clear(); }

    // A carrier with an animator, its own body and two limbs with colliders.
    CarrierController* Carrier(bool withAnimator = true) {
        // Waking is held back until this function returns. The carrier puts its limbs to rest when
        // it wakes, so the ragdoll list has to be filled before that.
        Engine::WakeSuspender suspend;
        GameObject* go = GameObject::Create("Carrier");
        if (withAnimator) go->AddComponent<Effects::Animator>();
        Physics::Rigidbody* body = go->AddComponent<Physics::Rigidbody>();
        body->SetIsKinematic(true);
        CarrierController* carrier = go->AddComponent<CarrierController>();
        for (const char* name : {"Arm", "Leg"}) {
            GameObject* limb = GameObject::Create(name, go->transform());
            limb->AddComponent<Physics::CapsuleCollider>();
            Physics::Rigidbody* limbBody = limb->AddComponent<Physics::Rigidbody>();
            // Starts the limb as non-kinematic, the opposite of what waking should leave, so a
            // later kinematic limb proves that the carrier changed it.
            limbBody->SetIsKinematic(false);
            carrier->RagdollRigidbodyList().emplace_back(limbBody);
        }
        return carrier;
    }
    // Copies the pointers as they stand, without dropping empty entries. The callers dereference
    // the results, so they use it while both limbs still exist.
    static std::vector<Physics::Rigidbody*> Limbs(CarrierController* c) {
        std::vector<Physics::Rigidbody*> out;
        for (const auto& r : c->RagdollRigidbodyList()) out.push_back(r.get());
        return out;
    }

    Engine::Runtime runtime_;
    Engine::LogCapture log_;
};

TEST_F(HalvixMinigamesCarriers, AnimationKindsMapToTheirNamedParameters) {
    CarrierController* carrier = Carrier();
    Effects::Animator* animator = carrier->Animator();
    ASSERT_NE(animator, nullptr);
    // Fourteen entries means indices 0 to 13. Checking the first and last name pins both ends of
    // the table, so an entry inserted or lost in between shows up as a wrong size or a shifted
    // end.
    ASSERT_EQ(carrier->AnimatorHashList().size(), 14u);
    EXPECT_EQ(carrier->AnimatorHashList()[0], Effects::Animator::StringToHash("Run"));
    EXPECT_EQ(carrier->AnimatorHashList()[13], Effects::Animator::StringToHash("GetUp"));

    carrier->ControlAnimation(CharacterAnimType::Run, true);
    EXPECT_TRUE(animator->GetBool("Run"));
    carrier->ControlAnimation(CharacterAnimType::Run, false);
    EXPECT_FALSE(animator->GetBool("Run"));
    // Without the second argument the request is sent as a trigger; with a bool it sets a bool
    // parameter, as with Run above.
    carrier->ControlAnimation(CharacterAnimType::JumpDown);
    EXPECT_TRUE(animator->IsTriggerSet("JumpDown"));
    carrier->ControlAnimation(CharacterAnimType::ForAccessoryPopup);
    EXPECT_EQ(animator->CountCalls(Effects::AnimatorCallKind::SetTrigger, "ForAccessoryPopup"), 1);

    // StandUp has no parameter: nothing reaches the animator.
    const std::size_t before = animator->calls().size();
    // The total number of recorded calls is compared, so a request that slipped through under some
    // other name would be noticed too. The value 99 lies far outside the 14-entry table and has to
    // be dropped before it is used as an index.
    carrier->ControlAnimation(CharacterAnimType::StandUp);
    carrier->ControlAnimation(CharacterAnimType::StandUp, true);
    carrier->ControlAnimation(static_cast<CharacterAnimType>(99));
    EXPECT_EQ(animator->calls().size(), before);

    // Without an animator every request is ignored.
    CarrierController* plain = Carrier(false);
    EXPECT_EQ(plain->Animator(), nullptr);
    plain->ControlAnimation(CharacterAnimType::Run, true);
    plain->ControlAnimation(CharacterAnimType::Slap);
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0u);
}

TEST_F(HalvixMinigamesCarriers, WakingPutsTheLimbsToRestAndForcesReachEveryLimb) {
    CarrierController* carrier = Carrier();
    for (Physics::Rigidbody* limb : Limbs(carrier)) {
        EXPECT_TRUE(limb->isKinematic());
        EXPECT_EQ(limb->collisionDetectionMode(), Physics::CollisionDetectionMode::ContinuousSpeculative);
    }
    carrier->ActivateRagdoll();
    // Destroying the leg leaves its entry in the list with no living body behind it. The force has
    // to pass over that entry and still reach the arm at index 0.
    Engine::DestroyImmediate(carrier->RagdollRigidbodyList()[1].get()->gameObject());
    carrier->ApplyForceToRagdoll({1, 0, 0}, 5.0f);
    Physics::Rigidbody* arm = carrier->RagdollRigidbodyList()[0].get();
    // The direction (1, 0, 0) times the strength 5 gives (5, 0, 0). It is read as a pending change
    // because no simulated time has passed since the call.
    EXPECT_EQ(arm->pendingVelocityChange(), Engine::Vector3(5, 0, 0));
}

TEST_F(HalvixMinigamesCarriers, FallingCarrierGoesRagdollDetachesAndIsRemovedTwoSecondsLater) {
    // Hosts the delayed calls that a falling carrier uses. The drop test further down leaves it
    // out on purpose and expects an error in the log.
    GameObject::Create("ExtensionHelper")->AddComponent<ExtensionHelper>();
    GameObject* runner = GameObject::Create("Holder");
    runner->transform()->SetPosition({2, 0, 5});
    // Both collider settings run through the same fall. The first carrier is gone by the end of
    // its round, so the second starts under a holder without children.
    for (bool asTrigger : {false, true}) {
        CarrierController* carrier = Carrier();
        carrier->transform()->SetParent(runner->transform(), false);
        carrier->transform()->SetLocalPosition({0, 1, 0});
        // The raw pointer dangles once the carrier is destroyed. The Ref turns false instead, so
        // it can still be asked after the removal.
        Engine::Ref<CarrierController> watch = carrier;

        carrier->FallCharacter(asTrigger);
        EXPECT_EQ(carrier->transform()->parent(), nullptr);
        // The holder at (2, 0, 5) plus the local offset (0, 1, 0) gives (2, 1, 5). Detaching must
        // keep this world position; keeping the local one would make the carrier jump to (0, 1,
        // 0).
        EXPECT_EQ(carrier->transform()->position(), Engine::Vector3(2, 1, 5));  // stays where it is
        EXPECT_FALSE(carrier->Rigidbody()->isKinematic());
        EXPECT_EQ(carrier->Rigidbody()->collisionDetectionMode(), Physics::CollisionDetectionMode::Continuous);
        EXPECT_FALSE(carrier->Animator()->enabled());
        for (Physics::Rigidbody* limb : Limbs(carrier)) {
            EXPECT_FALSE(limb->isKinematic());
            EXPECT_EQ(limb->GetComponent<Physics::Collider>()->isTrigger(), asTrigger);
        }
        // The checks fall at 1.9 s and 2.1 s, on either side of the two-second delay, which leaves
        // room for frame steps that do not land exactly on 2.
        runtime_.RunFor(1.9f);
        EXPECT_TRUE(watch);
        runtime_.RunFor(0.2f);
        EXPECT_FALSE(watch);
    }
}

TEST_F(HalvixMinigamesCarriers, DroppedCarrierIsRemovedEvenWithoutTheDelayedCallHost) {
    CarrierController* carrier = Carrier();
    Engine::Ref<CarrierController> watch = carrier;
    carrier->DropCharacter();
    // The missing host is reported, yet the carrier must still disappear on the same schedule, so
    // the error does not stand for a failed removal.
    EXPECT_TRUE(log_.Contains(Engine::LogType::Error, "ExtensionHelper"));
    EXPECT_TRUE(carrier->Animator()->enabled());  // a drop is not a fall
    runtime_.RunFor(1.9f);
    EXPECT_TRUE(watch);
    runtime_.RunFor(0.2f);
    EXPECT_FALSE(watch);
}

TEST_F(HalvixMinigamesCarriers, BoosterKnowsItsRunnerAndTheRegistry) {
    // The container, the service and the runner come into being before any of them wakes, so the
    // runner's booster can find the service whatever order they wake in. Resume has to come before
    // the expectations, since the links are made on waking.
    Engine::WakeSuspender suspend;
    GameObject::Create(std::string(ItemContainer::kObjectName))->AddComponent<ItemContainer>();
    ItemService* service = GameObject::Create("Services")->AddComponent<ItemService>();
    PlayerController* runner = GameObject::Create("Runner")->AddComponent<PlayerController>();
    suspend.Resume();
    EXPECT_EQ(runner->GetCarrierBooster().BasePlayerController(), runner);
    EXPECT_EQ(runner->GetCarrierBooster().ItemService(), service);
    // Stays null until a booster carrier is asked for; waking alone does not create one.
    EXPECT_EQ(runner->GetCarrierBooster().CarrierController(), nullptr);
}

}  // namespace

// --- layer weights, the indicator, opponents and the booster ---

#include "camera/virtual_camera.h"
#include "foundation/LevelService.h"
#include "foundation/Levels.h"
#include "interface/CameraFollower.h"
#include "minigames/EnemyController.h"
#include "minigames/ForceData.h"
#include "minigames/GameStates.h"
#include "runner/CharacterSettings.h"
#include "runner/PlayerHairController.h"
#include "runner/ProgressBar.h"
#include "runner/hair/LineHair.h"

namespace {

// A hair controller that only writes down what the opponent's set-up asks of it.
class ProbeHair : public PorchHairController {
public:
    // One entry per call, in call order, so comparing the whole vector checks order and repetition
    // as well as content.
    std::vector<std::string> calls;
    // Switches the object on as well as recording the call, because the opponent test tells the
    // worn hair from the hidden one by the active flag.
    void ActivateHair(const ::HalvixGames::HairData& hairData) override {
        gameObject()->SetActive(true);
        calls.push_back("activate " + std::to_string(hairData.PartIndex()));
    }
    void SetCurrentHairData(const ::HalvixGames::HairData& hairData) override {
        calls.push_back("current " + std::to_string(hairData.PartIndex()));
    }
    void CreateMaterialInstance() override { calls.push_back("material"); }
    // The number of the colour type goes into the log as text, while the colour itself is kept
    // apart so that it can be compared as a value.
    void ChangeColor(const ColorData& colorData) override {
        calls.push_back("color " + std::to_string(static_cast<int>(colorData.ColorType())));
        color = colorData.Color();
    }
    void ControlHairBones(bool isActive) override { calls.push_back(isActive ? "physics on" : "physics off"); }
    Engine::Color color;
};

// The current level is whatever the test says.
class FixedLevelService : public LevelService {
public:
    // Set by the test and not owned here. Null means that there is no current level.
    ILevel* level = nullptr;
    ILevel* CurrentLevel() const override { return level; }
    // Calls the BaseService step directly and so bypasses LevelService's own Initialize; the level
    // comes from the field above instead.
    void Initialize() override { BaseService<LevelService>::Initialize(); }
};

}  // namespace

HX_REGISTER(ProbeHair);
HX_REGISTER(FixedLevelService);

TEST_F(HalvixMinigamesCarriers, LayerWeightAlwaysRisesFromZeroAndARestartStopsTheOldTween) {
    CarrierController* carrier = Carrier();
    Effects::Animator* animator = carrier->Animator();
    // Three layers make indices 1 and 2 valid, so the restart below can move a different layer
    // from the one that is interrupted.
    animator->SetLayers({"Base Layer", "Arms", "Face"});
    carrier->SetLayerWeight(1, 0.65f, 0.5f);
    runtime_.RunFor(0.6f);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.65f);
    EXPECT_FLOAT_EQ(carrier->CurrentWeight(), 0.65f);

    // Again to the same weight: back to 0 first, then up over 0.5 s.
    carrier->SetLayerWeight(1, 0.65f, 0.5f);
    // Read before any time passes, so the drop to 0 has to happen inside the call and not on the
    // first tween step.
    EXPECT_FLOAT_EQ(carrier->CurrentWeight(), 0.0f);
    runtime_.RunFor(0.25f);
    // Taken 0.25 s into a 0.5 s rise. The bounds are wide on purpose: they show that the weight is
    // on its way without fixing the easing curve.
    const float midway = animator->GetLayerWeight(1);
    EXPECT_GT(midway, 0.05f);
    EXPECT_LT(midway, 0.64f);
    // A new call stops the running one: only the new target is reached.
    carrier->SetLayerWeight(2, 1.0f, 0.2f);
    // Half a second would have been enough for the first tween to finish at 0.65. Layer 1 still
    // standing at midway therefore proves that it was stopped, not merely overtaken.
    runtime_.RunFor(0.5f);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(2), 1.0f);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), midway);

    // Without an animator only CurrentWeight moves.
    CarrierController* plain = Carrier(false);
    plain->SetLayerWeight(0, 0.5f, 0.1f);
    runtime_.RunFor(0.2f);
    EXPECT_FLOAT_EQ(plain->CurrentWeight(), 0.5f);
}

TEST_F(HalvixMinigamesCarriers, TakingOverShrinksTheIndicatorAwayAndShowingScalesTheCarrier) {
    CarrierController* carrier = Carrier();
    GameObject* indicatorObject = GameObject::Create("Indicator", carrier->transform());
    carrier->SetIndicatorParticle(indicatorObject->AddComponent<Effects::ParticleSystem>());
    carrier->OnTakeOverCarrier();
    // At 0.45 s the indicator is still visible and larger than zero, and at 0.55 s it is hidden at
    // scale zero, so the shrink has to end between those two moments.
    runtime_.RunFor(0.45f);
    EXPECT_TRUE(indicatorObject->activeSelf());
    EXPECT_GT(indicatorObject->transform()->localScale().x, 0.0f);
    runtime_.RunFor(0.1f);
    EXPECT_FALSE(indicatorObject->activeSelf());
    EXPECT_EQ(indicatorObject->transform()->localScale(), Engine::Vector3(0, 0, 0));

    carrier->DeactivateCarrier();
    runtime_.RunFor(0.45f);
    EXPECT_FALSE(carrier->gameObject()->activeSelf());
    // Showing takes effect in two stages: the object is active as soon as the call returns, and
    // its scale reaches kShownScale over the following time.
    carrier->ActivateCarrier();
    EXPECT_TRUE(carrier->gameObject()->activeSelf());
    runtime_.RunFor(0.45f);
    EXPECT_FLOAT_EQ(carrier->transform()->localScale().x, CarrierController::kShownScale);

    CarrierController* bare = Carrier();
    bare->OnTakeOverCarrier();  // no indicator: nothing
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0u);
}

TEST_F(HalvixMinigamesCarriers, OpponentWearsTheHairOfItsRecordInRedAndVanishesWithItsParticle) {
    // The asset holds what the opponent should wear, a braid with part 6. The controllers below
    // carry part 2 of their own, so the recorded numbers reveal which data was used.
    HairDataSO* asset = Engine::ScriptableObject::CreateInstance<HairDataSO>();
    HairData record;
    record.SetHairType(HairType::Braid);
    record.SetPartIndex(6);
    asset->SetHairData(record);

    struct Case {
        const char* name;
        bool withData;
        bool withMatchingController;
    };
    // Three ways through the set-up: a record with a fitting controller, no record, and a record
    // for which no controller fits. Only the last is expected to log an error about the missing
    // controller.
    for (const Case& c : {Case{"with hair", true, true}, Case{"no record", false, true}, Case{"no controller", true, false}}) {
        SCOPED_TRACE(c.name);
        // Clears messages from the previous round, so an error found below belongs to this case.
        log_.Clear();
        Engine::WakeSuspender suspend;
        GameObject* go = GameObject::Create("Opponent");
        GameObject* particleObject = GameObject::Create("Poof", go->transform());
        auto* particle = particleObject->AddComponent<Effects::ParticleSystem>();
        auto* enemy = go->AddComponent<EnemyController>();
        std::vector<ProbeHair*> hairs;
        // The first controller is a Porch in each case and never fits the Braid record. The second
        // decides the outcome: Braid fits, Afro does not.
        for (HairType type : {HairType::Porch, c.withMatchingController ? HairType::Braid : HairType::Afro}) {
            auto* hair = GameObject::Create(std::string(HairTypeName(type)), go->transform())->AddComponent<ProbeHair>();
            HairData own;
            own.SetHairType(type);
            own.SetPartIndex(2);
            hair->SetHairData(own);
            hairs.push_back(hair);
        }
        enemy->SetBaseHairControllerList({hairs[0], hairs[1]});
        enemy->SetHairColor(Engine::Color(0.9f, 0.1f, 0.1f, 1.0f));
        enemy->SetDisappearParticle(particle);
        if (c.withData) enemy->SetHairData(asset);
        // The controller list, colour, particle and record must be in place by now, because the
        // opponent picks its hair on waking and the checks follow at once.
        suspend.Resume();

        if (!c.withData) {
            EXPECT_EQ(enemy->CurrentIHairOperation(), nullptr);
            EXPECT_TRUE(hairs[0]->calls.empty());
        } else if (!c.withMatchingController) {
            EXPECT_EQ(enemy->CurrentIHairOperation(), nullptr);
            // A record without a fitting controller is reported, and neither controller is
            // touched, not even for a material.
            EXPECT_TRUE(log_.Contains(Engine::LogType::Error, "no hair controller for Braid"));
            EXPECT_TRUE(hairs[0]->calls.empty());
            EXPECT_TRUE(hairs[1]->calls.empty());
        } else {
            EXPECT_EQ(enemy->CurrentIHairOperation(), hairs[1]);
            // Activation uses the record's part 6, while the current data that follows is the
            // controller's own part 2. The colour comes after the material, and the hair physics
            // is switched off last.
            EXPECT_EQ(hairs[1]->calls, (std::vector<std::string>{"activate 6", "current 2", "material", "color 8",
                                                                   "physics off"}));
            // The controller that does not fit still gets its material, but no activation or
            // colour, and its object ends up hidden.
            EXPECT_EQ(hairs[0]->calls, (std::vector<std::string>{"material"}));
            EXPECT_FALSE(hairs[0]->gameObject()->activeSelf());
            EXPECT_EQ(hairs[1]->color, Engine::Color(0.9f, 0.1f, 0.1f, 1.0f));
        }

        enemy->DisableAfterSlap();
        EXPECT_FALSE(go->activeSelf());
        // The particle starts as a child of the opponent and would be inactive along with it. It
        // has to be detached to go on playing after the opponent is switched off.
        EXPECT_EQ(particleObject->transform()->parent(), nullptr);
        EXPECT_TRUE(particle->isPlaying());
    }
}

// A plain round trip: these values come back exactly as they were set.
TEST_F(HalvixMinigamesCarriers, ForceDataKeepsItsRanges) {
    ForceData force;
    force.SetXForceInterval({-2, 2});
    force.SetYForce(5);
    force.SetZForceInterval({1, 3});
    EXPECT_EQ(force.XForceInterval(), Engine::Vector2(-2, 2));
    EXPECT_EQ(force.YForce(), 5.0f);
    EXPECT_EQ(force.ZForceInterval(), Engine::Vector2(1, 3));
}

class HalvixCarrierBooster : public HalvixMinigamesCarriers {
protected:
    // A runner with its hair root, label, camera rig and settings; a track with one waiting carrier; two
    // carrier templates and a level service whose current level the test sets.
    void Build(bool vipLevel) {
        // Waking waits until the end of Build, so the runner, hair, label and camera references
        // are set before the runner wakes and starts using them.
        Engine::WakeSuspender suspend;
        GameObject::Create("ExtensionHelper")->AddComponent<ExtensionHelper>();
        levels_ = GameObject::Create("Levels")->AddComponent<FixedLevelService>();
        level_ = Engine::ScriptableObject::CreateInstance<TemplateLevel>();
        // The flag is written by field name through the type registry. A fatal assertion returns
        // from Build alone, not from the calling test, and it needs a function that returns void.
        ASSERT_TRUE(Engine::Registry::TypeOf<TemplateLevel>()->FindField("vipHair")->Set(*level_, vipLevel));
        levels_->level = level_;

        GameObject* container = GameObject::Create(std::string(ItemContainer::kObjectName));
        container->AddComponent<ItemContainer>();
        auto* waitingState = GameObject::Create("CarrierState", container->transform())->AddComponent<CarrierGameState>();
        waiting_ = Carrier();
        // The carrier waiting on the track, which should hide once the booster has supplied
        // another.
        waitingState->SetCarrierController(waiting_);
        GameObject::Create("Services")->AddComponent<ItemService>();

        settings_ = Engine::ScriptableObject::CreateInstance<CharacterSettings>();
        settings_->SetHairSizeWithHuman(0.8f);
        GameObject* runnerGo = GameObject::Create("Runner");
        runnerGo->transform()->SetPosition({1, 0, 12});
        runner_ = runnerGo->AddComponent<PlayerController>();
        runner_->SetCharacterSettings(settings_);
        hair_ = runnerGo->AddComponent<PlayerHairController>();
        hairRoot_ = GameObject::Create("HairParent", runnerGo->transform());
        // The height of 2.5 differs from the 1.8 of the carrier's head target, so a hair root
        // found at the head must have been moved there.
        hairRoot_->transform()->SetLocalPosition({0, 2.5f, 0});
        hair_->SetHairParent(hairRoot_);
        label_ = GameObject::Create("Label")->AddComponent<ProgressBarController>();
        hair_->SetProgressBar(label_);
        GameObject* rig = GameObject::Create("CameraRig");
        follower_ = rig->AddComponent<CameraFollower>();
        runner_->SetCameraFollower(follower_);

        plain_ = CarrierTemplate("PlainCarrier");
        afro_ = CarrierTemplate("AfroCarrier");
        // Both templates are set for both kinds of level, so the name of the created carrier shows
        // which one the booster chose.
        runner_->GetCarrierBooster().SetCarrierControllerTemplate(plain_);
        runner_->GetCarrierBooster().SetAfroCarrierControllerTemplate(afro_);
    }
    Engine::Template* CarrierTemplate(const std::string& name) {
        Engine::Template* t = Engine::Template::Create(name);
        GameObject* root = t->root();
        // The template is turned by 30 degrees while the runner is not, so the hair's yaw is
        // checked against a carrier whose template does not share the runner's direction.
        root->transform()->SetRotation(Engine::Quaternion::Euler(0, 30, 0));
        GameObject* target = GameObject::Create("HeadTarget", root->transform());
        target->transform()->SetLocalPosition({0, 1.8f, 0});
        GameObject* indicator = GameObject::Create("Indicator", root->transform());
        // This carrier has no animator and no limbs, so the booster path has to work without them.
        auto* carrier = root->AddComponent<CarrierController>();
        carrier->SetHairTargetTransform(target->transform());
        carrier->SetIndicatorParticle(indicator->AddComponent<Effects::ParticleSystem>());
        return t;
    }

    void CheckBooster(bool vip);

    FixedLevelService* levels_ = nullptr;
    TemplateLevel* level_ = nullptr;
    CarrierController* waiting_ = nullptr;
    CharacterSettings* settings_ = nullptr;
    PlayerController* runner_ = nullptr;
    PlayerHairController* hair_ = nullptr;
    GameObject* hairRoot_ = nullptr;
    ProgressBarController* label_ = nullptr;
    CameraFollower* follower_ = nullptr;
    Engine::Template* plain_ = nullptr;
    Engine::Template* afro_ = nullptr;
};

// Shared by the ordinary and the VIP test, which differ in the level flag and the expected
// template. It follows one activation through the booster, the runner, the hair and the track.
void HalvixCarrierBooster::CheckBooster(bool vip) {
    Build(vip);
    CarrierBooster& booster = runner_->GetCarrierBooster();
    ASSERT_EQ(booster.BasePlayerController(), runner_);
    // Set-up messages are dropped so that the final check for booster errors covers the activation
    // alone.
    log_.Clear();
    // Read before the activation, since the later check needs a value from before the change. The
    // test asks for a different number, not for a particular step.
    const auto revision = CarrierBooster::CarrierRevision();
    booster.ActivateBoosterCarrier();

    CarrierController* carrier = booster.CarrierController();
    ASSERT_NE(carrier, nullptr);
    // Watchers of CarrierController() read it again only once the revision moved.
    EXPECT_NE(CarrierBooster::CarrierRevision(), revision);
    EXPECT_EQ(carrier->name(), std::string(vip ? "AfroCarrier" : "PlainCarrier") + "(Clone)");
    EXPECT_EQ(runner_->CarrierController(), carrier);
    EXPECT_EQ(hair_->CarrierController(), carrier);
    EXPECT_EQ(carrier->transform()->parent(), runner_->transform());
    // Equal to the runner's own position, so the carrier stands exactly on its new parent with no
    // offset left over.
    EXPECT_EQ(carrier->transform()->position(), Engine::Vector3(1, 0, 12));

    Engine::Transform* head = carrier->HairTargetTransform();
    EXPECT_EQ(hairRoot_->transform()->parent(), head);
    EXPECT_TRUE(hairRoot_->transform()->position().Equals(head->position()));
    // Measured as world scale, so the 0.8 from the settings must hold whatever scale the carrier
    // above it has.
    EXPECT_TRUE(hairRoot_->transform()->lossyScale().Equals({0.8f, 0.8f, 0.8f}));
    EXPECT_NEAR(hairRoot_->transform()->eulerAngles().y, carrier->transform()->eulerAngles().y, 0.01f);

    // The waiting carrier hides, the new one's indicator shrinks away; the state slot stays empty.
    runtime_.RunFor(0.6f);
    EXPECT_FALSE(waiting_->gameObject()->activeSelf());
    EXPECT_FALSE(carrier->IndicatorParticle()->gameObject()->activeSelf());
    EXPECT_EQ(runner_->CurrentGameState(), nullptr);
    EXPECT_FALSE(log_.Contains(Engine::LogType::Error, "CarrierBooster"));
}

TEST_F(HalvixCarrierBooster, GivesTheRunnerTheOrdinaryCarrierAtOnceWithTheHairOnItsHead) { CheckBooster(false); }

TEST_F(HalvixCarrierBooster, GivesTheAfroCarrierOnAVipLevel) { CheckBooster(true); }

TEST_F(HalvixCarrierBooster, WithoutATemplateItSaysSoAndGivesNothing) {
    Build(true);
    // The level is a VIP one, so the missing template is the one that is needed. The ordinary
    // template is still set, which shows that the booster does not fall back on it.
    runner_->GetCarrierBooster().SetAfroCarrierControllerTemplate(nullptr);
    runner_->GetCarrierBooster().ActivateBoosterCarrier();
    EXPECT_EQ(runner_->GetCarrierBooster().CarrierController(), nullptr);
    EXPECT_EQ(runner_->CarrierController(), nullptr);
    EXPECT_TRUE(log_.Contains(Engine::LogType::Error, "afro carrier template is missing"));
    // The hair root keeps its old parent, so a failed activation leaves the runner as it was
    // instead of moving the hair halfway.
    EXPECT_EQ(hairRoot_->transform()->parent(), runner_->transform());
}
