// Materials and renderers: shared references versus per-renderer copies, their lifetime, named
// properties, blend shapes, bounds, gradients and the material tweens.

#include <gtest/gtest.h>

#include "effects_fixture.h"

using Effects::Material;
using Effects::MeshRenderer;
using Effects::SkinnedMeshRenderer;
using Engine::Color;

namespace {

// Checks how materials are shared between renderers and when a renderer gets its own copy.
// sharedMaterial hands out what sits in the slot, whereas material first swaps a shared one for a
// private copy, and that copy's life is then tied to the renderers showing it. The remaining tests
// cover the values renderers and gradients compute, and the tweens that drive materials, blend
// shapes and labels over 0.25 s frames.
class MaterialsTest : public fx::EffectsTest {};

TEST_F(MaterialsTest, NamedPropertiesAndCopies) {
    Material* m = Material::Create("Hair");
    EXPECT_EQ(m->color(), Color::white);
    EXPECT_FALSE(m->HasColor("_AlbedoColor"));
    // Reading a property that was never set gives clear, so HasColor is the way to tell it from a
    // stored clear.
    EXPECT_EQ(m->GetColor("_AlbedoColor"), Color::clear);
    m->SetColor("_AlbedoColor", Color::red);
    m->SetFloat("_Glossiness", 0.25f);

    Material copy(*m);
    // A plain copy keeps the name; the "(Instance)" suffix appears on the copies a renderer makes
    // for itself.
    EXPECT_EQ(copy.name(), "Hair");
    EXPECT_NE(copy.GetInstanceID(), m->GetInstanceID());
    EXPECT_EQ(copy.GetColor("_AlbedoColor"), Color::red);
    EXPECT_FLOAT_EQ(copy.GetFloat("_Glossiness"), 0.25f);
    copy.SetColor("_AlbedoColor", Color::blue);
    EXPECT_EQ(m->GetColor("_AlbedoColor"), Color::red);  // independent

    // An empty property name is refused with a warning.
    m->SetColor("", Color::green);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "without a property name"));
    EXPECT_EQ(Material::CreateCopy(nullptr), nullptr);
}

TEST_F(MaterialsTest, SharedMaterialChangesReachEveryRenderer) {
    Material* hair = Material::Create("Hair");
    MeshRenderer* a = Make<MeshRenderer>("A");
    MeshRenderer* b = Make<MeshRenderer>("B");
    a->SetSharedMaterial(hair);
    b->SetSharedMaterials({hair, nullptr});
    hair->SetColor(Color::yellow);
    EXPECT_EQ(a->sharedMaterial()->color(), Color::yellow);
    // The single-material getter reads the first slot, while the empty second slot still counts in
    // materialCount.
    EXPECT_EQ(b->sharedMaterial(), hair);
    EXPECT_EQ(b->materialCount(), 2);
    EXPECT_EQ(b->sharedMaterials()[1], nullptr);
}

TEST_F(MaterialsTest, MaterialMakesOneCopyPerRendererOnFirstAccess) {
    Material* shared = Material::Create("Stair");
    MeshRenderer* a = Make<MeshRenderer>("A");
    MeshRenderer* b = Make<MeshRenderer>("B");
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);

    // Reading material() has a side effect: the copy takes the place of the shared material in the
    // slot, which is why sharedMaterial() returns it afterwards.
    Material* own = a->material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->name(), "Stair (Instance)");
    EXPECT_EQ(a->material(), own);  // the same copy from then on
    EXPECT_EQ(a->sharedMaterial(), own);
    own->SetColor(Color::red);
    EXPECT_EQ(shared->color(), Color::white);
    EXPECT_EQ(b->sharedMaterial(), shared);
    // The other renderer still showed the shared material, so this first access makes a copy of
    // its own.
    EXPECT_NE(b->material(), own);

    // materials() copies every slot not yet its own; empty slots stay empty.
    MeshRenderer* c = Make<MeshRenderer>("C");
    // The last slot holds a copy that belongs to renderer A. For C it is foreign, so it is copied
    // again just like the shared one.
    c->SetSharedMaterials({shared, nullptr, own});
    const std::vector<Material*> mats = c->materials();
    ASSERT_EQ(mats.size(), 3u);
    EXPECT_NE(mats[0], shared);
    EXPECT_EQ(mats[1], nullptr);
    EXPECT_NE(mats[2], own);
    // A second call returns the same pointers, since the filled slots now hold C's own copies.
    EXPECT_EQ(c->materials(), mats);

    // An assigned material counts as the renderer's own: no further copy.
    Material* fresh = Material::CreateCopy(shared);
    b->SetMaterial(fresh);
    EXPECT_EQ(b->material(), fresh);
    EXPECT_TRUE(b->IsOwnMaterial(fresh));
}

