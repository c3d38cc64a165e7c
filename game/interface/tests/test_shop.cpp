// The shop screen as authored, tapped by name as a finger script taps it: the random buy charging the price
// its label showed, the advertisement buys ignoring taps while their video plays, the Epic and destroy
// choices, what the runner wears after each change, and the screen opening and closing once each way.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "economy/CharacterUpgradeService.h"
#include "economy/Currency.h"
#include "engine/application.h"
#include "engine/asset.h"
#include "engine/content.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/template.h"
#include "engine/ui.h"
#include "foundation/GameManager.h"
#include "foundation/Halvix.h"
#include "foundation/SaveService.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkSettings.h"
#include "interface/Shop.h"
#include "interface_ads_journal.h"
#include "minigames/CarrierController.h"
#include "runner/BasePlayerController.h"
#include "runner/PlayerHairController.h"
#include "test_support/fields.h"
#include "test_support/game_state.h"
#include "test_support/temp_folder.h"

using namespace HalvixGames;
using Engine::GameObject;

namespace {

// One catalogue row. A row that leaves out the last value, such as {"Pink", ShopType::Good, 200},
// starts locked.
struct Item {
    const char* id;
    ShopType tier;
    float price;
    bool defaultUnlock = false;
};

// Serves both colours and accessories, because the two item types share these four setters.
template <class T>
T MakeItem(const Item& entry) {
    T item;
    item.SetObjectID(entry.id);
    item.SetShopType(entry.tier);
    item.SetPrice(entry.price);
    item.SetDefaultUnlock(entry.defaultUnlock);
    return item;
}

}  // namespace

// The tests build a catalogue, open the authored shop and tap its buttons by object name, then
// compare labels, money, item flags and the advertisement journal. Catalogue must come before Shop
// in a test that uses both, since it creates the upgrade service and its items.
class ShopScreen : public ::testing::Test {
protected:
    // The order matters: the old path is read before it is replaced, and the path points at the
    // temporary folder before the save is deleted. The advertisement journal is set before the
    // GameManager component is added.
    ShopScreen() {
        TestSupport::ResetProcessState();
        previousPath_ = Engine::Application::persistentDataPath();
        Engine::Application::SetPersistentDataPath(dataDir_.path().string());
        SaveService::DeleteSave(false);
        Engine::Content::Install();
        GameManager::SetAds(&ads_);
        GameObject* services = GameObject::Create("Services");
        services->AddComponent<GameManager>();
        services->AddComponent<CurrencyService>();
    }
    // ads_ is a member and dies right after this body, so the static pointer to it has to be
    // cleared first.
    ~ShopScreen() override {
        GameManager::SetAds(nullptr);
        TestSupport::ResetProcessState();
        Engine::Application::SetPersistentDataPath(previousPath_);
    }

    static HalvixCurrency* Money() { return Halvix::GetService<CurrencyService>()->GetCurrency("Money"); }

    /// The upgrade service with one colour category and the front accessory category (the destroy item
    /// first), each accessory with a worn template, and an attachment point for it on a runner object.
    void Catalogue(const std::vector<Item>& colours, const std::vector<Item>& accessories) {
        // A second call in the same test builds another service and points upgrades_ and front_ at
        // the new catalogue.
        auto* colourCategory = Engine::ScriptableObject::CreateInstance<UpgradeableColorObjectData>();
        colourCategory->SetDataId("haircolors");
        std::vector<UpgradeableColorObject> colourItems;
        for (const Item& entry : colours) colourItems.push_back(MakeItem<UpgradeableColorObject>(entry));
        colourCategory->SetUpgradeableColorObjectList(std::move(colourItems));

        front_ = Engine::ScriptableObject::CreateInstance<UpgradeableObjectData>();
        front_->SetDataId(std::string(CharacterUpgradeService::kDestroyCategoryId));
        // The destroy item costs nothing and is unlocked from the start, so it can be chosen
        // without a purchase.
        std::vector<UpgradeableObject> accessoryItems{
            MakeItem<UpgradeableObject>({CharacterUpgradeService::kDestroyItemId.data(), ShopType::Good, 0, true})};
        for (const Item& entry : accessories) accessoryItems.push_back(MakeItem<UpgradeableObject>(entry));
        front_->SetUpgradeableObjectList(std::move(accessoryItems));
        // The loop takes each item by reference, so the worn template is set on the item held by
        // the list and not on a copy. The handler carries the same data and id as the item it
        // belongs to.
        for (UpgradeableObject& item : front_->UpgradeableObjectList()) {
            Engine::Template* worn = Engine::Template::Create(item.ObjectID());
            auto* handler = worn->root()->AddComponent<UpgradeableObjectHandler>();
            handler->SetUpgradeableObjectData(front_);
            handler->SetObjectID(item.ObjectID());
            item.SetObjectTemplate(worn);
        }

        GameObject* go = GameObject::Create("CharacterUpgradeService");
        // The object stays inactive until both lists are set, so the service becomes active with
        // its catalogue already in place.
        go->SetActive(false);
        upgrades_ = go->AddComponent<CharacterUpgradeService>();
        upgrades_->SetUpgradeableObjectDatas({front_});
        upgrades_->SetUpgradeableColorObjectDataList({colourCategory});
        go->SetActive(true);

        // The attachment point is also switched on only after its data reference is set.
        GameObject* point = GameObject::Create("HairAccessoriesFront", GameObject::Create("Runner")->transform());
        point->SetActive(false);
        auto* controller = point->AddComponent<UpgradeableObjectController>();
        // The field is found by its name as a string, so renaming it in
        // UpgradeableObjectController breaks this line at run time and not at compile time.
        TestSupport::SetRef(*controller, "upgradeableObjectData", front_);
        point->SetActive(true);
        controller->Init();
        runtime_.RunFrames(1);  // the service links its items when it starts
    }

