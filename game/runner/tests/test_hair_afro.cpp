/*
 * Exercises hair whose length is the uniform scale of a single object, with step n standing for
 * the authored scale plus 0.05 times n. A test loads a record, which sets the scale at once, and
 * then changes the length in one of two ways: LenghtenHair and ShortenHair queue a scale
 * operation, while ActivateAutoGrow lets the hair grow a little per frame. Both ways write the
 * same record and the same transform, so growth has to stand still while an operation is queued.
 * Queued scaling, growth and the dirt, mess and colour fades advance as the test steps the
 * runtime, whereas record flags and the step index change inside the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hair_test_support.h"

using namespace HalvixGames;
using namespace HairTest;

namespace {

// GoogleTest constructs the fixture anew for each test, so every test starts with a runtime of its
// own. Cases looped inside one test do share it, which is why those loops quieten each afro before
// making the next.
class HalvixHairAfro : public ::testing::Test {
protected:
    Engine::Runtime runtime_;
};

Engine::Vector3 U(float s) { return Engine::Vector3(s, s, s); }
// Reading x alone is enough for a uniform scale. Tests that must see all three axes compare the
// whole vector with U instead.
float ScaleOf(AfroHairController* afro) { return afro->transform()->localScale().x; }

}  // namespace

TEST_F(HalvixHairAfro, StepTableFromTheAuthoredScaleComputedOnce) {
    auto* afro = MakeAfro(1.0f);
    for (int n = 0; n <= 14; ++n) {
        ASSERT_NE(afro->Step(n), nullptr);
        EXPECT_NEAR(afro->Step(n)->ScaleAmount(), 1.0f + 0.05f * static_cast<float>(n), 1e-6f) << n;
        EXPECT_EQ(afro->Step(n)->HairPart(), afro->gameObject()) << "every step scales the afro itself";
    }
    // Step 7 gives 1 + 0.05 * 7 = 1.35 and moves the transform off its authored 1.0, which is what
    // makes the second Initialize below a real check.
    afro->SetCurrentHairData(Data(7, 0, HairType::Afro));
    EXPECT_EQ(afro->transform()->localScale(), U(1.35f));
    // The runner's hair set-up initialises once more, after data has changed the scale: same table.
    afro->Initialize();
    // A table rebuilt from the current scale would start at 1.35 and end at 2.05. Getting 1.0 and
    // 1.7 shows that the authored scale is kept from the first set-up.
    EXPECT_NEAR(afro->Step(0)->ScaleAmount(), 1.0f, 1e-6f);
    EXPECT_NEAR(afro->Step(14)->ScaleAmount(), 1.7f, 1e-6f);
}

TEST_F(HalvixHairAfro, ShortenAndLengthenThroughTheScaleQueue) {
    // The expected step and blend are compared straight after the call, since the record changes
    // at once. The expected scale is compared after the queue has run.
    struct Case {
        const char* name;
        int step;
        float blend;
        bool carrier;
        bool lengthen;
        int expectedStep;
        float expectedBlend;
        float expectedScale;  // once the queue has emptied
    };
    // On a carrier the target is the scale of the step below the new one plus the kept blend.
    // Cutting step 5 at blend 0.02 goes to step 4, so 1.15 + 0.02 = 1.17, and growing it goes to
    // step 6, so 1.25 + 0.02 = 1.27. Step 0 has no step below it, so a cut from step 1 drops the
    // blend and ends at 1.00.
    const std::vector<Case> cases = {
        {"at rest grows one step", 5, 0, false, true, 6, 0, 1.30f},
        {"at rest is cut one step", 5, 0, false, false, 4, 0, 1.20f},
        {"step 0 cannot be cut", 0, 0, false, false, 0, 0, 1.00f},
        {"on a carrier step 1 is cut to a bare step 0", 1, 0.02f, true, false, 0, 0, 1.00f},
        {"on a carrier the cut keeps the progress", 5, 0.02f, true, false, 4, 0.02f, 1.17f},
        {"on a carrier the growth keeps the progress", 5, 0.02f, true, true, 6, 0.02f, 1.27f},
        {"the largest step only drops its blend", 14, 0.05f, false, true, 14, 0, 1.70f},
        {"growth to the largest step", 13, 0, false, true, 14, 0, 1.70f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* afro = MakeAfro(1.0f, 15, c.name);
        afro->SetCurrentHairData(Data(c.step, 0, HairType::Afro));
        // Carrier cases need a step of at least 1, because the starting scale is taken from the
        // step below: step 5 at blend 0.02 starts at 1.20 + 0.02 = 1.22.
        if (c.carrier) {
            // Mid-growth: the scale of the step below plus the blend.
            afro->transform()->SetLocalScale(U(afro->Step(c.step - 1)->ScaleAmount() + c.blend));
            afro->SetIsCarrierActive(true);
        }
        // GetHairData gives access to the controller's own record, so this changes the blend
        // without moving the scale. The case at step 14 therefore starts at its full 1.70 with
        // 0.05 still in the record.
        afro->GetHairData().SetBlendValue(c.blend);
        if (c.lengthen)
            afro->LenghtenHair();
        else
            afro->ShortenHair();
        EXPECT_EQ(afro->GetHairData().PartIndex(), c.expectedStep);
        EXPECT_FLOAT_EQ(afro->GetHairData().BlendValue(), c.expectedBlend);
        DrainQueue(runtime_, afro);
        EXPECT_NEAR(ScaleOf(afro), c.expectedScale, 1e-5f);
        EXPECT_TRUE(afro->IsAutoGrowActive());
        // The afro stays in the shared runtime after its case, and with the carrier flag on it
        // would go on growing during the following ones.
        afro->DeactivateAutoGrow();
    }
}

TEST_F(HalvixHairAfro, CarrierGrowthFromRestMovesToTheNextStepAndScalesUp) {
    auto* owner = Engine::GameObject::Create("Owner")->AddComponent<RecordingOwner>();
    auto* afro = MakeAfro(1.0f);
    afro->SetPlayerHairController(owner);
    afro->SetCurrentHairData(Data(3, 0, HairType::Afro));
    afro->ActivateAutoGrow();
    // The first frame finds the scale already at step 3, so it merely moves the target to step 4.
    // Nothing grows, and hence nothing is reported to the owner.
    runtime_.Step(1.0f);
    EXPECT_EQ(afro->GetHairData().PartIndex(), 4) << "at the step's scale: the next step is the target";
    EXPECT_TRUE(owner->reports.empty());
    runtime_.Step(1.0f);
    // Growth covers 1/80 per second along the diagonal of the scale vector, which is 1/80/√3 or
    // about 0.0072 on each axis. The reported amount is that times 200, so a whole step of 0.05
    // counts as 10, the same as a whole part of line hair.
    const float grown = 1.0f / 80.0f / std::sqrt(3.0f);
    EXPECT_NEAR(ScaleOf(afro), 1.15f + grown, 1e-5f);
    EXPECT_NEAR(afro->GetHairData().BlendValue(), grown, 1e-5f);
    ASSERT_EQ(owner->reports.size(), 1u);
    EXPECT_EQ(owner->reports[0].partIndex, 4);
    EXPECT_NEAR(owner->reports[0].amount, grown * 200.0f, 1e-3f);
    // Together with the second before it this makes 7 s, slightly more than a step needs. The
    // scale must stop at 1.20 and not overshoot; the next frame then picks step 5.
    runtime_.RunFor(6.0f, 0.5f);  // about 6.9 s a step
    EXPECT_NEAR(ScaleOf(afro), 1.20f, 1e-5f);
    EXPECT_NEAR(afro->GetHairData().BlendValue(), 0.05f, 1e-5f);
    runtime_.Step(0.5f);
    EXPECT_EQ(afro->GetHairData().PartIndex(), 5);
}

TEST_F(HalvixHairAfro, CarrierGrowthStopsAtTheLargestStep) {
    auto* afro = MakeAfro(1.0f);
    afro->SetCurrentHairData(Data(14, 0, HairType::Afro));
    // From 1.68 the afro lacks 0.02, about 2.8 s of growth, so 3 s reach the end. The blend is
    // measured from step 13 at 1.65, which gives 0.05 and not the 0.02 that was grown here.
    afro->transform()->SetLocalScale(U(1.68f));
    afro->ActivateAutoGrow();
    runtime_.RunFor(3.0f, 0.5f);
    EXPECT_EQ(afro->GetHairData().PartIndex(), 14);
    EXPECT_NEAR(afro->GetHairData().BlendValue(), 0.05f, 1e-6f);
    EXPECT_NEAR(ScaleOf(afro), 1.70f, 1e-6f);
    // With no larger step to go to, the call clears the blend and queues no operation.
    afro->LenghtenHair();
    EXPECT_FLOAT_EQ(afro->GetHairData().BlendValue(), 0.0f);
    EXPECT_TRUE(afro->GetSphereHairBlender()->SphereHairOperationDataList().empty());
}

// Every step scales the one afro object: step changes that come together must not pull it back and forth.
TEST_F(HalvixHairAfro, StepChangesThatComeTogetherSettleOnTheLastOne) {
    struct Case {
        const char* name;
        std::vector<bool> lengthen;  // in one frame
        int expectedStep;
    };
    // The index moves with every call, even within a frame: up, up, down, up from 3 runs 4, 5, 4,
    // 5. Five cuts run 2, 1, 0 and then stay at 0.
    const std::vector<Case> cases = {
        {"four lengthenings", {true, true, true, true}, 7},
        {"three lengthenings", {true, true, true}, 6},
        {"up, up, down, up", {true, true, false, true}, 5},
        {"five cuts", {false, false, false, false, false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* afro = MakeAfro(1.0f, 15, c.name);
        afro->SetCurrentHairData(Data(3, 0, HairType::Afro));
        for (bool up : c.lengthen) up ? afro->LenghtenHair() : afro->ShortenHair();
        EXPECT_EQ(afro->GetHairData().PartIndex(), c.expectedStep);
        // All steps target the same transform, so a newer operation has to replace the waiting
        // one. Two left in the queue would pull the scale towards different sizes.
        EXPECT_EQ(afro->GetSphereHairBlender()->SphereHairOperationDataList().size(), 1u) << "the last change wins";
        runtime_.RunFrames(60);  // far more than the 0.017 s a step takes in the queue
        EXPECT_TRUE(afro->GetSphereHairBlender()->SphereHairOperationDataList().empty());
        EXPECT_TRUE(afro->IsAutoGrowActive()) << "growth resumes";
        // The comparison is exact, so the queue must finish by landing on the step's own scale and
        // not merely close to it.
        EXPECT_EQ(afro->transform()->localScale(), U(afro->Step(c.expectedStep)->ScaleAmount()));
        afro->gameObject()->SetActive(false);
    }
    // Spread over a few frames, as pick-ups close together give them.
    auto* afro = MakeAfro(1.0f, 15, "spread");
    afro->SetCurrentHairData(Data(3, 0, HairType::Afro));
    // A frame runs after each call, so the later calls do not all land on an untouched queue as
    // above. Four steps up from 3 must still settle on step 7, at 1.35.
    for (int i = 0; i < 4; ++i) {
        afro->LenghtenHair();
        runtime_.Step();
    }
    runtime_.RunFrames(60);
    EXPECT_TRUE(afro->IsAutoGrowActive());
    EXPECT_EQ(afro->transform()->localScale(), U(afro->Step(7)->ScaleAmount()));
}

TEST_F(HalvixHairAfro, GrowthPausesWhileTheQueueScales) {
    auto* afro = MakeAfro(1.0f);
    afro->SetCurrentHairData(Data(3, 0, HairType::Afro));
    afro->LenghtenHair();
    afro->ActivateAutoGrow();
    EXPECT_FALSE(afro->IsAutoGrowActive());
    // 5 ms is shorter than the 17 ms the operation takes, so the queue is still busy and growth
    // must not have moved the index past 4.
    runtime_.Step(0.005f);
    EXPECT_EQ(afro->GetHairData().PartIndex(), 4);
    DrainQueue(runtime_, afro);
    runtime_.Step();  // resumes: at the step's scale, so the target moves on
    EXPECT_EQ(afro->GetHairData().PartIndex(), 5);
}

TEST_F(HalvixHairAfro, DirtMessSoapAndCombFlagAtOnceAndFadeTheMesh) {
    auto* afro = MakeAfro(1.0f);
    afro->SetCurrentHairData(Data(2, 0, HairType::Afro, true, false));
    auto* renderer = afro->GetSphereHairPartData().Renderer();
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(SphereHairPartData::kDirtShape), 100.0f);
    afro->ManageSoap();
    EXPECT_FALSE(afro->GetHairData().IsDirty());
    // The fade takes 0.4 s, so 0.2 s brings the key from 100 to about 50. The record has been
    // clean since the call.
    runtime_.Step(0.2f);
    EXPECT_NEAR(afro->GetSphereHairPartData().DirtBlendKey(), 50.0f, 0.5f);
    runtime_.Step(0.2f);
    runtime_.Step();
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(SphereHairPartData::kDirtShape), 0.0f);

    afro->ManageMess();
    EXPECT_TRUE(afro->GetHairData().IsMessy());
    runtime_.RunFor(0.5f);
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(SphereHairPartData::kMessShape), 100.0f);
    afro->ManageComb();
    afro->ManageDirt();
    EXPECT_FALSE(afro->GetHairData().IsMessy());
    EXPECT_TRUE(afro->GetHairData().IsDirty());
    // The two fades run at the same time in opposite directions on separate shapes, mess to 0 and
    // dirt to 100, and neither may stop or overwrite the other.
    runtime_.RunFor(0.5f);
    EXPECT_FLOAT_EQ(afro->GetSphereHairPartData().MessBlendKey(), 0.0f);
    EXPECT_FLOAT_EQ(afro->GetSphereHairPartData().DirtBlendKey(), 100.0f);
}

TEST_F(HalvixHairAfro, ColourAndShower) {
    auto* afro = MakeAfro(1.0f);
    Effects::Material* shared = Effects::Material::Create("Afro");
    afro->GetSphereHairPartData().Renderer()->SetSharedMaterial(shared);
    // The renderer must get its own copy of the material before the colour is tweened, or the
    // tween would recolour everything that uses the shared one.
    afro->CreateMaterialInstance();
    Effects::Material* own = afro->GetSphereHairPartData().Renderer()->sharedMaterial();
    ASSERT_NE(own, shared);
    afro->ChangeColor(ColorData(Engine::Color(0, 0, 1, 1), ColorType::Blue));
    runtime_.Step(0.25f);
    EXPECT_NE(own->color(), Engine::Color(0, 0, 1, 1)) << "0.5 s tween";
    runtime_.RunFor(0.3f);
    EXPECT_EQ(own->color(), Engine::Color(0, 0, 1, 1));
    EXPECT_EQ(afro->GetHairData().ColorType(), ColorType::Blue);

    auto* shower = afro->gameObject()->AddComponent<Effects::ParticleSystem>();
    shower->Stop();  // systems play on wake
    afro->GetSphereHairPartData().SetShowerParticle(shower);
    // On an afro the soap call leaves this particle system alone; the shower call is the one that
    // starts it.
    afro->PlaySoapParticle();
    EXPECT_FALSE(shower->isPlaying());
    afro->PlayShowerParticle();
    EXPECT_TRUE(shower->isPlaying());
}
