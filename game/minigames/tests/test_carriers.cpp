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

class HalvixMinigamesCarriers : public ::testing::Test {
protected:
    HalvixMinigamesCarriers() { Halvix::Clear(); }
    ~HalvixMinigamesCarriers() override { Halvix::Clear(); }

    // A carrier with an animator, its own body and two limbs with colliders.
    CarrierController* Carrier(bool withAnimator = true) {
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
            limbBody->SetIsKinematic(false);
            carrier->RagdollRigidbodyList().emplace_back(limbBody);
        }
        return carrier;
    }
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
    ASSERT_EQ(carrier->AnimatorHashList().size(), 14u);
    EXPECT_EQ(carrier->AnimatorHashList()[0], Effects::Animator::StringToHash("Run"));
    EXPECT_EQ(carrier->AnimatorHashList()[13], Effects::Animator::StringToHash("GetUp"));

    carrier->ControlAnimation(CharacterAnimType::Run, true);
    EXPECT_TRUE(animator->GetBool("Run"));
    carrier->ControlAnimation(CharacterAnimType::Run, false);
    EXPECT_FALSE(animator->GetBool("Run"));
    carrier->ControlAnimation(CharacterAnimType::JumpDown);
    EXPECT_TRUE(animator->IsTriggerSet("JumpDown"));
    carrier->ControlAnimation(CharacterAnimType::ForAccessoryPopup);
    EXPECT_EQ(animator->CountCalls(Effects::AnimatorCallKind::SetTrigger, "ForAccessoryPopup"), 1);

    // StandUp has no parameter: nothing reaches the animator.
    const std::size_t before = animator->calls().size();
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
    Engine::DestroyImmediate(carrier->RagdollRigidbodyList()[1].get()->gameObject());
    carrier->ApplyForceToRagdoll({1, 0, 0}, 5.0f);
    Physics::Rigidbody* arm = carrier->RagdollRigidbodyList()[0].get();
    EXPECT_EQ(arm->pendingVelocityChange(), Engine::Vector3(5, 0, 0));
}

TEST_F(HalvixMinigamesCarriers, FallingCarrierGoesRagdollDetachesAndIsRemovedTwoSecondsLater) {
    GameObject::Create("ExtensionHelper")->AddComponent<ExtensionHelper>();
    GameObject* runner = GameObject::Create("Holder");
    runner->transform()->SetPosition({2, 0, 5});
    for (bool asTrigger : {false, true}) {
        CarrierController* carrier = Carrier();
        carrier->transform()->SetParent(runner->transform(), false);
        carrier->transform()->SetLocalPosition({0, 1, 0});
        Engine::Ref<CarrierController> watch = carrier;

        carrier->FallCharacter(asTrigger);
        EXPECT_EQ(carrier->transform()->parent(), nullptr);
        EXPECT_EQ(carrier->transform()->position(), Engine::Vector3(2, 1, 5));  // stays where it is
        EXPECT_FALSE(carrier->Rigidbody()->isKinematic());
        EXPECT_EQ(carrier->Rigidbody()->collisionDetectionMode(), Physics::CollisionDetectionMode::Continuous);
        EXPECT_FALSE(carrier->Animator()->enabled());
        for (Physics::Rigidbody* limb : Limbs(carrier)) {
            EXPECT_FALSE(limb->isKinematic());
            EXPECT_EQ(limb->GetComponent<Physics::Collider>()->isTrigger(), asTrigger);
        }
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
    EXPECT_TRUE(log_.Contains(Engine::LogType::Error, "ExtensionHelper"));
    EXPECT_TRUE(carrier->Animator()->enabled());  // a drop is not a fall
    runtime_.RunFor(1.9f);
    EXPECT_TRUE(watch);
    runtime_.RunFor(0.2f);
    EXPECT_FALSE(watch);
}

TEST_F(HalvixMinigamesCarriers, BoosterKnowsItsRunnerAndTheRegistry) {
    Engine::WakeSuspender suspend;
    GameObject::Create(std::string(ItemContainer::kObjectName))->AddComponent<ItemContainer>();
    ItemService* service = GameObject::Create("Services")->AddComponent<ItemService>();
    PlayerController* runner = GameObject::Create("Runner")->AddComponent<PlayerController>();
    suspend.Resume();
    EXPECT_EQ(runner->GetCarrierBooster().BasePlayerController(), runner);
    EXPECT_EQ(runner->GetCarrierBooster().ItemService(), service);
    EXPECT_EQ(runner->GetCarrierBooster().CarrierController(), nullptr);
}

}  // namespace
