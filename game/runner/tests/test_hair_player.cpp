// The runner's hair, its particles, its length label and the pick-ups that reach them, on a runner built in
// code with one hair controller per family and a label.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "effects/haptics.h"
#include "effects/particles.h"
#include "effects/renderer.h"
#include "effects/text_mesh.h"
#include "engine/engine.h"
#include "foundation/Halvix.h"
#include "minigames/CarrierController.h"
#include "minigames/GameStates.h"
#include "physics/collider.h"
#include "runner/Collectables.h"
#include "runner/ItemContainer.h"
#include "runner/ItemService.h"
#include "runner/PlayerCollisionController.h"
#include "runner/PlayerHairController.h"
#include "runner/PlayerParticleController.h"
#include "runner/Extensions.h"
#include "runner/ProgressBar.h"
#include "runner/hair/LineHair.h"
#include "runner/hair/SphereHair.h"
#include "runner_test_support.h"

using namespace HalvixGames;
using Engine::GameObject;

namespace {

// A pick-up of kind T whose protected parts a test can wire.
template <class T>
class Wired : public T {
public:
    // Both fields are protected in T, so a subclass has to set them. The `this->` is required
    // because T is a dependent base and a bare `_skin` would not be looked up there.
    void Wire(GameObject* skin, Physics::Collider* collider) {
        this->_skin = skin;
        this->_collider = collider;
    }
};

// Stands in for the slap game's labels and keeps the step of each call in order. Tests compare the
// whole vector, so an extra or missing call fails as well as a wrong step.
class RecordingSlap : public SlapGameState {
public:
    // Build itself adds one entry, so a test that counts a pick-up's own calls clears this first.
    std::vector<int> steps;
    void ChangeTextColor(int playerHairIndex) override { steps.push_back(playerHairIndex); }
};

// Makes hair data resting on a whole step: a blend of 0 is what a finished step looks like on line
// hair, so nothing is half grown at the start.
HairData Data(int step, HairType type, bool dirty = false, bool messy = false) {
    HairData d;
    d.SetPartIndex(step);
    d.SetBlendValue(0.0f);
    d.SetHairType(type);
    d.SetIsDirty(dirty);
    d.SetIsMessy(messy);
    return d;
}

// Builds a complete runner scene and keeps raw pointers to its parts for the tests to poke and
// read. The constructor builds no scene; a test has to call Build before it uses any of the
// pointers, which are null until then.
class HalvixPlayerHair : public ::testing::Test {
public:  // the table cases reach the fixture through a reference
    // Clearing before and after keeps what one test leaves there from reaching the next. Members
    // outlive the destructor's body, so the clear at the end runs while runtime_ still exists.
    HalvixPlayerHair() { Halvix::Clear(); }
    ~HalvixPlayerHair() override { Halvix::Clear(); }

    // Builds a line hair of 15 parts, indices 0 to 14, which makes 14 the longest step in these
    // tests. T has to offer a part list, hair data and a label point; the hair is returned already
    // holding the given type and step.
    template <class T>
    T* LineHair(GameObject* parent, const std::string& name, HairType type, int step) {
        GameObject* go = GameObject::Create(name, parent->transform());
        T* hair = go->AddComponent<T>();
        for (int n = 0; n < 15; ++n) {
            GameObject* partGo = GameObject::Create(name + ".Part" + std::to_string(n), go->transform());
            auto* renderer = partGo->AddComponent<Effects::SkinnedMeshRenderer>();
            renderer->SetBlendShapeCount(4);
            LineHairPartData part;
            part.SetPartIndex(n);
            part.SetHairPart(partGo);
            part.SetRenderer(renderer);
            // Three showers are enough to tell grown from ungrown at step 2: parts 0 and 1 must
            // play and part 2 must stay quiet.
            if (n < 3) {
                Effects::ParticleSystem* shower =
                    GameObject::Create(name + ".Shower" + std::to_string(n), partGo->transform())->AddComponent<Effects::ParticleSystem>();
                part.SetShowerParticle(shower);
                // The list grows in build order. The porch hair is built before the braid, so
                // entries 0 to 2 are the porch's and 3 to 5 the braid's.
                showers_.push_back(shower);
            }
            // The part is copied into the list here, so its fields have to be filled in before
            // this line.
            hair->HairPartDataList().push_back(part);
        }
        hair->SetHairData(Data(step, type));
        // Each hair has its own label point below it, so a test can tell from the label's parent
        // which hair it is bound to.
        hair->SetProgressBarReferencePointTransform(GameObject::Create(name + ".LabelPoint", go->transform())->transform());
        return hair;
    }

    Effects::ParticleSystem* Effect(GameObject* parent, const std::string& name) {
        auto* system = GameObject::Create(name, parent->transform())->AddComponent<Effects::ParticleSystem>();
        return system;
    }

