/*
 * Exercises the registry of level items and the pick-ups, gates and mini-game states it lists.
 * Items are built under one container object while waking is suspended; when the suspender's block
 * ends they wake together with the ItemService, which gathers the active ones into typed lists.
 * The tests then collect or destroy items and check that the service's bulk operations reach the
 * live entries and pass over the rest. Services are registered in the shared Halvix registry, so
 * the fixture clears it around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/haptics.h"
#include "effects/particles.h"
#include "engine/engine.h"
#include "foundation/Halvix.h"
#include "minigames/CarrierController.h"
#include "minigames/GameStates.h"
#include "physics/collider.h"
#include "runner/Collectables.h"
#include "runner/Gates.h"
#include "runner/ItemContainer.h"
#include "runner/ItemService.h"

using namespace HalvixGames;
using Engine::GameObject;

namespace {

// A comb that counts the contacts it receives.
class CountingComb : public HairCombCollectableController {
public:
    int contacts = 0;
    // Fills the inherited references directly, in place of loaded content, so that the test can
    // watch the skin, the collider and the burst.
    void Wire(GameObject* skin, Physics::Collider* collider, Effects::ParticleSystem* particle) {
        _skin = skin;
        _collider = collider;
        _collisionParticle = particle;
    }
    // Counts first and then runs the normal pick-up code, so the comb still collects itself and
    // the count covers each contact delivered.
    void TriggerEnter(BasePlayerController* runner) override {
        ++contacts;
        HairCombCollectableController::TriggerEnter(runner);
    }
};

// A slap duel that records the steps it is asked to colour its label for.
class ItemRecordingSlap : public SlapGameState {
public:
    std::vector<int> steps;
    // Replaces the colouring with a record and does not call the base, so the test needs no label
    // object.
    void ChangeTextColor(int playerHairIndex) override { steps.push_back(playerHairIndex); }
};

// Stands in for the runner's contact sensor: hands each new contact to the first receiver on the other object.
class ContactSensor : public Engine::Component, public Physics::ITriggerListener {
public:
    // The receiver is given a null runner, which the pick-ups in these tests must accept. Objects
    // without an ITriggerable are ignored.
    void OnTriggerEnter(Physics::Collider& other) override {
        if (ITriggerable* receiver = other.gameObject()->GetComponent<ITriggerable>()) receiver->TriggerEnter(nullptr);
    }
};

class HalvixRunnerItems : public ::testing::Test {
protected:
    // The service registry is reached through static calls and outlives a single test, so a
    // service left by an earlier test must not be found here.
    HalvixRunnerItems() { Halvix::Clear(); }
    // The destructor body runs before the members are destroyed, so the registry is emptied while
    // runtime_ still exists.
    ~HalvixRunnerItems() override { Halvix::Clear(); }

    // Makes the container on first use and returns the same object afterwards. The name matters as
    // much as the component: the service looks the object up by kObjectName.
    GameObject* Container() {
        if (!container_) {
            container_ = GameObject::Create(std::string(ItemContainer::kObjectName));
            container_->AddComponent<ItemContainer>();
        }
        return container_;
    }
    // Without a parent the item goes directly under the container, creating it if needed. Items
    // that the service should list must be made while waking is suspended, because later ones are
    // not added.
    template <class T>
    T* Item(const std::string& name, GameObject* parent = nullptr) {
        GameObject* go = GameObject::Create(name, (parent ? parent : Container())->transform());
        return go->AddComponent<T>();
    }
    ItemService* Service() { return GameObject::Create("Services")->AddComponent<ItemService>(); }

    // A length pick-up with one skin per given hair type, all skins hidden.
    HairLengthCollectableController* LengthPickUp(const std::string& name, std::vector<HairType> types) {
        // The skin types go in as JSON through the field's registry entry, the same kind of data a
        // level would carry, and the object links are filled in afterwards through the field's
        // address.
        HairLengthCollectableController* pickUp = Item<HairLengthCollectableController>(name);
        nlohmann::json records = nlohmann::json::array();
        for (HairType type : types) {
            GameObject* skin = GameObject::Create(name + "." + std::string(HairTypeName(type)), pickUp->transform());
            skin->SetActive(false);
            skins_.push_back(skin);
            records.push_back({{"_hairType", std::string(HairTypeName(type))}});
        }
        const Engine::TypeInfo* type = Engine::Registry::TypeOf<HairLengthCollectableController>();
        const Engine::FieldInfo* field = type->FindField("_hairCollectableSkinDataList");
        EXPECT_TRUE(field->Set(*pickUp, records));
        // The skin objects are linked the way the content loader links object references.
        auto* list = static_cast<std::vector<HairCollectableSkinData>*>(field->Address(type->Cast(*pickUp)));
        // skins_ collects the skins of all pick-ups, and the newest ones at its end belong to this
        // list. For a second pick-up with two skins, skins_ holds 4, so the indices are 4 - 2 + 0
        // = 2 and 3.
        for (std::size_t i = 0; i < list->size(); ++i) (*list)[i]._hairSkin = skins_[skins_.size() - list->size() + i];
        return pickUp;
    }

    Engine::Runtime runtime_;
    Engine::LogCapture log_;
    GameObject* container_ = nullptr;
    std::vector<GameObject*> skins_;
};

TEST_F(HalvixRunnerItems, RegistryListsEveryActiveItemUnderTheContainerByTypeInHierarchyOrder) {
    ItemService* service = nullptr;
    HairLengthCollectableController *lengthA = nullptr, *lengthB = nullptr;
    GateController* gate = nullptr;
    SlapGameState* slap = nullptr;
    HairCombCollectableController* comb = nullptr;
    HairDirtCollectableController* dirt = nullptr;
    ItemRecordingSlap* derivedSlap = nullptr;
    {
        // As in a scene load: every object exists before anything wakes.
        Engine::WakeSuspender suspend;
        service = Service();
        lengthA = Item<HairLengthCollectableController>("LengthA");
        gate = Item<GateController>("Gate");
        GameObject* section = GameObject::Create("Section", Container()->transform());
        comb = Item<HairCombCollectableController>("Comb", section);
        // Dirt hangs below Comb, which hangs below Section, so the search has to go deeper than
        // the container's direct children.
        dirt = Item<HairDirtCollectableController>("Dirt", comb->gameObject());
        slap = Item<SlapGameState>("Slap");
        derivedSlap = Item<ItemRecordingSlap>("DerivedSlap");
        // Three ways of being left out follow: an item that is itself inactive, an active item
        // under an inactive parent, and an active item outside the container.
        Item<HairLengthCollectableController>("Hidden")->gameObject()->SetActive(false);
        GameObject* hiddenSection = GameObject::Create("HiddenSection", Container()->transform());
        Item<HairSoapCollectableController>("SoapUnderHidden", hiddenSection);
        hiddenSection->SetActive(false);
        lengthB = Item<HairLengthCollectableController>("LengthB");
        GameObject::Create("Outside")->AddComponent<HairMessCollectableController>();
    }
    ASSERT_EQ(Halvix::GetService<ItemService>(), service);
    EXPECT_EQ(service->GetItemContainer(), Container()->GetComponent<ItemContainer>());

    std::vector<std::string> order;
    for (const auto& entry : service->BaseItemList()) order.push_back(entry->name());
    // The order is depth first: Dirt comes right after its parent Comb and before Slap, the next
    // child of the container.
    EXPECT_EQ(order, (std::vector<std::string>{"LengthA", "Gate", "Comb", "Dirt", "Slap", "DerivedSlap", "LengthB"}));

    ASSERT_EQ(service->HairLengthCollectableControllerList().size(), 2u);
    EXPECT_EQ(service->HairLengthCollectableControllerList()[0].get(), lengthA);
    EXPECT_EQ(service->HairLengthCollectableControllerList()[1].get(), lengthB);
    ASSERT_EQ(service->GateControllerList().size(), 1u);
    EXPECT_EQ(service->GateControllerList()[0].get(), gate);
    ASSERT_EQ(service->HairCombCollectableControllerList().size(), 1u);
    EXPECT_EQ(service->HairCombCollectableControllerList()[0].get(), comb);
    ASSERT_EQ(service->HairDirtCollectableControllerList().size(), 1u);
    EXPECT_EQ(service->HairDirtCollectableControllerList()[0].get(), dirt);
    // Derived kinds land in their base kind's list.
    ASSERT_EQ(service->SlapGameStateList().size(), 2u);
    EXPECT_EQ(service->SlapGameStateList()[0].get(), slap);
    EXPECT_EQ(service->SlapGameStateList()[1].get(), derivedSlap);
    EXPECT_TRUE(service->HairSoapCollectableControllerList().empty());
    EXPECT_TRUE(service->HairMessCollectableControllerList().empty());
    EXPECT_TRUE(service->PaintGateControllerList().empty());
    EXPECT_TRUE(service->CarrierGameStateList().empty());

    // Every item cached the registry when it woke.
    EXPECT_EQ(lengthA->GetItemService(), service);
    EXPECT_EQ(dirt->GetItemService(), service);

    // An item made after the start is never added.
    Item<HairLengthCollectableController>("Late");
    EXPECT_EQ(service->HairLengthCollectableControllerList().size(), 2u);
    EXPECT_EQ(service->BaseItemList().size(), 7u);
}

TEST_F(HalvixRunnerItems, CollectedAndDestroyedLengthPickUpsAreNotReskinned) {
    ItemService* service = nullptr;
    HairLengthCollectableController *collected = nullptr, *destroyed = nullptr, *live = nullptr;
    {
        Engine::WakeSuspender suspend;
        service = Service();
        collected = LengthPickUp("Collected", {HairType::Afro, HairType::Braid});
        destroyed = LengthPickUp("Destroyed", {HairType::Afro, HairType::Braid});
        live = LengthPickUp("Live", {HairType::Afro, HairType::Braid});
    }
    // Kept before the pick-up is collected, so that the test can check later that this skin was
    // never switched on.
    GameObject* collectedBraid = collected->HairCollectableSkinDataList()[1].HairSkin();
    ASSERT_EQ(service->HairLengthCollectableControllerList().size(), 3u);

    // Collecting removes the pick-up from its list at once, so three entries become two and the
    // destroyed one moves to the front.
    collected->TriggerEnter(nullptr);
    ASSERT_EQ(service->HairLengthCollectableControllerList().size(), 2u);
    EXPECT_EQ(service->HairLengthCollectableControllerList()[0].get(), destroyed);

    Engine::Destroy(destroyed->gameObject());
    // Destroy() takes effect as the frame runs, so a step is needed before the reference reads as
    // dead.
    runtime_.Step();
    // A destroyed entry stays in its list as a dead reference.
    ASSERT_EQ(service->HairLengthCollectableControllerList().size(), 2u);
    EXPECT_EQ(service->HairLengthCollectableControllerList()[0].get(), nullptr);

    // The walk meets a dead reference first and must go on to the live pick-up. The collected one
    // has left the list, so its braid skin stays hidden.
    service->ChangeHairLengthCollectableSkins(HairType::Braid);
    EXPECT_FALSE(collectedBraid->activeSelf());
    EXPECT_EQ(collected->CurrentHairGO(), nullptr);
    ASSERT_NE(live->CurrentHairGO(), nullptr);
    EXPECT_EQ(live->CurrentHairGO()->name(), "Live.Braid");
    EXPECT_TRUE(live->CurrentHairGO()->activeSelf());

    service->ChangeHairLengthCollectableSkins(HairType::Afro);
    // Changing the type swaps skins: the Afro skin is now current and the Braid skin shown before
    // is switched off again.
    EXPECT_EQ(live->CurrentHairGO()->name(), "Live.Afro");
    EXPECT_FALSE(live->HairCollectableSkinDataList()[1].HairSkin()->activeSelf());
    // No skin for the type: no skin shown at all.
    service->ChangeHairLengthCollectableSkins(HairType::Porch);
    EXPECT_EQ(live->CurrentHairGO(), nullptr);
    EXPECT_FALSE(live->HairCollectableSkinDataList()[0].HairSkin()->activeSelf());
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0u);
}

TEST_F(HalvixRunnerItems, HairTypePickUpReskinsEveryLivePickUpThenDisappears) {
    HairTypeCollectableController* typePickUp = nullptr;
    HairLengthCollectableController* length = nullptr;
    {
        Engine::WakeSuspender suspend;
        Service();
        length = LengthPickUp("Length", {HairType::Ponytail});
        typePickUp = Item<HairTypeCollectableController>("Type");
        // The type is set by its name through the registry while waking is still suspended, so it
        // is in place before the pick-up wakes.
        ASSERT_TRUE(Engine::Registry::TypeOf<HairTypeCollectableController>()->FindField("_hairType")->Set(*typePickUp, "Ponytail"));
    }
    // The contact reaches the length pick-up by way of the service, whose list is walked with the
    // type pick-up's own hair type.
    typePickUp->TriggerEnter(nullptr);
    ASSERT_NE(length->CurrentHairGO(), nullptr);
    EXPECT_EQ(length->CurrentHairGO()->name(), "Length.Ponytail");
    EXPECT_TRUE(typePickUp->IsCollected());
}

TEST_F(HalvixRunnerItems, PickUpActsOnFirstContactOnlyBecauseItsColliderGoesOff) {
    CountingComb* comb = nullptr;
    GameObject* skin = nullptr;
    ItemService* service = nullptr;
    {
        Engine::WakeSuspender suspend;
        service = Service();
        comb = Item<CountingComb>("Comb");
        Physics::BoxCollider* box = comb->gameObject()->AddComponent<Physics::BoxCollider>();
        // The collider has to be a trigger for the runner's sensor to be told of the overlap
        // through OnTriggerEnter.
        box->SetIsTrigger(true);
        skin = GameObject::Create("CombSkin", comb->transform());
    }
    Effects::ParticleSystem* burst = GameObject::Create("Burst", comb->transform())->AddComponent<Effects::ParticleSystem>();
    // The wiring comes after waking and before the first contact, which uses the skin, the
    // collider and the burst.
    comb->Wire(skin, comb->GetComponent<Physics::Collider>(), burst);
    burst->ClearCalls();  // it played on waking
    Effects::Haptics::ClearRecords();
    ASSERT_EQ(service->HairCombCollectableControllerList().size(), 1u);

    GameObject* runner = GameObject::Create("Runner");
    runner->transform()->SetPosition({0, 0, -5});
    runner->AddComponent<Physics::SphereCollider>();
    runner->AddComponent<ContactSensor>();

    // Run through the pick-up, back, and through again.
    for (float z : {-5.0f, 0.0f, 0.2f, 5.0f, 0.0f, -5.0f, 0.0f}) {
        runner->transform()->SetPosition({0, 0, z});
        runtime_.Step();
    }
    EXPECT_EQ(comb->contacts, 1);
    EXPECT_EQ(Effects::Haptics::CountPlayed(Effects::HapticPreset::LightImpact), 1);
    EXPECT_EQ(burst->CountCalls(Effects::ParticleCallKind::Play), 1);
    EXPECT_TRUE(comb->IsCollected());
    EXPECT_FALSE(comb->GetCollider()->enabled());
    EXPECT_EQ(comb->Skin(), nullptr);  // destroyed
    EXPECT_TRUE(service->HairCombCollectableControllerList().empty());
}

TEST_F(HalvixRunnerItems, CarrierBulkOperationsSkipMissingAndDeadCarriers) {
    ItemService* service = nullptr;
    CarrierController *waiting = nullptr, *gone = nullptr;
    {
        Engine::WakeSuspender suspend;
        service = Service();
        for (const char* name : {"WithCarrier", "WithoutCarrier", "WithDeadCarrier"}) {
            CarrierGameState* state = Item<CarrierGameState>(name);
            // This state stays in the service's list with no carrier set, which gives the bulk
            // calls their missing case.
            if (std::string(name) == "WithoutCarrier") continue;
            CarrierController* carrier =
                GameObject::Create(std::string(name) + ".Carrier", state->transform())->AddComponent<CarrierController>();
            state->SetCarrierController(carrier);
            (std::string(name) == "WithCarrier" ? waiting : gone) = carrier;
        }
    }
    ASSERT_EQ(service->CarrierGameStateList().size(), 3u);
    // Only the carrier's object dies. Its state stays listed and now points at a dead carrier.
    Engine::DestroyImmediate(gone->gameObject());

    service->DeactivateCarriers();
    // Deactivating shrinks the carrier first, so the time has to run before it is inactive.
    // Activating switches it on at once and grows it afterwards, which is why activeSelf is
    // checked below before any time passes.
    runtime_.RunFor(0.45f);
    EXPECT_FALSE(waiting->gameObject()->activeSelf());
    EXPECT_NEAR(waiting->transform()->localScale().x, 0.0f, 1e-5f);

    service->ActivateCarriers();
    EXPECT_TRUE(waiting->gameObject()->activeSelf());
    runtime_.RunFor(0.45f);
    EXPECT_NEAR(waiting->transform()->localScale().y, CarrierController::kShownScale, 1e-5f);
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0u);
}

TEST_F(HalvixRunnerItems, SlapLabelsAreRecolouredWithTheRunnersStepSkippingDeadStates) {
    ItemService* service = nullptr;
    ItemRecordingSlap *first = nullptr, *second = nullptr, *third = nullptr;
    {
        Engine::WakeSuspender suspend;
        service = Service();
        first = Item<ItemRecordingSlap>("First");
        second = Item<ItemRecordingSlap>("Second");
        third = Item<ItemRecordingSlap>("Third");
    }
    Engine::DestroyImmediate(second->gameObject());
    // First and Third each record 6; the dead Second between them must not end the walk.
    service->ChangeSlapGameStateTextColor(6);
    // A state may leave its list while the walk is on; the walk stays in bounds.
    first->steps.clear();
    // The cast gives the pointer the list's own element type. Third is now out of the list but
    // still alive, so it keeps its earlier 6 and does not receive the 7.
    ItemService::RemoveFromList(service->SlapGameStateList(), static_cast<SlapGameState*>(third));
    service->ChangeSlapGameStateTextColor(7);
    EXPECT_EQ(first->steps, (std::vector<int>{7}));
    EXPECT_EQ(third->steps, (std::vector<int>{6}));
    EXPECT_EQ(service->SlapGameStateList().size(), 2u);  // First and the dead Second
}

TEST_F(HalvixRunnerItems, WithoutTheContainerObjectTheRegistryIsEmptyAndSaysSo) {
    // A container component on an object of another name is not the container.
    GameObject::Create("Items")->AddComponent<ItemContainer>();
    ItemService* service = Service();
    EXPECT_TRUE(log_.Contains(Engine::LogType::Error, "no object \"ItemContainer\""));
    EXPECT_EQ(service->GetItemContainer(), nullptr);
    EXPECT_TRUE(service->BaseItemList().empty());
    // With empty lists the bulk calls have nothing to do and must simply return.
    service->ChangeHairLengthCollectableSkins(HairType::Braid);
    service->ChangeSlapGameStateTextColor(3);
    service->ActivateCarriers();
    service->DeactivateCarriers();

    // A container object without the component counts as missing too.
    Halvix::Clear();
    // Emptying the registry and the log first means that the one error counted below comes from
    // the second service alone.
    log_.Clear();
    // This time the name matches but no ItemContainer is attached, the reverse of the case above.
    GameObject::Create(std::string(ItemContainer::kObjectName));
    GameObject::Create("More")->AddComponent<ItemService>();
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 1u);
}

}  // namespace
