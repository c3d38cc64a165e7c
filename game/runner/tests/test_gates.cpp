// Gates on the demo runner: a gate group re-types the hair once and closes behind the runner, colour gates
// deal the unlocked colours and recolour the hair, the side block pushes away from the centre line and
// the dirt spray dirties the hair once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/CharacterUpgradeService.h"
#include "economy/HairSkins.h"
#include "engine/random.h"
#include "foundation/CollectionExtensions.h"
#include "effects/material.h"
#include "effects/renderer.h"
#include "engine/content.h"
#include "engine/engine.h"
#include "foundation/Halvix.h"
#include "physics/collider.h"
#include "runner/BasePlayerController.h"
#include "runner/Gates.h"
#include "runner/PlayerHairController.h"
#include "runner/hair/BaseHairController.h"
#include "runner_test_support.h"
#include "spline/spline_follower.h"

using namespace HalvixGames;

namespace {

// Puts hand-built gates into the loaded demo scene and checks what a contact does to the runner's
// hair, position and the gates themselves. Managers are built inactive with their gates below
// them, then switched on so that setup sees the complete tree. Contacts are sent by direct
// TriggerEnter or SendParticleCollision calls, and runtime steps then let fades and pushes play
// out. Times in these tests are counted in frames of 1/60 s.
class HalvixGates : public ::testing::Test {
protected:
    // The scene is loaded and stepped once before the runner is looked up, so the tests meet a
    // runner that has already had a frame. Each test asserts runner_ before it uses it.
    HalvixGates() {
        Halvix::Clear();
        Engine::Content::Install();
        EXPECT_NE(Engine::SceneManager::LoadScene("RunnerDemo"), nullptr);
        runtime_.Step();
        runner_ = Engine::FindObjectOfType<PlayerController>();
        transparent_ = Engine::ScriptableObject::CreateInstance<Effects::Material>();
    }
    // Clears the shared services while runtime_ is still alive, since members are destroyed only
    // after this body.
    ~HalvixGates() override { Halvix::Clear(); }

    // Returns a new material on each call, so recolouring or fading one renderer cannot show up on
    // another through a shared asset.
    Effects::Material* Colour(const Engine::Color& c) {
        auto* m = Engine::ScriptableObject::CreateInstance<Effects::Material>();
        m->SetColor(c);
        return m;
    }

    /// A gate of the editor type `hair` with a frame renderer, a label and a skin.
    GateController* MakeGate(Engine::GameObject* group, const std::string& name, HairType hair) {
        Engine::GameObject* go = Engine::GameObject::Create(name, group->transform());
        // The gate stays inactive until its collider, label, skin and renderer are all set. Both
        // tests that use this helper also keep the manager object inactive until their gates
        // exist.
        go->SetActive(false);
        auto* collider = go->AddComponent<Physics::BoxCollider>();
        collider->SetIsTrigger(true);
        auto* gate = go->AddComponent<GateController>();
        go->AddComponent<HairTypeCollectableController>();
        auto* frame = Engine::GameObject::Create("Frame", go->transform())->AddComponent<Effects::MeshRenderer>();
        // The grey is a marker: once a gate has been set up with a record's material, its frame no
        // longer shows 0.5.
        frame->SetSharedMaterial(Colour(Engine::Color(0.5f, 0.5f, 0.5f, 1.0f)));
        Engine::GameObject* label = Engine::GameObject::Create("Label", go->transform());
        label->SetTag("Text");
        // The label has a renderer of its own, which lets the test check that the fade passes over
        // it.
        label->AddComponent<Effects::MeshRenderer>()->SetSharedMaterial(Colour(Engine::Color::white));
        auto* text = label->AddComponent<Effects::TextMesh3D>();
        Engine::GameObject* skin = Engine::GameObject::Create("Skin", go->transform());
        gate->SetEditorHairType(hair);
        gate->SetSkin(skin);
        gate->SetGateText(text);
        gate->SetSkinRenderer(frame);
        go->SetActive(true);
        return gate;
    }

    Engine::Runtime runtime_;
    PlayerController* runner_ = nullptr;
    Effects::Material* transparent_ = nullptr;
};

}  // namespace