    // Builds the scene the way a scene load does (every object first, then the wake) and starts it.
    void Build(bool withLabel = true, int wornStep = 2) {
        {
            // Wakes are held back until this scope closes. Components are added well before their
            // references are set, so without it they could wake with the settings, effects or hair
            // list still unset.
            Engine::WakeSuspender suspend;
            GameObject::Create("Services")->AddComponent<ItemService>();
            container_ = GameObject::Create(std::string(ItemContainer::kObjectName));
            container_->AddComponent<ItemContainer>();
            slap_ = GameObject::Create("Slap", container_->transform())->AddComponent<RecordingSlap>();
            for (HairType type : {HairType::Porch, HairType::Afro}) {
                auto* pickUp = GameObject::Create("Length" + std::string(HairTypeName(type)), container_->transform())
                                   ->AddComponent<HairLengthCollectableController>();
                lengthPickUps_.push_back(pickUp);
            }

            settings_ = Engine::ScriptableObject::CreateInstance<CharacterSettings>();
            settings_->SetHairSize(1.25f);
            GameObject* runnerGo = GameObject::Create("Runner");
            // The runner is switched off while it is put together and switched on as the last act
            // of the scope, when its list of hairs and its label are in place.
            runnerGo->SetActive(false);
            // The follower keeps the runner on a straight path. That is why RunThrough moves the
            // items and not the runner.
            runnerGo->AddComponent<Splines::SplineFollower>()->SetSpline(RunnerTest::MakeStraightPath(200.0f));
            runner_ = runnerGo->AddComponent<PlayerController>();
            runner_->SetCharacterSettings(settings_);
            runner_->SetBaseCharacterStateList(RunnerTest::StandardStateAssets());
            runnerGo->AddComponent<Physics::SphereCollider>()->SetRadius(0.5f);
            runnerGo->AddComponent<PlayerCollisionController>();

            particles_ = runnerGo->AddComponent<PlayerParticleController>();
            GameObject* fx = GameObject::Create("Effects", runnerGo->transform());
            effects_.soap = Effect(fx, "Soap");
            effects_.dirt = Effect(fx, "Dirt");
            effects_.dirtSmoke = Effect(fx, "DirtSmoke");
            effects_.mess = Effect(fx, "Mess");
            effects_.comb = Effect(fx, "Comb");
            effects_.hairCut = Effect(fx, "Cut");
            effects_.hairChange = Effect(fx, "Change");
            effects_.hairCollect = Effect(fx, "Collect");
            // Sits below the collect effect to show that a colour change reaches the children of
            // that effect.
            collectChild_ = Effect(effects_.hairCollect->gameObject(), "CollectSparkles");
            // A child with no particle system: colouring the collect effect's children has to pass
            // over it without failing.
            GameObject::Create("CollectPlainChild", effects_.hairCollect->transform());
            effects_.hairLanding = Effect(fx, "Landing");
            // The hit effect is a switched-off template outside the runner. Hair hits must leave
            // separate bursts, so the template's own object is not expected to play.
            GameObject* hitTemplate = GameObject::Create("HitTemplate");
            hitTemplate->SetActive(false);
            effects_.hairHit = hitTemplate->AddComponent<Effects::ParticleSystem>();
            // The set is handed over once its ten effects are filled in.
            particles_->SetEffects(effects_);

            GameObject* hairParent = GameObject::Create("HairParent", runnerGo->transform());
            // The porch starts at the requested step while the braid and the afro start at 0.
            // After a type change, a step of 2 on either of them can therefore only have come from
            // the hair worn before.
            porch_ = LineHair<PorchHairController>(hairParent, "Porch", HairType::Porch, wornStep);
            braid_ = LineHair<BraidHairController>(hairParent, "Braid", HairType::Braid, 0);
            GameObject* afroGo = GameObject::Create("Afro", hairParent->transform());
            afro_ = afroGo->AddComponent<AfroHairController>();
            auto* afroMesh = afroGo->AddComponent<Effects::SkinnedMeshRenderer>();
            afroMesh->SetBlendShapeCount(2);
            afro_->GetSphereHairPartData().SetRenderer(afroMesh);
            // The afro has no parts but gets length entries for the same steps 0 to 14, so a step
            // carried over from a line hair has an entry here too.
            for (int n = 0; n < 15; ++n) {
                SphereHairLengthData step;
                step.SetPartIndex(n);
                afro_->GetSphereHairPartData().SphereHairLengthDataList().push_back(step);
            }
            afro_->SetHairData(Data(0, HairType::Afro));
            afro_->SetProgressBarReferencePointTransform(GameObject::Create("AfroLabelPoint", afroGo->transform())->transform());

            hair_ = runnerGo->AddComponent<PlayerHairController>();
            hair_->SetHairParent(hairParent);
            // The order matters: with no hair-skin service the first entry is worn, and the tests
            // rely on that being the porch.
            hair_->SetBaseHairControllerList({porch_, braid_, afro_});
            if (withLabel) {
                barSettings_ = Engine::ScriptableObject::CreateInstance<ProgressBarSettings>();
                // With 10 to start and 5 per step, step 0 reads 10, step 2 reads 20 and step 14
                // reads 80. The expected label values in the tests follow from these two numbers.
                barSettings_->SetInitialLength(10.0f);
                barSettings_->SetLengthPerCollectable(5.0f);
                barSettings_->SetPostFix("cm");
                GameObject* labelGo = GameObject::Create("HairLengthLabel");
                label_ = labelGo->AddComponent<ProgressBarController>();
                label_->SetSettings(barSettings_);
                label_->SetHairLengthText(GameObject::Create("Text", labelGo->transform())->AddComponent<Effects::TextMesh3D>());
                hair_->SetProgressBar(label_);
                // Subscribed before the scene wakes, so the first value the label publishes, 20 at
                // the default step, is recorded too.
                label_->ValueChanged().Subscribe([this](float v) { values_.push_back(v); });
            }
            runnerGo->SetActive(true);
        }
        runtime_.Step();  // Start binds the label
        // Lets the label's opening count run out, so tests start from a text at rest.
        Settle();
        // Haptic records are shared by the whole program, so they are emptied to let a test count
        // from zero.
        Effects::Haptics::ClearRecords();
    }

    // Runs a number of frames. The default of 40 covers a label count; slower things such as
    // carrier growth or the label's easing need a larger number from the caller.
    void Settle(int frames = 40) {
        for (int i = 0; i < frames; ++i) runtime_.Step();
    }

    // Makes a trigger pick-up of kind T with a skin object of its own, so a test can check that
    // the skin is gone after collection. The caller chooses a spot clear of the runner if it must
    // not be collected at once.
    template <class T>
    Wired<T>* PickUp(const std::string& name, Engine::Vector3 at) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* box = go->AddComponent<Physics::BoxCollider>();
        box->SetIsTrigger(true);
        auto* pickUp = go->AddComponent<Wired<T>>();
        pickUp->Wire(GameObject::Create(name + ".Skin", go->transform()), box);
        return pickUp;
    }

    // The runner stands on its path (its follower holds it there), so the track moves instead: the object
    // comes through the runner, goes past it, comes back through it, and leaves.
    void RunThrough(GameObject* item) {
        // The runner's position is read once and the offsets are taken from it. The item overlaps
        // at 0 and 0.2, leaves at -5, overlaps again at 0 and ends 50 away. A pick-up that reacts
        // to every entry would therefore act twice.
        const Engine::Vector3 at = runner_->transform()->position();
        for (float dz : {5.0f, 0.0f, 0.2f, -5.0f, 0.0f, 5.0f, 50.0f}) {
            item->transform()->SetPosition(at + Engine::Vector3(0, 0, dz));
            runtime_.Step();
        }
    }

