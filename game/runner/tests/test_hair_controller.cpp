/*
 * Covers the behaviour that does not depend on how a hair shows its length: pausing growth, taking
 * over a record, firing the slap trigger and managing bone colliders. Two flags decide about
 * growth. The carrier flag says that growth is wanted, and the auto-grow flag drops to false while
 * the blend queue is busy; the index moves by itself when both are true and the hair object is
 * active. Records are copied on the way in, so a hair can be switched off and its length carried
 * to another kind without the two sharing state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "effects/animator.h"
#include "effects/hair_bones.h"
#include "hair_test_support.h"

using namespace HalvixGames;
using namespace HairTest;

namespace {

class HalvixHairController : public ::testing::Test {
protected:
    Engine::Runtime runtime_;
};

}  // namespace

// ActivateAutoGrow on a busy queue turns the carrier flag on at once but leaves growth paused. The
// queue lifts the pause itself when it empties, so the caller need not ask again.
TEST_F(HalvixHairController, GrowthWaitsForABusyQueue) {
    auto* hair = MakeLineHair();
    hair->SetCurrentHairData(Data(3, 0));
    hair->LenghtenHair();  // step 4, part 4 blending in for 0.2 s
    hair->ActivateAutoGrow();
    EXPECT_TRUE(hair->IsCarrierActive());
    EXPECT_FALSE(hair->IsAutoGrowActive());
    runtime_.Step(0.1f);
    EXPECT_EQ(hair->GetHairData().PartIndex(), 4) << "no growth while blending";
    runtime_.Step(0.1f);  // the queue empties in this frame
    EXPECT_TRUE(hair->IsAutoGrowActive());
    EXPECT_EQ(hair->GetHairData().PartIndex(), 4);
    runtime_.Step(0.1f);  // growth resumes: part 4 is full, part 5 starts
    EXPECT_EQ(hair->GetHairData().PartIndex(), 5);
}

TEST_F(HalvixHairController, DeactivateThenActivateLeavesCarrierGrowthOff) {
    auto* hair = MakeLineHair();
    hair->SetCurrentHairData(Data(3, 0));
    hair->ActivateAutoGrow();
    hair->LenghtenHair();  // queue busy: growth paused
    // Deactivating has to reset both flags. An inactive hair does not work through its queue, so a
    // pause left behind would have nothing to end it, and a carrier flag left on would make the
    // hair grow as soon as it is shown again.
    hair->DeactivateHair();
    EXPECT_FALSE(hair->gameObject()->activeSelf());
    EXPECT_FALSE(hair->IsCarrierActive());
    EXPECT_TRUE(hair->IsAutoGrowActive()) << "the pause is cleared";
    hair->ActivateHair(Data(6, 0, HairType::Porch));
    EXPECT_TRUE(hair->gameObject()->activeSelf());
    EXPECT_EQ(hair->GetHairData().PartIndex(), 6);
    runtime_.RunFor(1.0f);
    EXPECT_EQ(hair->GetHairData().PartIndex(), 6) << "no growth until ActivateAutoGrow";
    hair->ActivateAutoGrow();
    // A single frame is enough, because part 6 is already full and the first growth frame then
    // moves on to part 7.
    runtime_.Step();
    EXPECT_EQ(hair->GetHairData().PartIndex(), 7);
}

TEST_F(HalvixHairController, AnInactiveHairNeitherGrowsNorBlends) {
    auto* hair = MakeLineHair();
    hair->SetCurrentHairData(Data(3, 0));
    hair->LenghtenHair();
    hair->gameObject()->SetActive(false);
    runtime_.RunFor(1.0f);
    // Part 4 was queued to grow in over 0.2 s. After a whole second it still holds its starting
    // key of 100, so the operation did not advance.
    EXPECT_FLOAT_EQ(LengthKey(hair, 4), 100.0f);
}

TEST_F(HalvixHairController, SetCurrentHairDataKeepsItsOwnCopy) {
    HairData authored = Data(5, 0, HairType::Porch);
    auto* a = MakeLineHair(15, "A");
    auto* b = MakeLineHair(15, "B");
    a->ActivateHair(authored);
    b->ActivateHair(authored);
    // The source is changed after both controllers took it. Indexes of 5 on both sides prove that
    // neither kept a reference to it.
    authored.SetPartIndex(1);
    authored.SetIsDirty(true);
    EXPECT_EQ(a->GetHairData().PartIndex(), 5);
    EXPECT_FALSE(a->GetHairData().IsDirty());
    a->LenghtenHair();
    EXPECT_EQ(a->GetHairData().PartIndex(), 6);
    EXPECT_EQ(b->GetHairData().PartIndex(), 5);
    EXPECT_EQ(authored.PartIndex(), 1);
    // Handing a controller its own record is safe.
    a->SetCurrentHairData(a->GetHairData());
    // Here source and destination are the same record, so the controller must not clear its own
    // before reading the argument.
    EXPECT_EQ(a->GetHairData().PartIndex(), 6);
}

// A type change hands the record of one kind to another: the new hair shows the same step, dirt and mess at
// once.
TEST_F(HalvixHairController, ActivatingAnotherKindWithTheCarriedRecordKeepsTheLength) {
    auto* line = MakeLineHair();
    auto* afro = MakeAfro(1.0f);
    line->ActivateHair(Data(7, 0, HairType::Braid, true, false));
    // The copy is taken before the line hair is switched off, and changing its type leaves the
    // line hair's own record alone.
    HairData carried = line->GetHairData();
    carried.SetHairType(HairType::Afro);
    line->DeactivateHair();
    afro->ActivateHair(carried);
    EXPECT_EQ(afro->GetHairData().PartIndex(), 7);
    EXPECT_EQ(afro->GetHairData().HairType(), HairType::Afro);
    EXPECT_TRUE(afro->GetHairData().IsDirty());
    EXPECT_EQ(afro->transform()->localScale(), Engine::Vector3(1.35f, 1.35f, 1.35f));
    EXPECT_FLOAT_EQ(afro->GetSphereHairPartData().DirtBlendKey(), 100.0f);

    // This hair last showed step 7, so activating it at step 4 must also hide the parts above, not
    // just show those up to 4.
    line->ActivateHair(Data(4, 0, HairType::Porch, false, true));
    EXPECT_TRUE(Shown(line, 4));
    EXPECT_FALSE(Shown(line, 5));
    EXPECT_FLOAT_EQ(PartOf(line, 4).MessBlendKey(), 100.0f);
}

TEST_F(HalvixHairController, SlapTriggerOnlyWithAnAnimator) {
    auto* bare = MakeLineHair(1, "Bare");
    bare->PlayHairSlapAnimation();  // nothing to fire, nothing breaks

    auto* hair = MakeLineHair(1, "Animated");
    auto* animator = hair->gameObject()->AddComponent<Effects::Animator>();
    hair->SetAnimator(animator);
    hair->PlayHairSlapAnimation();
    // The assertion ends the test if no call was recorded, before the first element is read. The
    // trigger is then identified by the hash of its name.
    ASSERT_EQ(animator->calls().size(), 1u);
    EXPECT_EQ(animator->calls()[0].kind, Effects::AnimatorCallKind::SetTrigger);
    EXPECT_EQ(animator->calls()[0].id, Effects::Animator::StringToHash("HairSlap"));
}

TEST_F(HalvixHairController, BoneCollidersAreAddedAndRemovedOnEveryBone) {
    auto* hair = MakeLineHair(1);
    hair->AddHairBoneCollider(nullptr);  // no bones, null list: nothing
    std::vector<Engine::Ref<Effects::HairBoneChain>> bones;
    for (int i = 0; i < 2; ++i) bones.emplace_back(hair->gameObject()->AddComponent<Effects::HairBoneChain>());
    hair->SetHairBoneList(bones);
    auto* plane = Engine::GameObject::Create("Plane")->AddComponent<Effects::HairBonePlaneCollider>();
    auto* sphere = Engine::GameObject::Create("Sphere")->AddComponent<Effects::HairBoneCollider>();
    // The list goes in by pointer, and null stands for no colliders: adding or removing null
    // changes nothing, with or without bones.
    const HairBoneColliderList list = {plane, sphere};
    hair->AddHairBoneCollider(nullptr);
    hair->AddHairBoneCollider(&list);
    hair->AddHairBoneCollider(&list);
    for (const auto& bone : bones) {
        EXPECT_EQ(bone->CountCollider(plane), 2) << "a collider added twice is listed twice";
        EXPECT_EQ(bone->CountCollider(sphere), 2);
    }
    // Each bone holds four entries, plane and sphere twice each. One removal takes one of each,
    // leaving two, so additions and removals have to be paired.
    hair->RemoveHairBoneCollider(&list);
    for (const auto& bone : bones) {
        EXPECT_EQ(bone->CountCollider(plane), 1) << "one occurrence per removal";
        EXPECT_EQ(bone->colliderCount(), 2);
    }
    hair->RemoveHairBoneCollider(nullptr);
    EXPECT_EQ(bones[0]->colliderCount(), 2);

    hair->ControlHairBones(false);
    EXPECT_FALSE(bones[0]->enabled());
    EXPECT_FALSE(bones[1]->enabled());
    hair->ControlHairBones(true);
    EXPECT_TRUE(bones[1]->enabled());
}

TEST_F(HalvixHairController, RecordFlagsOfTheBaseOperations) {
    auto* hair = MakeLineHair(1);
    // The blend starts at 55 so that the reset has something to clear.
    hair->SetCurrentHairData(Data(0, 55));
    hair->ResetBlendValue();
    EXPECT_FLOAT_EQ(hair->GetHairData().BlendValue(), 0.0f);
    hair->ChangeColor(ColorData(Engine::Color(0, 1, 0, 1), ColorType::Green));
    EXPECT_EQ(hair->GetHairData().ColorType(), ColorType::Green);
    hair->ActivateAutoGrow();
    hair->DeactivateAutoGrow();
    EXPECT_FALSE(hair->IsCarrierActive());
    // This hair offers no transform to measure progress from, so callers have to allow for null.
    EXPECT_EQ(hair->GetProgressBarReferenceTransform(), nullptr);
}