TEST_F(HalvixGates, PassingOneGateReTypesTheHairOnceAndClosesTheWholeGroupBehindTheRunner) {
    ASSERT_NE(runner_, nullptr);
    auto* list = Engine::ScriptableObject::CreateInstance<GateDataListSO>();
    GateData braid;
    braid._gateText = "BRAID";
    braid._hairType = HairType::Braid;
    braid._skinMaterial = Colour(Engine::Color(0.8f, 0.4f, 1.0f, 1.0f));
    GateData pony;
    pony._gateText = "PONYTAIL";
    pony._hairType = HairType::Ponytail;
    // A copy of the first record with only the text changed. Two records of type Braid then
    // compete, and the text shows which one was used.
    GateData second = braid;
    second._gateText = "SECOND BRAID";
    list->GateDataList() = {braid, pony, second};

    // Far from the runner, so only the calls below touch the gates.
    Engine::GameObject* managerObject = Engine::GameObject::Create("Gates");
    managerObject->transform()->SetPosition(Engine::Vector3(0, 0, -50));
    managerObject->SetActive(false);
    auto* manager = managerObject->AddComponent<GateManager>();
    // The list is handed over before the manager wakes, because the gates are set up from it on
    // the first step.
    manager->SetGateDataListSO(list);
    Engine::GameObject* groupObject = Engine::GameObject::Create("Group", managerObject->transform());
    auto* group = groupObject->AddComponent<GateGroupController>();
    group->SetTransparentMaterial(transparent_);
    // The gates stand in the opposite order to the records: Ponytail is the first gate but the
    // second record. Matching by position would give the wrong texts, so the checks below prove a
    // match by type.
    GateController* left = MakeGate(groupObject, "Left", HairType::Ponytail);
    GateController* right = MakeGate(groupObject, "Right", HairType::Braid);
    managerObject->SetActive(true);
    runtime_.Step();  // the manager sets the gates up when it starts

    ASSERT_EQ(group->GateControllerList().size(), 2u);
    EXPECT_EQ(right->GateText()->text(), "BRAID") << "the first record of a type wins";
    EXPECT_EQ(left->GateText()->text(), "PONYTAIL");
    EXPECT_EQ(left->HairTypeCollectable()->HairType(), HairType::Ponytail);
    EXPECT_EQ(groupObject->name(), "Group") << "the setting is off: the editor's names stay";

    PlayerHairController* hair = runner_->PlayerHairController();
    ASSERT_NE(hair, nullptr);
    // If the runner already wore a ponytail, the change below would prove nothing.
    ASSERT_NE(hair->CurrentIHairOperation()->GetHairData().HairType(), HairType::Ponytail);
    // Contact with one gate must do three things at once, before any frame is stepped: re-type the
    // hair, disable both colliders and mark the group closed.
    left->TriggerEnter(runner_);
    EXPECT_EQ(hair->CurrentIHairOperation()->GetHairData().HairType(), HairType::Ponytail);
    EXPECT_FALSE(left->GetCollider()->enabled());
    EXPECT_FALSE(right->GetCollider()->enabled()) << "the neighbour is untouchable at once";
    EXPECT_TRUE(group->IsClosed());

    // The fade starts 0.05 s later and takes the copies' alpha to 0.2 over 0.4 s; labels keep their look.
    const auto* frame = right->gameObject()->transform()->Find("Frame")->gameObject()->GetComponent<Effects::Renderer>();
    const auto* label = right->gameObject()->transform()->Find("Label")->gameObject()->GetComponent<Effects::Renderer>();
    // Taken after the contact but before a step, so it is the tinted material the gate wore when
    // the group closed.
    const Effects::Material* before = frame->sharedMaterial();
    // Two frames are about 0.033 s, short of the 0.05 s delay. The two further frames below make
    // about 0.067 s, so the swap must have happened by then.
    runtime_.Step();
    runtime_.Step();
    EXPECT_EQ(frame->sharedMaterial(), before) << "not before 0.05 s";
    for (int i = 0; i < 2; ++i) runtime_.Step();
    ASSERT_NE(frame->sharedMaterial(), before);
    EXPECT_NE(frame->sharedMaterial(), transparent_) << "each renderer gets its own copy";
    // The 0.8 comes from the Braid record's material. The grey frame from the helper had 0.5, so
    // the copy takes its colour from the dealt look.
    EXPECT_FLOAT_EQ(frame->sharedMaterial()->color().r, 0.8f) << "coloured like the tinted material it replaces";
    EXPECT_EQ(label->sharedMaterial()->color(), Engine::Color::white);
    // With the 4 frames before, this makes 34 frames or about 0.57 s, beyond the 0.45 s at which
    // the fade ends.
    for (int i = 0; i < 30; ++i) runtime_.Step();
    EXPECT_NEAR(frame->sharedMaterial()->color().a, 0.2f, 1e-4f);

    // The engine sends no contact to a disabled collider; a direct call would still re-type.
    right->TriggerEnter(runner_);
    EXPECT_EQ(hair->CurrentIHairOperation()->GetHairData().HairType(), HairType::Braid)
        << "a direct call still hands the contact on; the collider rule is what keeps it once";
}