    // Reads the worn hair's step and needs a worn hair: with none, this would go through a null
    // pointer.
    int Step() const { return hair_->CurrentIHairOperation()->GetHairData().PartIndex(); }

    // Declared first, so it is built before the other members and destroyed after them.
    Engine::Runtime runtime_;
    Engine::LogCapture log_;
    GameObject* container_ = nullptr;
    RecordingSlap* slap_ = nullptr;
    std::vector<HairLengthCollectableController*> lengthPickUps_;
    CharacterSettings* settings_ = nullptr;
    PlayerController* runner_ = nullptr;
    PlayerParticleController* particles_ = nullptr;
    PlayerParticleController::Effects10 effects_;
    Effects::ParticleSystem* collectChild_ = nullptr;
    PorchHairController* porch_ = nullptr;
    BraidHairController* braid_ = nullptr;
    AfroHairController* afro_ = nullptr;
    PlayerHairController* hair_ = nullptr;
    ProgressBarSettings* barSettings_ = nullptr;
    ProgressBarController* label_ = nullptr;
    // Values published by the label, in order. These are the targets of its counts and not the
    // numbers shown on the way.
    std::vector<float> values_;
    std::vector<Effects::ParticleSystem*> showers_;
};

TEST_F(HalvixPlayerHair, SetUpWearsOneHairScalesTheParentAndCountsTheLabelToTheStartLength) {
    Build();
    // No hair-skin service in this scene: the first controller's own hair is worn, with a warning.
    EXPECT_TRUE(log_.Contains(Engine::LogType::Warning, "no worn hair skin"));
    EXPECT_EQ(hair_->CurrentIHairOperation(), porch_);
    EXPECT_TRUE(porch_->gameObject()->activeSelf());
    EXPECT_FALSE(braid_->gameObject()->activeSelf());
    EXPECT_FALSE(afro_->gameObject()->activeSelf());
    // The scale is the hair size of 1.25 from the character settings, applied to the parent, so
    // whichever hair is worn takes it.
    EXPECT_EQ(hair_->HairParent()->transform()->localScale(), Engine::Vector3(1.25f, 1.25f, 1.25f));
    EXPECT_EQ(porch_->PlayerHairController(), hair_);
    EXPECT_EQ(hair_->GetBasePlayerController(), runner_);
    EXPECT_EQ(hair_->GetPlayerParticleController(), particles_);
    // The worn step reaches the slap labels; the length label counts from 0 to 10 + 5 * 2.
    EXPECT_EQ(slap_->steps, (std::vector<int>{2}));
    EXPECT_EQ(label_->CurrentProgressBarValue(), 20.0f);
    EXPECT_EQ(label_->Text(), "20cm");
    EXPECT_EQ(label_->Parent(), porch_->GetProgressBarReferenceTransform());
    EXPECT_EQ(label_->AfroHairOffset(), 0.0f);
    EXPECT_NEAR(label_->transform()->localScale().x, ProgressBarController::kShownScale, 1e-6f);
}

// Four starts, each followed by one pick-up. At the limits the step stays, yet both labels must
// still be told: growing at 14 has to record {14} and read 80cm, cutting at 0 has to record {0}
// and read 10cm.
TEST_F(HalvixPlayerHair, LengthAndCutStepTheHairAndRefreshBothLabelsAtTheLimitsToo) {
    Build();
    struct Case {
        const char* name;
        int startStep;
        bool lengthen;
        int expectedStep;
    };
    const Case cases[] = {
        {"grow", 2, true, 3},
        {"cut", 2, false, 1},
        {"grow at the longest", 14, true, 14},
        {"cut at the shortest", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the start step directly instead of reaching it through pick-ups, so a case does not
        // depend on the one before it.
        porch_->SetCurrentHairData(Data(c.startStep, HairType::Porch));
        Settle();
        // Cleared after settling, so what is recorded from here on comes from the one pick-up
        // alone.
        slap_->steps.clear();
        if (c.lengthen)
            hair_->OnHairLengthCollectableTriggerEnter();
        else
            hair_->OnHairCutCollectableTriggerEnter();
        Settle();
        EXPECT_EQ(Step(), c.expectedStep);
        EXPECT_EQ(slap_->steps, (std::vector<int>{c.expectedStep}));
        EXPECT_EQ(label_->CurrentProgressBarValue(), 10.0f + 5.0f * static_cast<float>(c.expectedStep));
        EXPECT_EQ(label_->Text(), std::to_string(10 + 5 * c.expectedStep) + "cm");
    }
}

TEST_F(HalvixPlayerHair, TypeChangeKeepsLengthDirtAndMessAndRebindsTheLabel) {
    Build();
    // Both flags are set on the porch hair first. The afro is built clean, so finding them there
    // later shows they were carried over.
    hair_->OnDirtCollectableTriggerEnter();
    hair_->OnMessCollectableTriggerEnter();
    Settle();
    hair_->OnHairTypeCollectableTriggerEnter(HairType::Afro);
    ASSERT_EQ(hair_->CurrentIHairOperation(), afro_);
    EXPECT_FALSE(porch_->gameObject()->activeSelf());
    EXPECT_TRUE(afro_->gameObject()->activeSelf());
    const HairData& data = afro_->GetHairData();
    EXPECT_EQ(data.HairType(), HairType::Afro);
    // The afro was built at step 0, so this 2 comes from the porch.
    EXPECT_EQ(data.PartIndex(), 2);
    EXPECT_TRUE(data.IsDirty());
    EXPECT_TRUE(data.IsMessy());
    // The label follows the afro's point, raised by the afro offset; the length is unchanged.
    EXPECT_EQ(label_->Parent(), afro_->GetProgressBarReferenceTransform());
    EXPECT_EQ(label_->AfroHairOffset(), ProgressBarController::kAfroHairOffset);
    EXPECT_EQ(label_->CurrentProgressBarValue(), 20.0f);

    // The same type again changes nothing.
    hair_->OnHairTypeCollectableTriggerEnter(HairType::Afro);
    // Repeating the worn type must not switch the hair off, which could happen if the old hair
    // were hidden after the new one is shown.
    EXPECT_EQ(hair_->CurrentIHairOperation(), afro_);
    EXPECT_TRUE(afro_->gameObject()->activeSelf());

    // A type no controller serves keeps the worn hair instead of leaving the runner without one.
    hair_->OnHairTypeCollectableTriggerEnter(HairType::Ponytail);
    EXPECT_EQ(hair_->CurrentIHairOperation(), afro_);
    EXPECT_TRUE(afro_->gameObject()->activeSelf());
    EXPECT_TRUE(log_.Contains(Engine::LogType::Error, "no hair controller for the hair type Ponytail"));

    // Back to a line kind: the step carries over again and the label drops the offset.
    hair_->OnHairTypeCollectableTriggerEnter(HairType::Braid);
    EXPECT_EQ(hair_->CurrentIHairOperation(), braid_);
    EXPECT_EQ(braid_->GetHairData().PartIndex(), 2);
    EXPECT_EQ(label_->AfroHairOffset(), 0.0f);
}

// A watcher of the runner's look (worn controller, type, colour, dirt) reads it again only once the look
// revision moved: every pick-up that changes the look must move it.
TEST_F(HalvixPlayerHair, EveryChangeOfTheWornLookMovesTheLookRevision) {
    Build();
    Settle();
    // What a watcher would compare. The defaulted comparison checks the four members, so a change
    // in one of them is enough to make two looks differ.
    struct Look {
        const BaseHairController* worn;
        HairType type;
        ColorType colour;
        bool dirty;
        bool operator==(const Look&) const = default;
    };
    const auto look = [this] {
        const BaseHairController* worn = hair_->CurrentIHairOperation();
        // GetHairData cannot be called through a pointer to const, so the const is cast away. The
        // controller itself is not a const object, which makes this allowed.
        const HairData& d = const_cast<BaseHairController*>(worn)->GetHairData();
        return Look{worn, d.HairType(), d.ColorType(), d.IsDirty()};
    };
    // Passed by address to the colour step below, so it has to live until the loop is done.
    const ColorData red(Engine::Color(1, 0, 0, 1), ColorType::Red);
    // The order is part of the test, as the steps build on each other: soap changes the look only
    // because dirt came before it, and the last dirt works only because the soap left the hair
    // clean when it changed type.
    const struct {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"dirt", [this] { hair_->OnDirtCollectableTriggerEnter(); }},
        {"soap", [this] { hair_->OnSoapCollectableTriggerEnter(); }},
        {"colour", [&] { hair_->OnHairColorCollectableTriggerEnter(&red); }},
        {"type", [this] { hair_->OnHairTypeCollectableTriggerEnter(HairType::Afro); }},
        {"type back", [this] { hair_->OnHairTypeCollectableTriggerEnter(HairType::Braid); }},
        {"dirt on the new hair", [this] { hair_->OnDirtCollectableTriggerEnter(); }},
    };
    for (const auto& step : steps) {
        const Look before = look();
        // The revision is shared by hair data as a whole and not kept per hair. It is compared for
        // being different, not for being one higher, since one pick-up may move it more than once.
        const auto revision = HairData::LookRevision();
        step.act();
        Settle();
        // Checked first because a step that changed nothing would make the revision check below
        // meaningless.
        ASSERT_FALSE(look() == before) << step.what << " changes the look";
        EXPECT_NE(HairData::LookRevision(), revision) << step.what;
    }
}