    // Returns a value, so it cannot use ASSERT. The null checks let a missing template show up as
    // failed expectations and a null result, which callers use without checking.
    ShopPanelController* Shop() {
        Engine::Template* source = Engine::Assets::LoadTemplate("templates/interface/Shop.json");
        EXPECT_NE(source, nullptr);
        GameObject* copy = source != nullptr ? Engine::Instantiate(source) : nullptr;
        shop_ = copy != nullptr ? copy->GetComponent<ShopPanelController>() : nullptr;
        EXPECT_NE(shop_, nullptr);
        runtime_.RunFrames(1);
        return shop_;
    }

    // The ASSERT ends only this helper, so after a tap on a missing button the test carries on;
    // the name is streamed to show which tap failed.
    static void Tap(const char* name) { ASSERT_TRUE(Engine::TapButton(name)) << name; }
    // A missing object or label gives "?", which matches none of the expected prices and so shows
    // up as a readable mismatch.
    static std::string Label(const char* buttonObject) {
        GameObject* go = Engine::Find(buttonObject);
        const Engine::TextLabel* label = go != nullptr ? go->GetComponentInChildren<Engine::TextLabel>() : nullptr;
        return label != nullptr ? label->text() : std::string("?");
    }
    // A missing object or button also counts as not interactable.
    static bool Interactable(const char* buttonObject) {
        GameObject* go = Engine::Find(buttonObject);
        const Engine::Button* button = go != nullptr ? go->GetComponent<Engine::Button>() : nullptr;
        return button != nullptr && button->interactable();
    }
    // Looks through the Good colours first and then the Epic ones. An unknown id gives null, and
    // the tests dereference the result directly.
    BaseUpgradeableObject* Colour(const char* id) const {
        for (BaseUpgradeableObject* item : upgrades_->GetShopList(ShopType::Good, ShopPart::Color))
            if (item->ObjectID() == id) return item;
        for (BaseUpgradeableObject* item : upgrades_->GetShopList(ShopType::Epic, ShopPart::Color))
            if (item->ObjectID() == id) return item;
        return nullptr;
    }
    UpgradeableObject* Accessory(const char* id) const { return front_->GetObjectByID(id); }

    Engine::Runtime runtime_;
    Engine::LogCapture log_;
    TestSupport::TempFolder dataDir_{"halvix-shop"};
    std::string previousPath_;
    // Records each request and event as a line and holds the video open until Answer is called, so
    // a test decides when and how it ends.
    TestSupport::RewardedJournal ads_;
    // These stay null until Catalogue fills the first two and Shop fills the third.
    CharacterUpgradeService* upgrades_ = nullptr;
    UpgradeableObjectData* front_ = nullptr;
    ShopPanelController* shop_ = nullptr;
};