TEST_F(HalvixGates, GroupNamesFollowTheDealtTypes) {
    auto* list = Engine::ScriptableObject::CreateInstance<GateDataListSO>();
    // Each record's text is its type's name, so the label shows directly which type a gate was
    // dealt.
    for (HairType t : {HairType::Afro, HairType::Braid}) {
        GateData d;
        d._hairType = t;
        d._gateText = std::string(HairTypeName(t));
        list->GateDataList().push_back(d);
    }
    Engine::GameObject* managerObject = Engine::GameObject::Create("Gates");
    managerObject->transform()->SetPosition(Engine::Vector3(0, 0, -50));
    managerObject->SetActive(false);
    managerObject->AddComponent<GateManager>()->SetGateDataListSO(list);
    Engine::GameObject* groupObject = Engine::GameObject::Create("Group", managerObject->transform());
    auto* group = groupObject->AddComponent<GateGroupController>();
    // Both gates start as Braid. The first can therefore become Afro only through the types dealt
    // below, not through its editor setting.
    GateController* first = MakeGate(groupObject, "A", HairType::Braid);
    MakeGate(groupObject, "B", HairType::Braid);
    managerObject->SetActive(true);
    // Lets the manager finish its own setup first, so that the types dealt below replace it and
    // are not overwritten by it.
    runtime_.Step();
    auto* afro = Engine::ScriptableObject::CreateInstance<HairSkinOrderItem>();
    HairData afroData;
    afroData.SetHairType(HairType::Afro);
    afro->SetHairData(afroData);
    auto* braidItem = Engine::ScriptableObject::CreateInstance<HairSkinOrderItem>();
    HairData braidData;
    braidData.SetHairType(HairType::Braid);
    braidItem->SetHairData(braidData);
    // Items go to gates by position: the first becomes Afro, the second Braid. The group's name is
    // the type names joined in that order, giving AfroBraid.
    group->SetGateControllerType({afro, braidItem});
    EXPECT_EQ(groupObject->name(), "AfroBraid");
    EXPECT_EQ(first->GateText()->text(), "Afro");
    EXPECT_EQ(first->HairTypeCollectable()->HairType(), HairType::Afro);
}

TEST_F(HalvixGates, SideBlockPushesAwayFromTheCentreLineOnce) {
    ASSERT_NE(runner_, nullptr);
    struct Case {
        float start;
        float target;
    };
    // The side is chosen by the sign of the runner's offset: 0.3 is pushed to 2 and -1 to -2. An
    // offset of exactly 0 counts as the negative side and goes to -2.
    for (const Case c : {Case{0.0f, -2.0f}, Case{0.3f, 2.0f}, Case{-1.0f, -2.0f}}) {
        runner_->SplineFollower()->SetMotionOffset(Engine::Vector2(c.start, 0.0f));
        // Each case needs a new block, because a block that has been hit keeps CollisionControl
        // set and ignores later contacts.
        auto* block = Engine::GameObject::Create("Block")->AddComponent<GateBlock>();
        block->TriggerEnter(runner_);
        EXPECT_TRUE(block->CollisionControl);
        // The push takes time, so 15 frames, or 0.25 s, pass before the target is checked.
        for (int i = 0; i < 15; ++i) runtime_.Step();
        EXPECT_FLOAT_EQ(runner_->SplineFollower()->motionOffset().x, c.target) << "from " << c.start;
        // The runner's own horizontal value has to agree with the follower's offset after the
        // push, as the two are stored separately.
        EXPECT_FLOAT_EQ(runner_->CurrentHorizontalValue(), c.target);
        // Moves the runner to 0.5, a place no push ends at. If the second contact pushed again,
        // the offset would leave 0.5 and head for 2.
        runner_->SplineFollower()->SetMotionOffset(Engine::Vector2(0.5f, 0.0f));
        block->TriggerEnter(runner_);
        for (int i = 0; i < 15; ++i) runtime_.Step();
        EXPECT_FLOAT_EQ(runner_->SplineFollower()->motionOffset().x, 0.5f) << "a second contact does nothing";
    }
}