TEST_F(HalvixPlayerHair, TypeChangeOnACarrierKeepsGrowingOnTheNewHair) {
    Build();
    GameObject* carrierGo = GameObject::Create("Carrier");
    auto* carrier = carrierGo->AddComponent<CarrierController>();
    // The carrier is set directly, without the move that normally leads to it, so this test covers
    // the type change alone.
    hair_->SetCarrierController(carrier);
    porch_->ActivateAutoGrow();
    hair_->OnHairTypeCollectableTriggerEnter(HairType::Braid);
    // Growth must be handed over completely: if the porch stayed active, a hidden hair would go on
    // growing beside the braid.
    EXPECT_FALSE(porch_->IsCarrierActive());
    EXPECT_TRUE(braid_->IsCarrierActive());
    // Growth moves the label's text on between steps while the value follows the completed step.
    Settle(100);
    // The index already names the step being grown, 3, while the value still scores the last
    // finished one: 10 + 5 * 2 = 20.
    EXPECT_EQ(braid_->GetHairData().PartIndex(), 3);
    EXPECT_EQ(label_->CurrentProgressBarValue(), 20.0f);
    EXPECT_NE(label_->Text(), "20cm");
}

TEST_F(HalvixPlayerHair, WholeHairEffectsSetAndClearTheFlagsAndNeedAHair) {
    Build();
    // A reference, so each check below reads the hair's current flags without fetching them again.
    const HairData& data = porch_->GetHairData();
    hair_->OnDirtCollectableTriggerEnter();
    EXPECT_TRUE(data.IsDirty());
    hair_->OnMessCollectableTriggerEnter();
    EXPECT_TRUE(data.IsMessy());
    hair_->OnSoapCollectableTriggerEnter();
    EXPECT_FALSE(data.IsDirty());
    EXPECT_TRUE(data.IsMessy());
    hair_->OnCombCollectableTriggerEnter();
    EXPECT_FALSE(data.IsMessy());

    // Without a current hair nothing happens (and nothing crashes).
    Engine::Destroy(porch_->gameObject());
    // The frame lets the destruction take effect before the worn hair is asked for.
    runtime_.Step();
    EXPECT_EQ(hair_->CurrentIHairOperation(), nullptr);
    hair_->OnDirtCollectableTriggerEnter();
    hair_->OnSoapCollectableTriggerEnter();
    hair_->OnHairLengthCollectableTriggerEnter();
    hair_->OnHairCutCollectableTriggerEnter();
}

