// Authoring: every effects component is known to the registry by name with its fields; scenes and data
// assets author them; Instantiate copies them; bad authored values are refused like the setters refuse them.

#include <gtest/gtest.h>

#include <filesystem>

#include "effects_fixture.h"
#include "engine/content.h"
#include "engine/resources.h"

namespace {

// Loads assets from the data folder next to this source file and puts the resource root back after
// each test, as the root is set through a static call and would otherwise carry over to later
// tests.
class AuthoringTest : public fx::EffectsTest {
protected:
    // The path comes from __FILE__, so it is fixed at compile time and the source tree must still
    // be there when the tests run.
    AuthoringTest() { Engine::Resources::SetRoot((std::filesystem::path(__FILE__).parent_path() / "data").string()); }
    // Runs before the base class members are destroyed, so the runtime is still alive while the
    // root is changed.
    ~AuthoringTest() override { Engine::Resources::SetRoot(""); }

    template <class T>
    static T* On(const char* objectName) {
        // Accepts a plain name or a path such as "Brush/Head". A missing object and a missing
        // component both give null, so callers check the pointer before using it.
        Engine::GameObject* go = Engine::Find(objectName);
        return go ? go->GetComponent<T>() : nullptr;
    }
};

TEST_F(AuthoringTest, EveryComponentIsMadeByNameWithItsFields) {
    struct Case {
        const char* name;
        std::vector<std::string> fields;
    };
    // The lists are compared in order as well as by content, so adding, renaming or moving a
    // registered field means changing its row here. The renderers derived from the common base
    // list its four fields first.
    const std::vector<Case> cases = {
        {"Effects.Animator", {"parameters", "layers", "speed"}},
        {"Effects.ParticleSystem", {"main", "collision"}},
        {"Effects.MeshRenderer", {"sharedMaterials", "boundsCenter", "boundsSize", "sortingOrder"}},
        {"Effects.SkinnedMeshRenderer", {"sharedMaterials", "boundsCenter", "boundsSize", "sortingOrder", "blendShapeWeights"}},
        {"Effects.TrailRenderer", {"sharedMaterials", "boundsCenter", "boundsSize", "sortingOrder", "emitting", "time"}},
        {"Effects.LineRenderer",
         {"sharedMaterials", "boundsCenter", "boundsSize", "sortingOrder", "positions", "startColor", "endColor",
          "startWidth", "endWidth", "useWorldSpace"}},
        {"Effects.TextMesh3D", {"text", "color", "fontSize", "fontSharedMaterial"}},
        {"Effects.UIGradient", {"gradient", "direction"}},
        {"Effects.AudioSource", {"clip", "outputAudioMixerGroup", "volume", "pitch", "loop", "mute", "playOnAwake"}},
        {"Effects.HairBoneChain", {"root", "blendWeight", "damping", "elasticity", "stiffness", "inert", "radius", "colliders"}},
        {"Effects.HairBoneCollider", {"center", "bound", "radius", "height", "direction"}},
        {"Effects.HairBonePlaneCollider", {"center", "bound", "direction"}},
        {"Effects.PaintSphere", {"color", "radius", "strength"}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        const Engine::TypeInfo* type = Engine::Registry::Find(tc.name);
        // Ends the whole test, not just this row, because the lines below dereference the type.
        ASSERT_NE(type, nullptr);
        std::vector<std::string> names;
        for (const Engine::FieldInfo* f : type->fields()) names.push_back(f->name());
        EXPECT_EQ(names, tc.fields);
        // Each type is added to a fresh object through the registry alone, the way a scene file
        // has to do it without knowing the C++ type.
        EXPECT_NE(type->AddTo(*Engine::GameObject::Create("Authored")), nullptr);
    }
    // The renderer base is not added on its own.
    EXPECT_FALSE(Engine::Registry::Find("Effects.Renderer")->canCreate());
}

TEST_F(AuthoringTest, SceneFileAuthorsTheComponentsAndSharesItsMaterial) {
    // The path is relative to the resource root set by the fixture.
    const Engine::LoadResult result = Engine::Content::LoadSceneFile("scenes/Effects.json");
    ASSERT_TRUE(result.loaded);
    // Prints the captured log on failure, since the error count alone doesn't say which entry was
    // wrong.
    EXPECT_EQ(result.errors, 0) << ::testing::PrintToString(log.messages());

    auto* left = On<Effects::MeshRenderer>("Left");
    auto* right = On<Effects::SkinnedMeshRenderer>("Right");
    ASSERT_TRUE(left && right);
    Effects::Material* hair = left->sharedMaterial();
    ASSERT_NE(hair, nullptr);
    EXPECT_EQ(right->sharedMaterial(), hair);  // one asset, shared by reference
    EXPECT_EQ(hair->name(), "Hair");
    EXPECT_EQ(hair->color(), Engine::Color::red);
    // A property set by name is kept apart from the main colour, which is red on the same
    // material.
    EXPECT_EQ(hair->GetColor("_AlbedoColor"), Engine::Color::blue);
    EXPECT_FLOAT_EQ(hair->GetFloat("_Glossiness"), 0.5f);
    EXPECT_EQ(left->localBounds().size(), Engine::Vector3(2, 2, 2));
    // Reading index 2 back as 100 shows that the authored weights also set how many blend shapes
    // there are, as no count is set here.
    EXPECT_FLOAT_EQ(right->GetBlendShapeWeight(2), 100.0f);

    auto* burst = On<Effects::ParticleSystem>("Burst");
    ASSERT_NE(burst, nullptr);
    EXPECT_FLOAT_EQ(burst->main().duration, 0.5f);
    EXPECT_FALSE(burst->main().loop);
    EXPECT_EQ(burst->startColor(), Engine::Color::green);
    EXPECT_TRUE(burst->collision().enabled);
    EXPECT_TRUE(burst->isPlaying());  // played on awake, after its fields were set

    auto* speaker = On<Effects::AudioSource>("Speaker");
    ASSERT_NE(speaker, nullptr);
    ASSERT_NE(speaker->clip(), nullptr);
    EXPECT_FLOAT_EQ(speaker->clip()->length(), 0.75f);
    EXPECT_FLOAT_EQ(speaker->volume(), 1.0f);  // clamped like the setter
    // Nothing in the test calls Play, so the source must have started by itself with its clip
    // already in place.
    EXPECT_TRUE(speaker->isPlaying());

    auto* girl = On<Effects::Animator>("Girl");
    ASSERT_NE(girl, nullptr);
    EXPECT_TRUE(girl->GetBool("Run"));
    EXPECT_EQ(girl->layerCount(), 2);
    // The scene gives this animator a parameter list, so a name outside it is refused and not
    // created on first use.
    girl->SetTrigger("Unknown");
    EXPECT_FALSE(girl->calls().back().accepted);

    auto* chain = On<Effects::HairBoneChain>("Brush");
    ASSERT_NE(chain, nullptr);
    EXPECT_FLOAT_EQ(chain->blendWeight(), 0.5f);
    ASSERT_EQ(chain->colliderCount(), 1);
    // The collider is a child of the chain's object, and the reference in the file must resolve to
    // that very component.
    EXPECT_EQ(chain->colliders()[0].get(), On<Effects::HairBoneCollider>("Brush/Head"));
    EXPECT_EQ(On<Effects::PaintSphere>("Brush")->color(), Engine::Color::blue);

    auto* strip = On<Effects::UIGradient>("Strip");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->direction(), Effects::GradientDirection::Vertical);
    // Halfway along the strip the colour is a mid grey, so the gradient blends between its ends
    // and does not step.
    EXPECT_EQ(strip->Evaluate(0.5f), Engine::Color(0.5f, 0.5f, 0.5f));
}

TEST_F(AuthoringTest, InstantiateCopiesFieldsAndKeepsSharedMaterials) {
    Effects::Material* m = Effects::Material::Create("Coat");
    Engine::GameObject* original = Engine::GameObject::Create("Runner");
    auto* r = original->AddComponent<Effects::SkinnedMeshRenderer>();
    r->SetSharedMaterial(m);
    // The count comes first because it makes index 1 a valid blend shape for the weight below.
    r->SetBlendShapeCount(2);
    r->SetBlendShapeWeight(1, 40.0f);
    auto* chain = original->AddComponent<Effects::HairBoneChain>();
    // Placed under the original's transform, so that Instantiate copies the collider together with
    // the chain that refers to it.
    auto* collider = Engine::GameObject::Create("Head", original->transform())->AddComponent<Effects::HairBoneCollider>();
    chain->AddCollider(collider);
    // The same collider is added twice: the list keeps duplicates, and both entries must survive
    // the copy.
    chain->AddCollider(collider);

    Engine::GameObject* copy = Engine::Instantiate(original);
    auto* rc = copy->GetComponent<Effects::SkinnedMeshRenderer>();
    // The material is an asset outside the copied tree, so the copy points to the same object and
    // not to a clone.
    EXPECT_EQ(rc->sharedMaterial(), m);
    EXPECT_FLOAT_EQ(rc->GetBlendShapeWeight(1), 40.0f);
    auto* cc = copy->GetComponent<Effects::HairBoneChain>();
    auto* copiedCollider = copy->GetComponentInChildren<Effects::HairBoneCollider>();
    ASSERT_EQ(cc->colliderCount(), 2);
    EXPECT_EQ(cc->colliders()[0].get(), copiedCollider);  // references into the copied tree follow it
    EXPECT_EQ(cc->colliders()[1].get(), copiedCollider);
}

TEST_F(AuthoringTest, BadAuthoredValuesAreRefusedWithALogLine) {
    Engine::GameObject* go = Engine::GameObject::Create("Bad");
    auto* source = go->AddComponent<Effects::AudioSource>();
    const Engine::TypeInfo& type = *Engine::Registry::Find("Effects.AudioSource");
    std::string error;
    // "loud" can't be read as a number, so Set itself fails and fills in the error text, without
    // reaching the range rules of the setter.
    EXPECT_FALSE(type.FindField("volume")->Set(*source, "loud", &error));
    EXPECT_FALSE(error.empty());
    // The result only says that the text could be read. A caller can't take true to mean that the
    // value changed, as the pitch below still has its default of 1.
    EXPECT_TRUE(type.FindField("pitch")->Set(*source, "NaN"));  // a number, refused by the setter
    EXPECT_FLOAT_EQ(source->pitch(), 1.0f);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "pitch NaN is refused"));
}

}  // namespace