TEST_F(MaterialsTest, CopiesGoWithTheirRendererUnlessStillShown) {
    Material* shared = Material::Create("Wig");
    MeshRenderer* painted = Make<MeshRenderer>("Painted");
    MeshRenderer* target = Make<MeshRenderer>("Target");
    MeshRenderer* alone = Make<MeshRenderer>("Alone");
    painted->SetSharedMaterial(shared);
    alone->SetSharedMaterial(shared);
    // These references turn false once the material is destroyed, which lets the test see the end
    // of each copy.
    Engine::Ref<Material> paintedCopy = painted->material();
    Engine::Ref<Material> aloneCopy = alone->material();
    // The copy was already made by material() above, so the target receives the very object that
    // paintedCopy refers to.
    target->SetMaterials(painted->materials());  // the target shows the painted wig's copies

    Engine::Destroy(painted->gameObject());
    Engine::Destroy(alone->gameObject());
    // Destroy takes effect as the frame runs, so the copies are checked after one.
    Frames(1);
    EXPECT_TRUE(paintedCopy);  // still on the target
    EXPECT_EQ(target->sharedMaterial(), paintedCopy.get());
    // No other renderer showed this copy, so it went with its own. The shared original stays, as
    // it never belonged to a renderer.
    EXPECT_FALSE(aloneCopy);
    EXPECT_TRUE(Engine::IsAlive(shared));
}

TEST_F(MaterialsTest, DestroyedMaterialReadsAsEmptySlot) {
    Material* m = Material::Create("Gone");
    MeshRenderer* r = Make<MeshRenderer>();
    r->SetSharedMaterial(m);
    Engine::DestroyImmediate(m);
    EXPECT_EQ(r->sharedMaterial(), nullptr);
    // Nothing is left to copy, so material() returns null as well instead of making an instance.
    EXPECT_EQ(r->material(), nullptr);
}