TEST_F(HalvixPlayerHair, ColourReachesTheHairTheParticleMaterialsAndTheEffects) {
    Build();
    auto* material = Engine::ScriptableObject::CreateInstance<Effects::Material>();
    // White to begin with, so the red found later shows that the colour was really written.
    material->SetColor(Engine::Color::white);
    hair_->SetHairParticleMaterialList({material});
    const ColorData red(Engine::Color(1, 0, 0, 1), ColorType::Red);
    // The hair controller and the particle controller are called separately here, as each colours
    // its own things: the first the hair and the listed materials, the second the effects.
    hair_->OnHairColorCollectableTriggerEnter(&red);
    particles_->OnHairColorCollectableTriggerEnter(&red);
    Settle();
    EXPECT_EQ(porch_->GetHairData().ColorType(), ColorType::Red);
    EXPECT_EQ(material->color(), red.Color());
    EXPECT_EQ(effects_.hairCut->startColor(), red.Color());
    EXPECT_EQ(collectChild_->startColor(), red.Color());
    EXPECT_EQ(effects_.hairCollect->startColor(), Engine::Color::white);  // only its children take it

    // A null colour must be ignored by both controllers, so the red from before has to stay.
    hair_->OnHairColorCollectableTriggerEnter(nullptr);
    particles_->OnHairColorCollectableTriggerEnter(nullptr);
    Settle();
    EXPECT_EQ(porch_->GetHairData().ColorType(), ColorType::Red);
    EXPECT_EQ(effects_.hairCut->startColor(), red.Color());
}

TEST_F(HalvixPlayerHair, ParticlesPlayTheEffectOfEachKind) {
    Build();
    for (Effects::ParticleSystem* s : {effects_.soap, effects_.dirt, effects_.dirtSmoke, effects_.mess, effects_.comb,
                                       effects_.hairCut, effects_.hairChange, effects_.hairCollect, effects_.hairLanding})
        s->ClearCalls();
    using K = Effects::ParticleCallKind;
    particles_->OnHairLengthCollectableTriggerEnter();
    particles_->OnHairLengthCollectableTriggerEnter();  // a second one restarts it
    EXPECT_EQ(effects_.hairCollect->CountCalls(K::Play), 2);
    // The stop goes out before the first play as well, so two pick-ups give two stops and not one.
    EXPECT_EQ(effects_.hairCollect->CountCalls(K::Stop), 2);
    particles_->OnHairCutCollectableTriggerEnter();
    EXPECT_EQ(effects_.hairCut->CountCalls(K::Play), 1);
    particles_->OnHairTypeCollectableTriggerEnter(HairType::Braid);
    EXPECT_EQ(effects_.hairChange->CountCalls(K::Play), 1);
    EXPECT_EQ(effects_.hairChange->CountCalls(K::Stop), 0);  // started without a stop
    particles_->OnMessCollectableTriggerEnter();
    EXPECT_EQ(effects_.mess->CountCalls(K::Play), 1);
    particles_->OnCombCollectableTriggerEnter();
    EXPECT_EQ(effects_.comb->CountCalls(K::Play), 1);
    particles_->OnDirtCollectableTriggerEnter();
    EXPECT_EQ(effects_.dirt->CountCalls(K::Play), 1);
    EXPECT_EQ(effects_.dirtSmoke->CountCalls(K::Play), 1);
    particles_->OnHairLand();
    EXPECT_EQ(effects_.hairLanding->CountCalls(K::Play), 1);

    // Soap: the line hair's grown parts shower (parts 0 and 1 below step 2), dirt effects stop.
    for (Effects::ParticleSystem* s : showers_) s->ClearCalls();
    // Both dirt effects were started above, so their records are emptied to count the soap's stops
    // from zero.
    effects_.dirt->ClearCalls();
    effects_.dirtSmoke->ClearCalls();
    particles_->OnSoapCollectableTriggerEnter();
    EXPECT_EQ(showers_[0]->CountCalls(K::Play), 1);
    EXPECT_EQ(showers_[1]->CountCalls(K::Play), 1);
    EXPECT_EQ(showers_[2]->CountCalls(K::Play), 0);
    EXPECT_EQ(effects_.dirt->CountCalls(K::Stop), 1);
    EXPECT_EQ(effects_.dirtSmoke->CountCalls(K::Stop), 1);
    EXPECT_EQ(effects_.soap->CountCalls(K::Play), 0);  // nothing plays the soap effect itself

    // On the afro the soap plays no hair effect but still stops the dirt effects.
    hair_->OnHairTypeCollectableTriggerEnter(HairType::Afro);
    // The first soap already left a stop here. Without clearing it the count below would be 2.
    effects_.dirt->ClearCalls();
    particles_->OnSoapCollectableTriggerEnter();
    EXPECT_EQ(effects_.dirt->CountCalls(K::Stop), 1);

    // Two hair hits leave two bursts placed where they hit.
    Effects::ParticleSystem* first = particles_->OnHairHit({1, 2, 3});
    Effects::ParticleSystem* second = particles_->OnHairHit({4, 5, 6});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->transform()->position(), Engine::Vector3(1, 2, 3));
    EXPECT_EQ(second->transform()->position(), Engine::Vector3(4, 5, 6));
    // A burst has no parent, so it stays where the hair was hit instead of travelling on with the
    // runner.
    EXPECT_EQ(first->transform()->parent(), nullptr);
}

TEST_F(HalvixPlayerHair, HairMovesOntoACarrierAndBackAboveTheRunner) {
    Build();
    GameObject* carrierGo = GameObject::Create("Carrier");
    // Off to the side and ahead of the runner, so the hair has a real distance to cover.
    carrierGo->transform()->SetPosition({2, 0, 10});
    auto* carrier = carrierGo->AddComponent<CarrierController>();
    effects_.hairLanding->ClearCalls();
    Engine::Transform* hair = hair_->HairParent()->transform();
    // Differs from the normal size of 1.25, so the scale alone shows which of the two sizes the
    // hair has been given.
    settings_->SetHairSizeWithHuman(0.8f);

    hair_->MoveHair(carrier, 0.5f);
    // The label follows at a different speed during the move and goes back to its default on
    // landing, as checked further down.
    EXPECT_EQ(label_->LerpSpeed(), PlayerHairController::kCarrierLabelLerpSpeed);
    runtime_.Step();
    EXPECT_EQ(hair_->CarrierController(), nullptr);  // held only once the move completes
    Settle(40);
    EXPECT_EQ(hair_->CarrierController(), carrier);
    // The chain is runner, carrier, hair: the carrier hangs below the runner and the hair below
    // the carrier, so moving the runner takes both along.
    EXPECT_EQ(carrierGo->transform()->parent(), runner_->transform());
    EXPECT_EQ(hair->parent(), carrierGo->transform());
    EXPECT_NEAR(hair->localScale().x, 0.8f, 1e-4f);
    EXPECT_EQ(effects_.hairLanding->CountCalls(Effects::ParticleCallKind::Play), 1);
    EXPECT_EQ(label_->LerpSpeed(), ProgressBarController::kDefaultLerpSpeed);
    // The run state's entry switched carrier growth on for the worn hair.
    EXPECT_TRUE(porch_->IsCarrierActive());

    hair_->MoveHairBackToPlayer();
    EXPECT_EQ(hair_->CarrierController(), nullptr);
    // Letting go of the carrier and changing the parent happen at once. Size and height reach
    // their targets over the following frames, which is why they are checked after settling.
    EXPECT_EQ(hair->parent(), runner_->transform());
    Settle(80);
    EXPECT_NEAR(hair->localScale().x, 1.25f, 1e-4f);
    EXPECT_NEAR(hair->localPosition().y, 2.5f, 1e-4f);

    // A missing carrier is refused with a clear line.
    hair_->MoveHair(nullptr, 0.5f);
    EXPECT_TRUE(log_.Contains(Engine::LogType::Error, "MoveHair needs a carrier"));
}