TEST_F(HalvixGates, DirtSprayDirtiesTheHairOnceHoweverLongTheRunnerStaysInIt) {
    ASSERT_NE(runner_, nullptr);
    Engine::GameObject* sprayObject = Engine::GameObject::Create("Spray");
    sprayObject->SetActive(false);
    auto* particles = sprayObject->AddComponent<Effects::ParticleSystem>();
    // Particle hits are reported only while this module is enabled, and the spray relies on that
    // to stop after its first hit on the runner.
    particles->collision().enabled = true;
    auto* spray = sprayObject->AddComponent<HairDirtGateController>();
    spray->SetParticle(particles);
    sprayObject->SetActive(true);
    runtime_.Step();
    BaseHairController* hair = runner_->PlayerHairController()->CurrentIHairOperation();
    // The hair must start clean, or the dirty flag checked later would not come from the spray.
    ASSERT_FALSE(hair->GetHairData().IsDirty());

    Engine::GameObject* other = Engine::GameObject::Create("NotARunner");
    // The returned 1 shows that the hit was delivered. The hair stays clean because the spray
    // ignores the object that was hit, not because the message was lost.
    EXPECT_EQ(particles->SendParticleCollision(other), 1);
    EXPECT_FALSE(hair->GetHairData().IsDirty()) << "hits on other objects do nothing";
    EXPECT_TRUE(particles->collision().enabled);

    // The hit on the runner dirties the hair and makes the spray switch off its own collision
    // module. The same call afterwards therefore returns 0, which is what limits the effect to one
    // time.
    particles->SendParticleCollision(runner_->gameObject());
    EXPECT_TRUE(hair->GetHairData().IsDirty());
    EXPECT_FALSE(particles->collision().enabled);
    EXPECT_EQ(particles->SendParticleCollision(runner_->gameObject()), 0) << "no further hit is reported";
}