TEST_F(ShopScreen, TheRandomBuyChargesThePriceItsLabelShowed) {
    Catalogue({{"Pink", ShopType::Good, 200}, {"Blue", ShopType::Good, 500}, {"Gold", ShopType::Epic, 0}}, {});
    Shop()->ActivateShop();
    struct Case {
        double money;
        int seed;
    };
    // With 700 both locked Good colours are affordable, so the draw decides; with 300 only the 200 one is.
    for (const Case c : {Case{700, 1}, Case{700, 2}, Case{700, 3}, Case{700, 4}, Case{300, 5}}) {
        SCOPED_TRACE(c.seed);
        SaveService::DeleteSave(false);  // every colour locked again
        Money()->SetCurrency(c.money, false);
        // The seed is set before the refresh because the refresh makes the draw; seeding after it
        // would leave the chosen colour to whatever state came before.
        Engine::Random::InitState(c.seed);
        shop_->SetRandomPurchaseButtonActiveness(ShopPart::Color);  // the buttons refresh: the item is chosen
        // Read before the tap, since the promise under test is that the buy uses the item already
        // drawn and does not draw again.
        const std::string shown = Label("RandomBuyButton");
        ASSERT_TRUE(shown == "200" || shown == "500") << shown;
        // 300 cannot pay for the 500 colour, so 200 is the only price that may be shown.
        if (c.money < 500) {
            EXPECT_EQ(shown, "200");
        }
        Tap("RandomBuyButton");
        // With 700 and a label of 500, for example, exactly 200 must remain.
        EXPECT_EQ(Money()->Currency(), c.money - std::stod(shown));
        // The two prices differ, so the label alone tells which colour was drawn.
        BaseUpgradeableObject* bought = Colour(shown == "200" ? "Pink" : "Blue");
        EXPECT_TRUE(bought->IsUnlocked());
        EXPECT_TRUE(bought->IsActive());
    }
}

TEST_F(ShopScreen, WithNothingLeftToBuyBothBuyButtonsAreOffAndTheLabelShows500) {
    // Pink is already unlocked and the Epic Gold is not part of these two buys, so there is no
    // candidate although 5000 would pay for it.
    Catalogue({{"Pink", ShopType::Good, 200, true}, {"Gold", ShopType::Epic, 0}}, {});
    Money()->SetCurrency(5000, false);
    Shop()->ActivateShop();
    // No item here costs 500: it is the figure the label falls back to when nothing can be drawn.
    EXPECT_EQ(Label("RandomBuyButton"), "500");
    EXPECT_FALSE(Interactable("RandomBuyButton"));
    EXPECT_FALSE(Interactable("AdBuyButton"));
    EXPECT_EQ(Label("AdBuyButton"), "1000");

    // Items locked but the money below the advertisement price: the ad buy stays off too.
    shop_->DeactivateShop();
    Catalogue({{"Blue", ShopType::Good, 2000}}, {});
    // One below the advertisement price of 1000, the nearest whole amount that must not be enough.
    Money()->SetCurrency(999, false);
    shop_->SetAdPurchaseButtonActiveness(ShopPart::Color);
    EXPECT_FALSE(Interactable("AdBuyButton"));
}

TEST_F(ShopScreen, AnAdvertisementBuyIgnoresASecondTapUntilItsVideoAnswers) {
    Catalogue({{"Pink", ShopType::Good, 200}, {"Gold", ShopType::Epic, 0}}, {});
    Money()->SetCurrency(2500, false);
    Shop()->ActivateShop();
    ASSERT_TRUE(Interactable("AdBuyButton"));

    Tap("AdBuyButton");
    Tap("AdBuyButton");  // the video is still playing
    // One line for two taps: the second made no request.
    EXPECT_EQ(ads_.lines, std::vector<std::string>{"rewarded claim_good_object_rewarded"});
    ads_.Answer(false);  // declined: nothing changes
    EXPECT_FALSE(Colour("Pink")->IsUnlocked());
    EXPECT_EQ(Money()->Currency(), 2500.0);

    // Emptied so that the next comparison holds only the accepted attempt.
    ads_.lines.clear();
    Tap("AdBuyButton");
    ads_.Answer(true);
    EXPECT_EQ(ads_.lines, (std::vector<std::string>{
                              "rewarded claim_good_object_rewarded",
                              "event custom_rewarded_watched placementID=claim_good_object_rewarded claim_object_name=Pink level= levelIndex=0"}));
    EXPECT_TRUE(Colour("Pink")->IsUnlocked());
    // 2500 - 1000 = 1500: this buy charges the advertisement price, not the 200 that Pink costs in
    // the random buy.
    EXPECT_EQ(Money()->Currency(), 1500.0);

    // An Epic colour's own button: one request however often it is tapped before the answer.
    Tap("TabEpic");
    ads_.lines.clear();
    // Item buttons are named "Item" followed by the id in lower case, so Gold becomes Itemgold.
    Tap("Itemgold");
    EXPECT_FALSE(Interactable("Itemgold"));
    // Calls the handler directly, so the check does not depend on the button being switched off.
    shop_->WatchAdButtonTap();  // the buy button is ignored while the Epic video plays
    EXPECT_EQ(ads_.lines, std::vector<std::string>{"rewarded claim_epic_object_rewarded"});
    ads_.Answer(true);
    EXPECT_TRUE(Colour("Gold")->IsUnlocked());
    EXPECT_TRUE(Colour("Gold")->IsActive());
    // Only one of the two colours is active: choosing Gold takes the flag from Pink, which stays
    // unlocked.
    EXPECT_FALSE(Colour("Pink")->IsActive());
}