// --- the length label ---

TEST_F(HalvixPlayerHair, LabelCountsFromThePreviousTargetAndRoundsHalvesToEven) {
    Build();
    ASSERT_EQ(label_->Text(), "20cm");
    // A second change during a count starts from the previous target, not from the number on screen.
    label_->UpdateHairLengthText(6);  // 40
    runtime_.Step();
    runtime_.Step();
    label_->UpdateHairLengthText(3);  // 25, counted from 40
    runtime_.Step();
    // stoi stops at the first character that is no digit, so "39cm" gives 39.
    const int shown = std::stoi(label_->Text());
    // One frame into the count from 40 down to 25 the text must still be close to 40.
    EXPECT_GE(shown, 38);
    EXPECT_LE(shown, 40);
    Settle();
    EXPECT_EQ(label_->Text(), "25cm");
    // The 20 comes from Build. The 40 is listed although its count was cut short, so a target is
    // published without waiting for the text to reach it.
    EXPECT_EQ(values_, (std::vector<float>{20.0f, 40.0f, 25.0f}));

    // Halves to the even neighbour: 2.5 shows 2, 3.5 shows 4.
    barSettings_->SetInitialLength(0.5f);
    barSettings_->SetLengthPerCollectable(1.0f);
    struct Case {
        int step;
        const char* text;
    };
    for (const Case& c : {Case{2, "2cm"}, Case{3, "4cm"}, Case{0, "0cm"}}) {
        label_->UpdateHairLengthText(c.step);
        Settle();
        EXPECT_EQ(label_->Text(), c.text) << c.step;
    }
}

TEST_F(HalvixPlayerHair, LabelShowsCarrierGrowthAtOnceAndScoresTheCompletedStep) {
    Build();
    struct Case {
        int partIndex;
        float amount;
        const char* text;
        float value;
    };
    // amount arrives on a 0..10 scale and is shown in label units (5 per step here).
    for (const Case& c : {Case{0, 0.0f, "10cm", 10.0f}, Case{1, 0.0f, "10cm", 10.0f}, Case{1, 5.0f, "12cm", 10.0f},
                          Case{4, 10.0f, "30cm", 30.0f}, Case{4, 3.0f, "26cm", 25.0f}}) {
        // The text is the length of the step before plus a share of 5. For part 4 and amount 3
        // that is 25 + 1.5 = 26.5, shown as 26, while the value stays at 25. At amount 10 both
        // reach 30. Part 0 has no step before it and stays at 10. The expected results do not
        // depend on the middle argument.
        label_->UpdateAutoGrowHairLengthText(c.partIndex, 42.0f, c.amount);
        EXPECT_EQ(label_->Text(), c.text) << c.partIndex << " " << c.amount;
        EXPECT_EQ(label_->CurrentProgressBarValue(), c.value);
    }
}

// Carrier growth from step 13 to the last step: in every frame in which a step has finished growing the
// value already is that step's length, and the last step scores the length shown.
void GrowOnACarrierFromStep13(HalvixPlayerHair& f, HairType type) {
    f.Build();
    // Build leaves the porch on, so the afro run has to change type before the worn hair is
    // fetched.
    if (type == HairType::Afro) f.hair_->OnHairTypeCollectableTriggerEnter(HairType::Afro);
    auto* hair = dynamic_cast<BaseHairController*>(f.hair_->CurrentIHairOperation());
    ASSERT_NE(hair, nullptr);
    hair->SetCurrentHairData(Data(13, type));
    // Setting the hair's data above does not stand for a pick-up, so the label is told the step
    // itself: 10 + 5 * 13 = 75.
    f.label_->UpdateHairLengthText(13);
    f.Settle();
    ASSERT_EQ(f.label_->CurrentProgressBarValue(), 75.0f);

    f.hair_->SetCarrierController(GameObject::Create("Carrier")->AddComponent<CarrierController>());
    hair->ActivateAutoGrow();
    // Tells whether the worn hair rests on a whole step. Line hair does when its blend is back at
    // 0, the afro when its scale equals that of the step's entry. The comparisons are exact on
    // purpose: a nearly finished step must not count.
    const auto stepComplete = [&] {
        const HairData& d = hair->GetHairData();
        if (type != HairType::Afro) return d.BlendValue() == 0.0f;
        const auto* entry = Extensions::GetSphereHairLengthData(f.afro_->GetSphereHairPartData().SphereHairLengthDataList(),
                                                                static_cast<float>(d.PartIndex()));
        return entry != nullptr && f.afro_->transform()->localScale().x == entry->ScaleAmount();
    };
    int completions = 0;
    // A fixed number of frames, so growth that never reaches the end fails the checks below
    // instead of hanging the test.
    for (int frame = 0; frame < 60 * 10; ++frame) {
        f.runtime_.Step();
        // In between steps the value lags behind the index by design, so those frames are not
        // compared.
        if (!stepComplete()) continue;
        ++completions;
        EXPECT_EQ(f.label_->CurrentProgressBarValue(), f.label_->LengthOf(hair->GetHairData().PartIndex()))
            << "frame " << frame;
    }
    // Without this the test could pass with no frame compared at all.
    EXPECT_GT(completions, 0);
    // Growth has to stop at the last step. Its length of 10 + 5 * 14 = 80 must be scored as well
    // as shown.
    EXPECT_EQ(hair->GetHairData().PartIndex(), 14);
    EXPECT_EQ(f.label_->Text(), "80cm");
    EXPECT_EQ(f.label_->CurrentProgressBarValue(), 80.0f);
}

