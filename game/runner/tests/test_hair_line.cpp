/*
 * Exercises hair made of a row of parts, where the step is the index of the last grown part. The
 * length key runs downwards: 100 is a part drawn in completely and 0 a full one, and the record's
 * blend is the key of the last part. LenghtenHair and ShortenHair change the record in the call
 * and queue key changes that the runtime then plays out, with growth paused meanwhile. Carrier
 * growth instead lowers the last key frame by frame and starts the next part once it reaches 0.
 * Dirt, mess and the braid tip are separate keys that follow the parts as they come and go.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "hair_test_support.h"

using namespace HalvixGames;
using namespace HairTest;

namespace {

class HalvixHairLine : public ::testing::Test {
protected:
    Engine::Runtime runtime_;
};

enum class Op { Shorten, Lengthen };

// The blend is in key units, so it tells how much of the last part is still missing: 30 means that
// 70 of its 100 units are out. Parts listed as hidden may have a key as well, which is 100 once
// they are drawn in.
struct LengthCase {
    const char* name;
    int step;
    float blend;
    bool carrier;
    Op op;
    int expectedStep;
    float expectedBlend;
    std::map<int, float> keysAfterQueue;  // part -> length key once the queue has emptied
    std::vector<int> hidden;              // parts hidden once the queue has emptied
    std::vector<int> shown;
};

}  // namespace

// Every length, cut and growth case of line hair: step and blend right after the call, then the part keys
// and visibility once the blend queue has run out.
TEST_F(HalvixHairLine, ShortenAndLengthenAcrossStepBoundaries) {
    // Off a carrier the blend decides how far a call reaches. At step 5 with blend 30 a cut takes
    // away part 5 alone, but with 70 so little of it is out that part 4 goes too, ending at step
    // 3. Growth mirrors this: 30 finishes part 5 and adds part 6, while 70 just finishes part 5. A
    // blend of 100 is the exception, since step 2 loses one part and not two. On a carrier the
    // step moves by one and the blend goes with it.
    const std::vector<LengthCase> cases = {
        {"full part grows one more", 3, 0, false, Op::Lengthen, 4, 0, {{3, 0}, {4, 0}}, {5}, {3, 4}},
        {"full part is cut", 4, 0, false, Op::Shorten, 3, 0, {{3, 0}, {4, 100}}, {4}, {3}},
        {"less than half grown: cut draws in only it", 5, 30, false, Op::Shorten, 4, 0, {{4, 0}, {5, 100}}, {5}, {4}},
        {"half or more grown: cut draws in it and the one below", 5, 70, false, Op::Shorten, 3, 0,
         {{3, 0}, {4, 100}, {5, 100}}, {4, 5}, {3}},
        {"less than half grown: growth completes it and adds one", 5, 30, false, Op::Lengthen, 6, 0,
         {{5, 0}, {6, 0}}, {7}, {5, 6}},
        {"half or more grown: growth only completes it", 5, 70, false, Op::Lengthen, 5, 0, {{5, 0}}, {6}, {5}},
        {"carrier cut hands the blend to the part below", 5, 30, true, Op::Shorten, 4, 30, {{4, 30}, {5, 100}},
         {5}, {4}},
        {"carrier growth starts the new part at the same blend", 5, 30, true, Op::Lengthen, 6, 30,
         {{5, 0}, {6, 30}}, {}, {5, 6}},
        {"cut to step 0 sends part 0 to full", 1, 70, false, Op::Shorten, 0, 0, {{0, 0}, {1, 100}}, {1}, {0}},
        {"drawn-in last part off a carrier counts as whole", 2, 100, false, Op::Shorten, 1, 0, {{2, 100}}, {2}, {1}},
        {"step 0 cannot be cut", 0, 0, false, Op::Shorten, 0, 0, {{0, 0}}, {1}, {0}},
        {"step 14 cannot grow", 14, 0, false, Op::Lengthen, 14, 0, {{14, 0}}, {}, {14}},
        {"first part grows from the bare head", 0, 0, false, Op::Lengthen, 1, 0, {{0, 0}, {1, 0}}, {2}, {0, 1}},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* hair = MakeLineHair(15, c.name);
        hair->SetCurrentHairData(Data(c.step, c.blend));
        hair->SetIsCarrierActive(c.carrier);
        // At the ends of the range, a cut at step 0 or growth at step 14, the record stays as it
        // was. The pause is therefore asserted just for the cases whose step moves.
        const bool stepChanges = c.expectedStep != c.step;
        if (c.op == Op::Shorten)
            hair->ShortenHair();
        else
            hair->LenghtenHair();
        EXPECT_EQ(hair->GetHairData().PartIndex(), c.expectedStep);
        EXPECT_FLOAT_EQ(hair->GetHairData().BlendValue(), c.expectedBlend);
        if (stepChanges) {
            EXPECT_FALSE(hair->IsAutoGrowActive()) << "growth pauses while blending";
        }
        // The record is final after the call, but keys and visibility settle while the queue runs,
        // so they can be compared from here on.
        DrainQueue(runtime_, hair);
        EXPECT_TRUE(hair->GetHairBlender()->HairOperationDataList().empty());
        EXPECT_TRUE(hair->IsAutoGrowActive());
        for (const auto& [part, key] : c.keysAfterQueue) EXPECT_FLOAT_EQ(LengthKey(hair, part), key) << "part " << part;
        for (int part : c.hidden) EXPECT_FALSE(Shown(hair, part)) << "part " << part;
        for (int part : c.shown) EXPECT_TRUE(Shown(hair, part)) << "part " << part;
        EXPECT_TRUE(Shown(hair, 0)) << "part 0 stays shown";
        // Carrier cases would go on growing; stop them before the next case shares the runtime.
        hair->DeactivateAutoGrow();
    }
}

// The key falls by 500 units per second: 100 at the call, 50 after 0.1 s and 0 after 0.2 s. The
// part is shown from the start, and the operation leaves the queue in the very frame that reaches
// 0.
TEST_F(HalvixHairLine, NewPartStartsDrawnInAndIsFullAfterAFifthOfASecond) {
    auto* hair = MakeLineHair();
    hair->SetCurrentHairData(Data(3, 0));
    hair->LenghtenHair();
    EXPECT_FLOAT_EQ(LengthKey(hair, 4), 100.0f);
    EXPECT_TRUE(Shown(hair, 4));
    runtime_.Step(0.1f);
    EXPECT_FLOAT_EQ(LengthKey(hair, 4), 50.0f);
    // The part data keeps the key and the renderer holds the weight that deforms the mesh. Both
    // are checked because they have to move together.
    EXPECT_FLOAT_EQ(PartOf(hair, 4).Renderer()->GetBlendShapeWeight(LineHairPartData::kLengthShape), 50.0f);
    runtime_.Step(0.1f);
    EXPECT_FLOAT_EQ(LengthKey(hair, 4), 0.0f);
    EXPECT_TRUE(hair->GetHairBlender()->HairOperationDataList().empty());
}

// A cut while the new part is still growing in: the part's two operations pull opposite ways; the later one
// wins, so the part is drawn in and growth is free again.
TEST_F(HalvixHairLine, CutWhileAPartGrowsInDrawsItBackAndSettles) {
    auto* hair = MakeLineHair();
    hair->SetCurrentHairData(Data(3, 0));
    hair->LenghtenHair();
    runtime_.Step(0.1f);
    ASSERT_FLOAT_EQ(LengthKey(hair, 4), 50.0f);
    // The mesh is at 50, yet the record already says step 4 with blend 0. The cut goes by the
    // record and hence removes one part, whatever the key shows at that moment.
    hair->ShortenHair();
    EXPECT_EQ(hair->GetHairData().PartIndex(), 3);
    // The size is asserted first, since the next line reads element 0. The target of 100 shows
    // that the cut's operation is the one that remains.
    ASSERT_EQ(hair->GetHairBlender()->HairOperationDataList().size(), 1u);
    EXPECT_EQ(hair->GetHairBlender()->HairOperationDataList()[0]->TargetValue(), 100.0f);
    runtime_.RunFrames(60);
    EXPECT_TRUE(hair->GetHairBlender()->HairOperationDataList().empty());
    EXPECT_TRUE(hair->IsAutoGrowActive());
    EXPECT_FLOAT_EQ(LengthKey(hair, 4), 100.0f);
    EXPECT_FALSE(Shown(hair, 4));
}

TEST_F(HalvixHairLine, SetCurrentHairDataShowsTheStepAtOnce) {
    auto* hair = MakeLineHair<BraidHairController>(15);
    // Loading step 14 first leaves all fifteen parts showing, so the second record has to undo
    // parts 4 to 14 and not merely set parts 0 to 3.
    hair->SetCurrentHairData(Data(14, 0));  // everything shown with keys set
    hair->SetCurrentHairData(Data(3, 40, HairType::Braid, true, false));
    for (int n = 0; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(Shown(hair, n));
        EXPECT_FLOAT_EQ(PartOf(hair, n).DirtBlendKey(), 100.0f);
        EXPECT_FLOAT_EQ(PartOf(hair, n).MessBlendKey(), 0.0f);
        // The blend belongs to the last part alone; the parts below it are full whatever the
        // record holds.
        EXPECT_FLOAT_EQ(LengthKey(hair, n), n == 3 ? 40.0f : 0.0f);
        EXPECT_FLOAT_EQ(PartOf(hair, n).TipBlendKey(), 0.0f) << "a partly grown braid shows no tip";
    }
    for (int n = 4; n <= 14; ++n) {
        EXPECT_FALSE(Shown(hair, n)) << n;
        EXPECT_FLOAT_EQ(PartOf(hair, n).DirtBlendKey(), 0.0f) << n;
    }
    // With blend 0 part 3 is complete, and so it carries the tip. Part 2 is just as full but is
    // not the last one.
    hair->SetCurrentHairData(Data(3, 0, HairType::Braid));
    EXPECT_FLOAT_EQ(PartOf(hair, 3).TipBlendKey(), 100.0f);
    EXPECT_FLOAT_EQ(PartOf(hair, 2).TipBlendKey(), 0.0f);
}

TEST_F(HalvixHairLine, CarrierGrowthGrowsPartAfterPartAndReportsTheLength) {
    auto* owner = Engine::GameObject::Create("Owner")->AddComponent<RecordingOwner>();
    auto* hair = MakeLineHair();
    hair->SetPlayerHairController(owner);
    hair->SetCurrentHairData(Data(3, 0));
    hair->ActivateAutoGrow();
    runtime_.Step(0.5f);  // part 3 is full: part 4 starts drawn in
    EXPECT_EQ(hair->GetHairData().PartIndex(), 4);
    EXPECT_FLOAT_EQ(hair->GetHairData().BlendValue(), 100.0f);
    EXPECT_FLOAT_EQ(LengthKey(hair, 4), 100.0f);
    EXPECT_TRUE(Shown(hair, 4));
    EXPECT_TRUE(owner->reports.empty());
    // Growth on a carrier runs at 20 units per second, so half a second takes the key from 100 to
    // 90. The amount reported is the grown part of the key divided by 10, here 1.0. It counts from
    // the start of the part and not per frame, which is why it ends at 10.0.
    runtime_.Step(0.5f);  // 10 units grown
    ASSERT_EQ(owner->reports.size(), 1u);
    EXPECT_EQ(owner->reports[0].partIndex, 4);
    EXPECT_FLOAT_EQ(owner->reports[0].blendValue, 90.0f);
    EXPECT_FLOAT_EQ(owner->reports[0].amount, 1.0f);
    EXPECT_FLOAT_EQ(hair->GetHairData().BlendValue(), 90.0f);
    for (int i = 0; i < 9; ++i) runtime_.Step(0.5f);  // the whole part takes 5 s
    EXPECT_FLOAT_EQ(LengthKey(hair, 4), 0.0f);
    EXPECT_FLOAT_EQ(owner->reports.back().amount, 10.0f);
    // Finishing a part and starting the next take separate frames: the key reached 0 in the last
    // one, and this one moves the index to 5.
    runtime_.Step(0.5f);
    EXPECT_EQ(hair->GetHairData().PartIndex(), 5);
}

TEST_F(HalvixHairLine, CarrierGrowthStopsOnceTheLastPartIsFull) {
    auto* hair = MakeLineHair();
    // Ten units are left, which is a single half-second frame. The other nine frames find the last
    // part full and must leave step, key and visibility as they are.
    hair->SetCurrentHairData(Data(14, 10));
    hair->ActivateAutoGrow();
    for (int i = 0; i < 10; ++i) runtime_.Step(0.5f);
    EXPECT_EQ(hair->GetHairData().PartIndex(), 14);
    EXPECT_FLOAT_EQ(hair->GetHairData().BlendValue(), 0.0f);
    EXPECT_FLOAT_EQ(LengthKey(hair, 14), 0.0f);
    EXPECT_TRUE(Shown(hair, 14));
}

// A full last part at step 14 whose record still holds a blend must not be drawn in again.
TEST_F(HalvixHairLine, CarrierGrowthAtTheLastStepNeverRedrawsIt) {
    auto* hair = MakeLineHair();
    hair->SetCurrentHairData(Data(14, 0));
    // The write goes directly into the controller's record, so the mesh key stays at 0 while the
    // record says 100.
    hair->GetHairData().SetBlendValue(100.0f);  // record and mesh disagree
    hair->ActivateAutoGrow();
    runtime_.RunFrames(3);
    EXPECT_EQ(hair->GetHairData().PartIndex(), 14);
    EXPECT_FLOAT_EQ(LengthKey(hair, 14), 0.0f);
    // The mesh wins: growth sets the record to 0 to match the full part and does not draw the part
    // in to match the record.
    EXPECT_FLOAT_EQ(hair->GetHairData().BlendValue(), 0.0f);
}

TEST_F(HalvixHairLine, CutOnACarrierKeepsGrowingThePartBelow) {
    auto* hair = MakeLineHair();
    hair->SetCurrentHairData(Data(5, 30));
    hair->ActivateAutoGrow();
    hair->ShortenHair();
    // The cut pauses growth, so the queue has to empty before part 4 can grow. A key of exactly 30
    // afterwards shows that the frame that empties the queue does not also grow the part.
    DrainQueue(runtime_, hair);
    EXPECT_FLOAT_EQ(LengthKey(hair, 4), 30.0f);
    // Growth picks up from the handed-over blend: half a second takes 10 units off, 30 to 20, on
    // part 4 and not on the part that was cut.
    runtime_.Step(0.5f);
    EXPECT_EQ(hair->GetHairData().PartIndex(), 4);
    EXPECT_FLOAT_EQ(LengthKey(hair, 4), 20.0f);
    EXPECT_FLOAT_EQ(hair->GetHairData().BlendValue(), 20.0f);
}

TEST_F(HalvixHairLine, DirtyHairGrowingOnACarrierDirtiesThePartThatFinished) {
    auto* hair = MakeLineHair();
    // Five units at 20 per second take exactly the first quarter of a second.
    hair->SetCurrentHairData(Data(3, 5, HairType::Porch, true, true));
    hair->ActivateAutoGrow();
    runtime_.Step(0.25f);  // part 3 reaches full
    runtime_.Step(0.25f);  // it finishes: dirt and mess go on it, part 4 starts
    EXPECT_EQ(hair->GetHairData().PartIndex(), 4);
    // 0.4 s outlasts the 0.3 s dirt and mess tweens on part 3, while part 4 grows by about 8 of
    // its 100 units and so is far from finished.
    runtime_.RunFor(0.4f);
    EXPECT_FLOAT_EQ(PartOf(hair, 3).DirtBlendKey(), 100.0f);
    EXPECT_FLOAT_EQ(PartOf(hair, 3).MessBlendKey(), 100.0f);
    EXPECT_FLOAT_EQ(PartOf(hair, 4).DirtBlendKey(), 0.0f) << "the growing part stays clean until it finishes";
}

// The four whole-hair effects: the record flag at once, the per-part key tweened over 0.3 s on parts 0..step.
TEST_F(HalvixHairLine, DirtMessSoapAndCombTweenEveryGrownPart) {
    // The member pointer lets one loop run all four effects. Keys are listed for dirt and mess
    // both, so an effect that touches the wrong one fails too.
    struct Case {
        const char* name;
        bool startDirty, startMessy;
        void (BaseHairController::*manage)();
        bool dirtyAfter, messyAfter;
        float dirtKey, messKey;  // on parts 0..4 once the tweens are over
    };
    // Soap and comb start with both flags set, to show that soap removes the dirt and keeps the
    // mess, and comb the other way round.
    const std::vector<Case> cases = {
        {"dirt", false, false, &BaseHairController::ManageDirt, true, false, 100, 0},
        {"mess", false, false, &BaseHairController::ManageMess, false, true, 0, 100},
        {"soap", true, true, &BaseHairController::ManageSoap, false, true, 0, 100},
        {"comb", true, true, &BaseHairController::ManageComb, true, false, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* hair = MakeLineHair(15, c.name);
        hair->SetCurrentHairData(Data(4, 0, HairType::Porch, c.startDirty, c.startMessy));
        (hair->*c.manage)();
        EXPECT_EQ(hair->GetHairData().IsDirty(), c.dirtyAfter);
        EXPECT_EQ(hair->GetHairData().IsMessy(), c.messyAfter);
        runtime_.Step(0.15f);
        // Halfway is the mean of start and end key. Soap gives (100 + 0) / 2 = 50, while comb
        // leaves the dirt alone and gives (100 + 100) / 2 = 100.
        const float startDirt = c.startDirty ? 100.0f : 0.0f;
        EXPECT_NEAR(PartOf(hair, 2).DirtBlendKey(), (startDirt + c.dirtKey) / 2, 1.0f) << "halfway";
        runtime_.Step(0.15f);
        runtime_.Step();
        for (int n = 0; n <= 4; ++n) {
            EXPECT_FLOAT_EQ(PartOf(hair, n).DirtBlendKey(), c.dirtKey) << n;
            EXPECT_FLOAT_EQ(PartOf(hair, n).MessBlendKey(), c.messKey) << n;
            EXPECT_FLOAT_EQ(PartOf(hair, n).Renderer()->GetBlendShapeWeight(LineHairPartData::kDirtShape), c.dirtKey);
        }
        EXPECT_FLOAT_EQ(PartOf(hair, 5).DirtBlendKey(), 0.0f) << "hidden parts untouched";
    }
}

TEST_F(HalvixHairLine, DirtAndMessFollowThePartsTheQueueMoves) {
    auto* hair = MakeLineHair();
    hair->SetCurrentHairData(Data(3, 0, HairType::Porch, true, false));
    hair->LenghtenHair();  // part 4 grows: it takes on the dirt
    runtime_.RunFor(0.5f);
    EXPECT_FLOAT_EQ(PartOf(hair, 4).DirtBlendKey(), 100.0f);
    hair->ShortenHair();  // part 4 drawn in: it loses it
    runtime_.RunFor(0.5f);
    // The cut clears the dirt key of the part it draws in and of no other, so part 3 stays dirty
    // and part 4 would come back without old dirt.
    EXPECT_FLOAT_EQ(PartOf(hair, 4).DirtBlendKey(), 0.0f);
    EXPECT_FLOAT_EQ(PartOf(hair, 3).DirtBlendKey(), 100.0f);
}

TEST_F(HalvixHairLine, BraidTipMovesToTheLastPart) {
    auto* hair = MakeLineHair<BraidHairController>();
    hair->SetCurrentHairData(Data(3, 0, HairType::Braid));
    // The tip has to leave part 3 as it appears on part 4, since a braid shows one tip, at its
    // end. The cut below moves it back.
    hair->LenghtenHair();
    runtime_.RunFor(0.4f);
    EXPECT_FLOAT_EQ(PartOf(hair, 4).TipBlendKey(), 100.0f);
    EXPECT_FLOAT_EQ(PartOf(hair, 3).TipBlendKey(), 0.0f);
    hair->ShortenHair();
    runtime_.RunFor(0.4f);
    EXPECT_FLOAT_EQ(PartOf(hair, 3).TipBlendKey(), 100.0f);
    EXPECT_FLOAT_EQ(PartOf(hair, 4).TipBlendKey(), 0.0f);

    hair->ActivateAutoGrow();  // growing on a carrier shows no tip
    runtime_.RunFor(0.35f);
    EXPECT_FLOAT_EQ(PartOf(hair, 3).TipBlendKey(), 0.0f);
    hair->DeactivateAutoGrow();

    hair->SetCurrentHairData(Data(6, 60, HairType::Braid));
    // No frame runs between this call and the checks. Finishing the level completes the partly
    // grown part, 60 to 0, and puts the tip on it at once.
    hair->OnLevelFinished();
    EXPECT_FLOAT_EQ(LengthKey(hair, 6), 0.0f);
    EXPECT_FLOAT_EQ(PartOf(hair, 6).TipBlendKey(), 100.0f);
}

TEST_F(HalvixHairLine, ColourTweensEveryPartAndMaterialCopiesSeparateHairs) {
    auto* a = MakeLineHair(3, "A");
    auto* b = MakeLineHair(3, "B");
    Effects::Material* shared = Effects::Material::Create("Hair");
    for (auto* hair : {a, b})
        for (auto& part : hair->HairPartDataList()) part.Renderer()->SetSharedMaterial(shared);
    // One copy serves all parts of the hair, as parts 0 and 2 show, so a single material change
    // colours the whole hair. Hair B goes on using the shared material.
    a->CreateMaterialInstance();
    Effects::Material* own = a->HairPartDataList()[0].Renderer()->sharedMaterial();
    ASSERT_NE(own, shared);
    EXPECT_EQ(a->HairPartDataList()[2].Renderer()->sharedMaterial(), own);
    a->ChangeColor(ColorData(Engine::Color(1, 0, 0, 1), ColorType::Red));
    EXPECT_EQ(a->GetHairData().ColorType(), ColorType::Red);
    runtime_.RunFor(0.5f);
    EXPECT_EQ(own->color(), Engine::Color(1, 0, 0, 1));
    EXPECT_EQ(shared->color(), Engine::Color::white) << "the other hair keeps its colour";
}

TEST_F(HalvixHairLine, ShowerParticlesOfTheGrownPartsPlay) {
    auto* hair = MakeLineHair(6);
    std::vector<Effects::ParticleSystem*> particles;
    for (auto& part : hair->HairPartDataList()) {
        auto* ps = part.HairPart()->AddComponent<Effects::ParticleSystem>();
        ps->Stop();  // systems play on wake
        part.SetShowerParticle(ps);
        particles.push_back(ps);
    }
    hair->SetCurrentHairData(Data(3, 0));
    hair->PlaySoapParticle();
    // With step 3 the systems on parts 0, 1 and 2 play. The one on part 3 itself and those on the
    // hidden parts 4 and 5 stay stopped, so the step is an exclusive bound here.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(particles[static_cast<std::size_t>(i)]->isPlaying(), i < 3) << i;
}

// A part the hair lacks must not leave an operation in the queue for ever (growth would never resume).
TEST_F(HalvixHairLine, MissingPartDoesNotStallTheQueue) {
    // Five parts are numbers 0 to 4. The index still moves to 5, because it is limited by the
    // fifteen steps and not by the parts this hair has.
    auto* hair = MakeLineHair(5);
    hair->SetCurrentHairData(Data(4, 0));
    hair->LenghtenHair();
    EXPECT_EQ(hair->GetHairData().PartIndex(), 5);
    // One frame is enough to drop an operation that has no part to work on, and growth is released
    // with it.
    runtime_.Step();
    EXPECT_TRUE(hair->GetHairBlender()->HairOperationDataList().empty());
    EXPECT_TRUE(hair->IsAutoGrowActive());
}