TEST_F(ShopScreen, TheRunnerWearsWhatTheShopLastChose) {
    Catalogue({}, {{"Bow", ShopType::Good, 200}, {"Crown", ShopType::Epic, 0}});
    // Exactly the price of the Bow, so the buy must accept equality and leave 0.
    Money()->SetCurrency(200, false);
    Shop()->ActivateShop();
    Tap("AccessoriesPageButton");
    EXPECT_EQ(upgrades_->WornSummary(), "nothing");

    Tap("RandomBuyButton");  // the only Good accessory left
    // The frames give the runner time to change before what it wears is read; the waits below do
    // the same.
    runtime_.RunFrames(30);
    EXPECT_TRUE(Accessory("Bow")->IsActive());
    EXPECT_EQ(Money()->Currency(), 0.0);
    EXPECT_NE(upgrades_->WornSummary().find("Bow"), std::string::npos) << upgrades_->WornSummary();

    // The destroy item takes every accessory off; the Epic crown then clears it again.
    Tap("Itemdestroyaccessoriesbutton");
    runtime_.RunFrames(30);
    // The destroy item is itself marked active, as the sign that nothing is worn, and so
    // WornSummary reports "nothing" while one item is active.
    EXPECT_TRUE(Accessory(CharacterUpgradeService::kDestroyItemId.data())->IsActive());
    EXPECT_FALSE(Accessory("Bow")->IsActive());
    EXPECT_EQ(upgrades_->WornSummary(), "nothing");

    Tap("TabEpic");
    Tap("Itemcrown");
    ads_.Answer(true);
    runtime_.RunFrames(30);
    EXPECT_TRUE(Accessory("Crown")->IsActive());
    EXPECT_FALSE(Accessory(CharacterUpgradeService::kDestroyItemId.data())->IsActive());
    EXPECT_NE(upgrades_->WornSummary().find("Crown"), std::string::npos) << upgrades_->WornSummary();

    // Kept across runs: the flags are in the save store.
    const std::string prefix = Engine::Application::identifier() + ".upgradeableobjects.crown";
    // The key is built from the application identifier, the item's lower-case id and the flag's
    // name. The default is false, so a key that was never written fails the check.
    EXPECT_TRUE(SaveService::Get<bool>(prefix + ".IsUnlocked", false));
    EXPECT_TRUE(SaveService::Get<bool>(prefix + ".IsActive", false));
}