// A failed ASSERT inside the helper leaves only the helper. As nothing follows the call here, the
// test ends there as well.
TEST_F(HalvixPlayerHair, CarrierGrowthOfLineHairScoresEachStepAsItCompletes) { GrowOnACarrierFromStep13(*this, HairType::Porch); }
TEST_F(HalvixPlayerHair, CarrierGrowthOfTheAfroScoresEachStepAsItCompletes) { GrowOnACarrierFromStep13(*this, HairType::Afro); }

TEST_F(HalvixPlayerHair, LabelFollowsTheRunnerEasesToTheHairAndKeepsMoneyAndMaterials) {
    Build();
    Engine::Transform* point = porch_->GetProgressBarReferenceTransform();
    point->SetPosition({0, 2, 0});
    runner_->transform()->SetPosition({3, 0, 7});
    label_->SetDefault();
    // The height comes from the hair's point and the other two coordinates from the runner: y 2
    // from (0, 2, 0), x 3 and z 7 from (3, 0, 7). SetDefault places the label at once, without
    // easing.
    EXPECT_EQ(label_->transform()->position(), Engine::Vector3(3, 2, 7));
    point->SetPosition({0, 4, 0});
    runtime_.Step();
    const float y = label_->transform()->position().y;
    // After one frame the label must have left 2 but not yet arrived at 4, which tells easing from
    // a jump.
    EXPECT_GT(y, 2.0f);
    EXPECT_LT(y, 4.0f);
    // Easing closes in on its target gradually, so it gets many frames and a small tolerance.
    Settle(600);
    EXPECT_NEAR(label_->transform()->position().y, 4.0f, 1e-3f);

    label_->ChangeLerpSpeed(20.0f);
    EXPECT_EQ(label_->LerpSpeed(), 20.0f);
    label_->SetDefault();
    EXPECT_EQ(label_->LerpSpeed(), ProgressBarController::kDefaultLerpSpeed);

    label_->SetCurrentMoneyProgressBarValue(5.0f);
    label_->SetCurrentMoneyProgressBarValue(2.5f);
    // Money is a running sum, 5 + 2.5 = 7.5. A NaN must be refused, since once added it would turn
    // this and later sums into NaN.
    label_->SetCurrentMoneyProgressBarValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(label_->CurrentMoneyProgressBarValue(), 7.5f);

    auto* plain = Engine::ScriptableObject::CreateInstance<Effects::Material>();
    auto* carried = Engine::ScriptableObject::CreateInstance<Effects::Material>();
    label_->SetMaterials(plain, carried);
    label_->ChangeTextColor(true);
    EXPECT_EQ(label_->HairLengthText()->fontSharedMaterial(), carried);
    label_->ChangeTextColor(false);
    EXPECT_EQ(label_->HairLengthText()->fontSharedMaterial(), plain);

    // Without a reference point the label stays where it is.
    Engine::Destroy(point->gameObject());
    // The point has to be gone before the position is recorded, otherwise a last step towards it
    // could be taken for movement.
    runtime_.Step();
    const Engine::Vector3 before = label_->transform()->position();
    runner_->transform()->SetPosition({-9, 0, 30});
    Settle(5);
    EXPECT_EQ(label_->transform()->position(), before);
}

// --- pick-ups ---

TEST_F(HalvixPlayerHair, EachPickUpKindActsOnceOnARunThroughAndBack) {
    using K = Effects::ParticleCallKind;
    // One row per kind: how to make the pick-up, what must have changed after the run, and how
    // many light haptics it plays. The type change is the row that expects none.
    struct Case {
        const char* name;
        std::function<BaseCollectable*(HalvixPlayerHair&, Engine::Vector3)> make;
        std::function<void(HalvixPlayerHair&)> check;
        int haptics;
    };
    // The rows share one runner, so their order counts. Scissors undo the length, comb needs the
    // mess and soap needs the dirt. The type change comes last because the earlier checks read the
    // porch hair.
    const std::vector<Case> cases = {
        {"length", [](HalvixPlayerHair& f, Engine::Vector3 at) { return f.PickUp<HairLengthCollectableController>("L", at); },
         [](HalvixPlayerHair& f) {
             // From step 2 to 3, and the label from 20 to 10 + 5 * 3 = 25. A second reaction on
             // the way back would give step 4.
             EXPECT_EQ(f.Step(), 3);
             EXPECT_EQ(f.effects_.hairCollect->CountCalls(K::Play), 1);
             EXPECT_EQ(f.label_->CurrentProgressBarValue(), 25.0f);
         },
         1},
        {"scissors", [](HalvixPlayerHair& f, Engine::Vector3 at) { return f.PickUp<HairCutCollectableController>("S", at); },
         [](HalvixPlayerHair& f) {
             EXPECT_EQ(f.Step(), 2);
             EXPECT_EQ(f.effects_.hairCut->CountCalls(K::Play), 1);
             EXPECT_EQ(f.label_->CurrentProgressBarValue(), 20.0f);
         },
         1},
        {"dirt", [](HalvixPlayerHair& f, Engine::Vector3 at) { return f.PickUp<HairDirtCollectableController>("D", at); },
         [](HalvixPlayerHair& f) {
             EXPECT_TRUE(f.porch_->GetHairData().IsDirty());
             EXPECT_EQ(f.effects_.dirt->CountCalls(K::Play), 1);
         },
         1},
        {"mess", [](HalvixPlayerHair& f, Engine::Vector3 at) { return f.PickUp<HairMessCollectableController>("M", at); },
         [](HalvixPlayerHair& f) {
             EXPECT_TRUE(f.porch_->GetHairData().IsMessy());
             EXPECT_EQ(f.effects_.mess->CountCalls(K::Play), 1);
         },
         1},
        {"comb", [](HalvixPlayerHair& f, Engine::Vector3 at) { return f.PickUp<HairCombCollectableController>("C", at); },
         [](HalvixPlayerHair& f) {
             EXPECT_FALSE(f.porch_->GetHairData().IsMessy());
             EXPECT_EQ(f.effects_.comb->CountCalls(K::Play), 1);
         },
         1},
        {"soap", [](HalvixPlayerHair& f, Engine::Vector3 at) { return f.PickUp<HairSoapCollectableController>("W", at); },
         [](HalvixPlayerHair& f) {
             EXPECT_FALSE(f.porch_->GetHairData().IsDirty());
             EXPECT_EQ(f.effects_.dirt->CountCalls(K::Stop), 1);
         },
         1},
        {"hair type", [](HalvixPlayerHair& f, Engine::Vector3 at) {
             auto* p = f.PickUp<HairTypeCollectableController>("T", at);
             // The type is set through its field's name before the item meets the runner. The cast
             // passes the controller type itself and not the test's wrapper around it.
             RunnerTest::SetField(*static_cast<HairTypeCollectableController*>(p), "_hairType", "Afro");
             return p;
         },
         [](HalvixPlayerHair& f) {
             EXPECT_EQ(f.hair_->CurrentIHairOperation(), f.afro_);
             EXPECT_EQ(f.afro_->GetHairData().PartIndex(), 2);
             EXPECT_EQ(f.effects_.hairChange->CountCalls(K::Play), 1);
         },
         0},
    };
    // One run along the track: each pick-up in its own spot, in the table's order.
    Build();
    float z = 20.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each row, so a count of 1 cannot come from an earlier pick-up.
        for (Effects::ParticleSystem* s : {effects_.dirt, effects_.mess, effects_.comb, effects_.hairCut,
                                           effects_.hairChange, effects_.hairCollect})
            s->ClearCalls();
        Effects::Haptics::ClearRecords();
        BaseCollectable* pickUp = c.make(*this, {0, 0, z});
        // The item meets the runner twice here, so the counts of 1 in the checks also show that
        // the second meeting did nothing.
        RunThrough(pickUp->gameObject());
        Settle();
        c.check(*this);
        EXPECT_EQ(Effects::Haptics::CountPlayed(Effects::HapticPreset::LightImpact), c.haptics);
        // The pick-up object itself is still there to be asked after the run; its skin is not.
        EXPECT_TRUE(pickUp->IsCollected());
        EXPECT_EQ(pickUp->Skin(), nullptr);
        z += 20.0f;
    }
}