TEST_F(MaterialsTest, BlendShapeWeightsAreGuardedButNotClamped) {
    SkinnedMeshRenderer* r = Make<SkinnedMeshRenderer>("Curtain");
    r->SetBlendShapeCount(2);
    r->SetBlendShapeWeight(0, 150.0f);  // no clamping: callers decide the range
    r->SetBlendShapeWeight(1, -3.0f);
    EXPECT_FLOAT_EQ(r->GetBlendShapeWeight(0), 150.0f);
    EXPECT_FLOAT_EQ(r->GetBlendShapeWeight(1), -3.0f);

    // With two shapes the valid indices are 0 and 1; the bad ones lie just below, just past the
    // end and far beyond.
    for (int bad : {-1, 2, 1 << 30}) {
        SCOPED_TRACE(bad);
        log.Clear();
        r->SetBlendShapeWeight(bad, 1.0f);
        EXPECT_FLOAT_EQ(r->GetBlendShapeWeight(bad), 0.0f);
        // The setter and the getter both complain; clearing the log each round keeps the count at
        // two.
        EXPECT_EQ(log.Count(Engine::LogType::Warning), 2u);
    }
    // NaN is not stored, so the earlier 150 remains.
    r->SetBlendShapeWeight(0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(r->GetBlendShapeWeight(0), 150.0f);
    EXPECT_EQ(r->blendShapeCount(), 2);
    // A negative count is taken as zero.
    r->SetBlendShapeCount(-4);
    EXPECT_EQ(r->blendShapeCount(), 0);
}

TEST_F(MaterialsTest, BoundsFollowTheTransform) {
    MeshRenderer* r = Make<MeshRenderer>();
    // A box of size 2 with its centre one unit up. Scaling doubles x to 4, the quarter turn about
    // y swaps x and z, giving 2 by 4, and the centre moves to (10, 1, 0).
    r->SetLocalBounds(Engine::Bounds({0, 1, 0}, {2, 2, 2}));
    r->transform()->SetPosition({10, 0, 0});
    r->transform()->SetLocalScale({2, 1, 1});
    r->transform()->SetRotation(Engine::Quaternion::Euler(0, 90, 0));
    const Engine::Bounds b = r->bounds();
    EXPECT_NEAR(b.center.x, 10.0f, 1e-4f);
    EXPECT_NEAR(b.center.y, 1.0f, 1e-4f);
    EXPECT_NEAR(b.size().x, 2.0f, 1e-4f);  // the scaled x axis now runs along z
    EXPECT_NEAR(b.size().z, 4.0f, 1e-4f);
    EXPECT_TRUE(r->isVisible());
    r->SetEnabled(false);
    EXPECT_FALSE(r->isVisible());
}

TEST_F(MaterialsTest, GradientEvaluation) {
    Effects::Gradient g;
    g.keys = {{Color::blue, 1.0f}, {Color::red, 0.0f}, {Color::green, 0.5f}};  // any order
    struct Case {
        float t;
        Color blend;
        Color fixed;
    };
    // Sorted, the keys are red at 0, green at 0.5 and blue at 1. Blend at 0.25 lies halfway from
    // red to green, giving (0.5, 0.5, 0). Fixed takes the first key at or after t, so 0.25 gives
    // green and 0.75 gives blue. Values beyond the ends take the end key, and NaN reads as the
    // start.
    const Case cases[] = {
        {0.0f, Color::red, Color::red},
        {0.25f, Color(0.5f, 0.5f, 0.0f), Color::green},
        {0.5f, Color::green, Color::green},
        {0.75f, Color(0.0f, 0.5f, 0.5f), Color::blue},
        {2.0f, Color::blue, Color::blue},
        {-1.0f, Color::red, Color::red},
        {std::numeric_limits<float>::quiet_NaN(), Color::red, Color::red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        g.mode = Effects::GradientMode::Blend;
        EXPECT_EQ(g.Evaluate(c.t), c.blend);
        g.mode = Effects::GradientMode::Fixed;
        EXPECT_EQ(g.Evaluate(c.t), c.fixed);
    }
    // A gradient without keys evaluates to white.
    EXPECT_EQ(Effects::Gradient{}.Evaluate(0.3f), Color::white);

    auto* ui = Make<Effects::UIGradient>("Strip");
    // Colours are spread evenly, so three of them sit at 0, 0.5 and 1, and 0.25 is halfway from
    // black to white.
    ui->SetColors({Color::black, Color::white, Color::black});
    EXPECT_EQ(ui->Evaluate(0.5f), Color::white);
    EXPECT_EQ(ui->Evaluate(0.25f), Color(0.5f, 0.5f, 0.5f));
    // An empty list is ignored and the three earlier keys stay.
    ui->SetColors({});
    EXPECT_EQ(ui->gradient().keys.size(), 3u);
}

TEST_F(MaterialsTest, MaterialTweensDieWithTheMaterial) {
    Material* m = Material::Create("Fade");
    Tweening::Tween fade = Effects::Tweens::Fade(m, 0.0f, 1.0f).SetEase(Tweening::Ease::Linear);
    Tweening::Tween albedo = Effects::Tweens::Color(m, "_AlbedoColor", Color::red, 1.0f);
    // Two frames are 0.5 s of a 1 s linear fade, so alpha is halfway from 1 to 0. The other tween
    // has by then created its property on the material.
    Frames(2);
    EXPECT_NEAR(m->color().a, 0.5f, 1e-5f);
    EXPECT_TRUE(m->HasColor("_AlbedoColor"));
    Engine::Destroy(m);
    Frames(1);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(albedo.IsActive());
    // A null target gives a handle that is inactive from the start.
    EXPECT_FALSE(Effects::Tweens::Color(nullptr, Color::red, 1.0f).IsActive());
}

TEST_F(MaterialsTest, BlendShapeAndLabelTweens) {
    SkinnedMeshRenderer* curtain = Make<SkinnedMeshRenderer>("Curtain");
    curtain->SetBlendShapeCount(1);
    Effects::Tweens::BlendShapeWeight(curtain, 0, 100.0f, 1.0f).SetEase(Tweening::Ease::Linear);
    auto* label = Make<Effects::TextMesh3D>("Label");
    Effects::Tweens::TextColor(label, Color::black, 1.0f).SetEase(Tweening::Ease::Linear);
    // A quarter of the second has passed: the weight is 25 of 100, and the label has gone a
    // quarter of the way from white to black, to 0.75.
    Frames(1);
    EXPECT_NEAR(curtain->GetBlendShapeWeight(0), 25.0f, 1e-4f);
    EXPECT_EQ(label->color(), Color(0.75f, 0.75f, 0.75f));
    // A shape that does not exist gives an empty handle; a shape list shrunk under a running tween is
    // left alone.
    EXPECT_FALSE(Effects::Tweens::BlendShapeWeight(curtain, 1, 1.0f, 1.0f).IsActive());
    curtain->SetBlendShapeCount(0);
    log.Clear();
    // Runs past the tween's end at 1 s, so both its steps and its finish must cope with the
    // missing shape without a warning.
    Frames(4);
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 0u);
}

}  // namespace