TEST_F(ShopScreen, TheShopOpensOnceAndClosesOnce) {
    Catalogue({{"Pink", ShopType::Good, 200}}, {});
    Money()->SetCurrency(200, false);
    Shop();
    std::vector<bool> changes;
    // Subscribed before the first opening, so the list holds each change the test causes.
    shop_->OpenChanged().Subscribe([&changes](bool open) { changes.push_back(open); });
    EXPECT_EQ(Engine::Find("ShopContent"), nullptr) << "closed at start";
    // The same image is read again at the end, after the purchase has used up the money.
    const Engine::Image* badge = Engine::Find("ShopBadge")->GetComponent<Engine::Image>();
    EXPECT_TRUE(badge->enabled()) << "the colour is affordable";

    Tap("ShopButton");
    // A second request while the shop is open must not raise the event again.
    shop_->ActivateShop();
    EXPECT_TRUE(shop_->IsOpen());
    EXPECT_NE(Engine::Find("ShopContent"), nullptr);
    EXPECT_EQ(Engine::Find("ShopButton"), nullptr) << "hidden while the shop is open";
    ASSERT_EQ(shop_->ActiveBaseShopController()->Tabs().size(), 2u);
    // Kept only to compare identity: a rebuilt page would hold a different tab object, even with
    // the same number of tabs.
    const TabButtonController* firstTab = shop_->ActiveBaseShopController()->Tabs().front().get();
    Tap("ColorsPageButton");  // the page already shown: nothing is rebuilt
    ASSERT_EQ(shop_->ActiveBaseShopController()->Tabs().size(), 2u);
    EXPECT_EQ(shop_->ActiveBaseShopController()->Tabs().front().get(), firstTab);

    Tap("RandomBuyButton");  // the last affordable item
    Tap("ShopBackButton");
    shop_->DeactivateShop();
    EXPECT_FALSE(shop_->IsOpen());
    EXPECT_EQ(Engine::Find("ShopContent"), nullptr);
    EXPECT_NE(Engine::Find("ShopButton"), nullptr);
    EXPECT_FALSE(badge->enabled()) << "nothing left to afford once the shop closed";
    // Two openings and two closings were asked for, but just one change each way is reported.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(ShopScreen, TheShowcaseBorrowsTheRunnersHairAndHandsItBackExactly) {
    ASSERT_NE(Engine::SceneManager::LoadScene("RunnerDemo"), nullptr);
    runtime_.Step();
    auto* runner = Engine::FindObjectOfType<PlayerController>();
    ASSERT_NE(runner, nullptr);
    ASSERT_NE(runner->PlayerHairController(), nullptr);
    Engine::Transform* hair = runner->PlayerHairController()->HairParent()->transform();
    // None of these values is the default, so a return that merely reset the transform would fail.
    // They are set before the copies below are taken.
    hair->SetLocalPosition(Engine::Vector3(0.25f, 1.5f, -0.125f));
    hair->SetLocalRotation(Engine::Quaternion::Euler(Engine::Vector3(10, 20, 30)));
    hair->SetLocalScale(Engine::Vector3(1.5f, 0.5f, 2));
    const Engine::Transform* parent = hair->parent();
    const Engine::Vector3 position = hair->localPosition();
    const Engine::Quaternion rotation = hair->localRotation();
    const Engine::Vector3 scale = hair->localScale();

    auto* showcase = Engine::Instantiate(Engine::Assets::LoadTemplate("templates/interface/ShopShowcase.json"))->GetComponent<ShopGameState>();
    ASSERT_NE(showcase, nullptr);
    // The showcase is destroyed after it exits, and the Ref lets the last line see that without
    // touching the raw pointer.
    const Engine::Ref<ShopGameState> showcaseRef(showcase);
    // The character has to be set before OnEnter, which moves that runner's hair.
    showcase->SetCharacter(runner);
    showcase->OnEnter();
    ASSERT_NE(showcase->CarrierController(), nullptr);
    // While borrowed, the hair hangs from the carrier's target with its own offset and scale
    // cleared, so the target alone decides where it appears.
    EXPECT_EQ(hair->parent(), showcase->CarrierController()->HairTargetTransform());
    EXPECT_EQ(hair->localPosition(), Engine::Vector3(0, 0, 0));
    EXPECT_EQ(hair->localScale(), Engine::Vector3(1, 1, 1));
    EXPECT_EQ(showcase->CarrierController()->gameObject()->layer(), ShopGameState::kShowcaseLayer);

    showcase->OnExit();
    // Parent, position, rotation and scale must all come back; the parent matters most, as the
    // other three are relative to it.
    EXPECT_EQ(hair->parent(), parent);
    EXPECT_EQ(hair->localPosition(), position);
    EXPECT_EQ(hair->localRotation(), rotation);
    EXPECT_EQ(hair->localScale(), scale);
    runtime_.Step();
    EXPECT_EQ(showcaseRef.get(), nullptr);
}

TEST_F(ShopScreen, ABadRemoteAdvertisementPriceKeeps1000) {
    HalvixFrameworkSettings& settings = Framework::HalvixFramework::Settings();
    const Engine::TypeInfo* info = Engine::Registry::TypeOf<HalvixFrameworkSettings>();
    // This reference points into the live settings through the type registry, so each assignment
    // below changes what AdPrice reads. The field is looked up by a string and must keep that
    // name.
    float& price = *static_cast<float*>(info->FindField("colorItemAdPrice")->Address(info->Cast(settings)));
    struct Case {
        float remote;
        float used;
    };
    // Zero is a valid price and is used as it stands; a negative number, NaN and infinity are
    // refused, and 1000 takes their place.
    for (const Case c : {Case{250.0f, 250.0f}, Case{0.0f, 0.0f}, Case{-5.0f, 1000.0f},
                         Case{std::numeric_limits<float>::quiet_NaN(), 1000.0f}, Case{std::numeric_limits<float>::infinity(), 1000.0f}}) {
        SCOPED_TRACE(c.remote);
        price = c.remote;
        EXPECT_EQ(ShopPanelController::AdPrice(ShopPart::Color), c.used);
    }
    // The settings outlive this test, and the last case leaves infinity in them, so the usual
    // price is put back for the tests that follow.
    price = 1000.0f;
}