TEST_F(HalvixPlayerHair, SoapAndDirtStopTheirParticleToCloseWhateverTheFlagSays) {
    Build();
    // Both values of the flag run through the same expectations, so the result cannot depend on
    // it.
    for (bool flag : {false, true}) {
        auto* soap = PickUp<HairSoapCollectableController>("Soap", {0, 0, 50});
        auto* dirt = PickUp<HairDirtCollectableController>("Dirt", {0, 0, 60});
        soap->haveParticleToClose = flag;
        dirt->haveParticleToClose = flag;
        soap->collisionParticleToClose = Effect(soap->gameObject(), "SoapSpray");
        dirt->collisionParticleToClose = Effect(dirt->gameObject(), "DirtSpray");
        soap->collisionParticleToClose->ClearCalls();
        dirt->collisionParticleToClose->ClearCalls();
        // Called directly, without physics, so the spots chosen above play no part in the result.
        soap->TriggerEnter(runner_);
        dirt->TriggerEnter(runner_);
        EXPECT_EQ(soap->collisionParticleToClose->CountCalls(Effects::ParticleCallKind::Stop), 1) << flag;
        EXPECT_EQ(dirt->collisionParticleToClose->CountCalls(Effects::ParticleCallKind::Stop), 1) << flag;
    }
}

TEST_F(HalvixPlayerHair, MoneyPiecesCountOnceAndOnlyForTheRunner) {
    Build();
    GameObject* pieceGo = GameObject::Create("Money");
    pieceGo->transform()->SetPosition({0, 0, 30});
    pieceGo->AddComponent<Physics::SphereCollider>()->SetIsTrigger(true);
    auto* piece = pieceGo->AddComponent<MoneyCollectable>();
    piece->impactValue = 5.0f;
    piece->skin = GameObject::Create("Coin", pieceGo->transform());
    GameObject* sparkleGo = GameObject::Create("Sparkle", pieceGo->transform());
    piece->collisionParticle = sparkleGo->AddComponent<Effects::ParticleSystem>();

    // Something that is not the runner passes: the piece stays.
    GameObject* stranger = GameObject::Create("Stranger");
    // It has a collider but no player controller, so it does overlap the piece and must be turned
    // down for what it is.
    stranger->AddComponent<Physics::SphereCollider>();
    stranger->transform()->SetPosition({0, 0, 30});
    // Frames pass while the two overlap, so the piece has had its chance to react before the
    // stranger is moved away.
    runtime_.Step();
    runtime_.Step();
    stranger->transform()->SetPosition({50, 0, 0});
    runtime_.Step();
    EXPECT_FALSE(piece->CollisionControl);
    EXPECT_EQ(label_->CurrentMoneyProgressBarValue(), 0.0f);

    RunThrough(pieceGo);
    EXPECT_TRUE(piece->CollisionControl);
    // The piece meets the runner twice in the run, so 5 and not 10 shows that it counts once.
    EXPECT_EQ(label_->CurrentMoneyProgressBarValue(), 5.0f);
    // The field is a handle that reads as null once its object is destroyed, so this can be asked
    // after the coin is gone.
    EXPECT_EQ(piece->skin.get(), nullptr);
    EXPECT_EQ(sparkleGo->transform()->parent(), nullptr);  // outlives the piece
    EXPECT_EQ(Effects::Haptics::CountPlayed(Effects::HapticPreset::LightImpact), 1);

    // A runner under a level's root object (a level made from a template) takes pieces too.
    runner_->transform()->SetParent(GameObject::Create("Level")->transform(), true);
    GameObject* secondGo = GameObject::Create("Money2");
    secondGo->AddComponent<Physics::SphereCollider>()->SetIsTrigger(true);
    // This piece has neither skin nor particle and must still count: 5 + 2.5 = 7.5.
    secondGo->AddComponent<MoneyCollectable>()->impactValue = 2.5f;
    RunThrough(secondGo);
    EXPECT_EQ(label_->CurrentMoneyProgressBarValue(), 7.5f);
}

}  // namespace