TEST_F(HalvixGates, ColourGatesDealTheUnlockedColoursGoodFirstAndRecolourTheHair) {
    ASSERT_NE(runner_, nullptr);
    auto* service = Halvix::GetService<CharacterUpgradeService>();
    ASSERT_NE(service, nullptr);
    // Builds one colour record. The last argument decides whether the colour is unlocked from the
    // start and so may be dealt to gates.
    auto colourItem = [](Engine::Color colour, ColorType type, ShopType tier, bool unlocked) {
        UpgradeableColorObject item;
        item.SetObjectID(std::string(ColorTypeName(type)));
        item.SetColorData(ColorData(colour, type));
        item.SetShopType(tier);
        item.SetDefaultUnlock(unlocked);
        return item;
    };
    auto* colours = Engine::ScriptableObject::CreateInstance<UpgradeableColorObjectData>();
    // Red is listed first but is Epic, so dealing it third shows that Good colours come before
    // Epic ones whatever the list order. Blue is locked and must not be dealt to a gate.
    colours->SetUpgradeableColorObjectList({colourItem(Engine::Color(1, 0, 0, 1), ColorType::Red, ShopType::Epic, true),
                                            colourItem(Engine::Color(0, 1, 0, 1), ColorType::Green, ShopType::Good, true),
                                            colourItem(Engine::Color(0, 0, 1, 1), ColorType::Blue, ShopType::Good, false),
                                            colourItem(Engine::Color(1, 1, 0, 1), ColorType::Yellow, ShopType::Good, true)});
    service->SetUpgradeableColorObjectDataList({colours});

    Engine::GameObject* managerObject = Engine::GameObject::Create("ColourGates");
    managerObject->transform()->SetPosition(Engine::Vector3(0, 0, -50));
    managerObject->SetActive(false);
    auto* manager = managerObject->AddComponent<PaintGateManager>();
    std::vector<PaintGateController*> gates;
    // Five gates for three unlocked colours force the deal to start over: deals 0 to 2 use each
    // colour once, and deals 3 and 4 repeat the first two.
    for (int i = 0; i < 5; ++i) {
        Engine::GameObject* go = Engine::GameObject::Create("Gate" + std::to_string(i), managerObject->transform());
        auto* collider = go->AddComponent<Physics::BoxCollider>();
        auto* gate = go->AddComponent<PaintGateController>();
        Engine::GameObject* body = Engine::GameObject::Create("Body", go->transform());
        body->AddComponent<Effects::MeshRenderer>()->SetSharedMaterial(Colour(Engine::Color::white));
        Engine::GameObject* sparkle = Engine::GameObject::Create("Sparkle", go->transform());
        sparkle->SetTag("Particle");
        sparkle->AddComponent<Effects::ParticleSystem>();
        gate->SetSkin(body);
        gate->SetCollider(collider);
        gate->SetTransparentMaterial(transparent_);
        gates.push_back(gate);
    }
    // Replays the manager's shuffle in advance. The same seed on a list of the same length gives
    // the same order, so order[i] is the index of the gate that receives deal i.
    Engine::Random::InitState(7);
    std::vector<int> order = {0, 1, 2, 3, 4};
    CollectionExtensions::Shuffle(order);
    // The seed is set again just before the manager wakes. A random draw placed between this line
    // and its shuffle would shift the sequence and break the expected order.
    Engine::Random::InitState(7);
    // The deal happens as the manager wakes, since the gates are checked below without a frame in
    // between.
    managerObject->SetActive(true);
    ASSERT_EQ(manager->PaintGateControllerList().size(), 5u);

    // Dealt in shuffled gate order: Good 1, Good 2, Epic 1, Good 1, Good 2.
    const std::vector<ColorType> dealt = {ColorType::Green, ColorType::Yellow, ColorType::Red, ColorType::Green, ColorType::Yellow};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const PaintGateController* gate = gates[static_cast<std::size_t>(order[i])];
        ASSERT_NE(gate->GetColorData(), nullptr);
        EXPECT_EQ(gate->GetColorData()->ColorType(), dealt[i]) << "deal " << i;
        // The sparkle has to take on the dealt colour as well as the gate's record.
        EXPECT_EQ(gate->ParticleSystemList().front()->main().startColor, gate->GetColorData()->Color());
    }

    // Deal 2 is the Red one, so this picks the red gate wherever the shuffle put it.
    PaintGateController* passed = gates[static_cast<std::size_t>(order[2])];
    passed->TriggerEnter(runner_);
    EXPECT_EQ(runner_->PlayerHairController()->CurrentIHairOperation()->GetHairData().ColorType(), ColorType::Red);
    EXPECT_FALSE(passed->GetCollider()->enabled());
    EXPECT_FALSE(passed->ParticleSystemList().front()->isPlaying()) << "the gate's own particles stop at contact";
    EXPECT_NE(passed->Skin(), nullptr) << "a colour gate keeps its skin and fades";
    // Half a second is enough for the fade to reach its final alpha of 0.2.
    for (int i = 0; i < 30; ++i) runtime_.Step();
    const Effects::Renderer* body = passed->Skin()->GetComponent<Effects::Renderer>();
    EXPECT_NEAR(body->sharedMaterial()->color().a, 0.2f, 1e-4f);
    EXPECT_FLOAT_EQ(body->sharedMaterial()->color().r, 1.0f);
    // The body began white, with green at 1, so a green of 0 shows that the faded copy carries the
    // dealt red; the red channel alone could not tell them apart.
    EXPECT_FLOAT_EQ(body->sharedMaterial()->color().g, 0.0f) << "the faded copy keeps the gate's colour";
}
