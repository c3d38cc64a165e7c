// Cosmetic items and the character upgrade service: stored flags and their keys, affordability, the
// categories' one active item, the shop queries, the duplicate-key check, the worn objects at the runner's
// attachment points and the chest offer of a level.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/CharacterUpgradeService.h"
#include "economy/Currency.h"
#include "engine/application.h"
#include "engine/asset.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "foundation/SaveService.h"
#include "runner/HairType.h"
#include "test_support/game_state.h"
#include "test_support/save_folder.h"
#include "economy_levels.h"

using namespace HalvixGames;

namespace {

// Gives each test a clean process state, a running engine, a log capture and its own save folder.
// The helpers build items and categories in code, so a test states only the ids, tiers and prices
// it depends on.
class HalvixCosmetics : public ::testing::Test {
protected:
    // The members are constructed before this body runs, so the reset takes place with the
    // runtime, log capture and save folder already in place.
    HalvixCosmetics() {
        TestSupport::ResetProcessState();
    }
    // This body runs before the members are destroyed, so the state is reset while the engine
    // still exists.
    ~HalvixCosmetics() override {
        TestSupport::ResetProcessState();
    }

    /// A currency service (the game settings' Money) holding amount.
    static void SetMoney(double amount) {
        // The service is created once per test; later calls only change the amount, which lets a
        // test walk through several balances.
        if (!Halvix::HasService<CurrencyService>()) Engine::GameObject::Create("CurrencyService")->AddComponent<CurrencyService>();
        HalvixCurrency* money = Halvix::GetService<CurrencyService>()->GetCurrency("Money");
        // A failed ASSERT returns from this helper only, so the calling test would go on after it.
        ASSERT_NE(money, nullptr);
        money->SetCurrency(amount, false);
    }

    // Returned by value: the item belongs to no category until it is put in a list and a service
    // has started with it.
    static UpgradeableObject Accessory(const std::string& id, ShopType tier, float price, bool defaultUnlock = false) {
        UpgradeableObject item;
        item.SetObjectID(id);
        item.SetShopType(tier);
        item.SetPrice(price);
        item.SetDefaultUnlock(defaultUnlock);
        return item;
    }

    static UpgradeableColorObject Colour(const std::string& id, ShopType tier, float price, ColorType type, Engine::Color colour) {
        UpgradeableColorObject item;
        item.SetObjectID(id);
        item.SetShopType(tier);
        item.SetPrice(price);
        item.SetColorData(ColorData(colour, type));
        return item;
    }

    // The data id is the part before the slash in duplicate-key reports such as "top/bigbow", and
    // also names the category in the worn summary.
    static UpgradeableObjectData* Category(const std::string& dataId, std::vector<UpgradeableObject> items) {
        auto* category = Engine::ScriptableObject::CreateInstance<UpgradeableObjectData>();
        category->SetDataId(dataId);
        category->SetUpgradeableObjectList(std::move(items));
        return category;
    }

    /// Gives every item of the category a worn template (a root with its handler) and a chest template.
    static void GiveTemplates(UpgradeableObjectData* category) {
        // The loop variable has to be a reference, because the template must be set on the stored
        // item and not on a copy.
        for (UpgradeableObject& item : category->UpgradeableObjectList()) {
            Engine::Template* worn = Engine::Template::Create(item.ObjectID());
            auto* handler = worn->root()->AddComponent<UpgradeableObjectHandler>();
            // The handler on the template root carries the category and the id, so the item can be
            // found again from a handler alone, as the chest offer tests do.
            handler->SetUpgradeableObjectData(category);
            handler->SetObjectID(item.ObjectID());
            item.SetObjectTemplate(worn);
        }
    }

    CharacterUpgradeService* Service(std::vector<Engine::Ref<UpgradeableObjectData>> accessories,
                                     std::vector<Engine::Ref<UpgradeableColorObjectData>> colours = {}) {
        Engine::GameObject* go = Engine::GameObject::Create("CharacterUpgradeService");
        // The object stays inactive while the lists are filled in, so the component does not wake
        // up with empty lists.
        go->SetActive(false);
        auto* service = go->AddComponent<CharacterUpgradeService>();
        service->SetUpgradeableObjectDatas(std::move(accessories));
        service->SetUpgradeableColorObjectDataList(std::move(colours));
        go->SetActive(true);
        runtime_.RunFrames(1);  // the service links its items when it starts
        return service;
    }

    // Construction follows this order and destruction reverses it: the runtime exists before the
    // log capture and save folder and outlives both.
    Engine::Runtime runtime_;
    Engine::LogCapture log_;
    TestSupport::SaveFolder saveFolder_{"halvix-cosmetics"};
};

// Counts error lines that contain text. An empty text is found in every message, so it counts all
// errors; the catalogue test uses this to ask for none.
int ErrorCount(const Engine::LogCapture& log, const std::string& text) {
    int n = 0;
    for (const Engine::LogLine& line : log.lines())
        if (line.type == Engine::LogType::Error && line.message.find(text) != std::string::npos) ++n;
    return n;
}

// The key of an item is its id without white space, percent-escaped and in lower case. Changing
// this rule would cut existing saves off from their items.
TEST_F(HalvixCosmetics, ItemKeysDropWhiteSpaceEscapeAndLowerCase) {
    struct Case {
        const char* id;
        const char* key;
    };
    // The escapes come out in lower case too: a plus sign is byte 2B and becomes %2b, and the two
    // UTF-8 bytes of the accented letter become %c3%a9. Hyphen, underscore, dot and tilde need no
    // escape, and an empty id gives an empty key.
    const Case cases[] = {
        {"Bow", "bow"},
        {"Big Bow", "bigbow"},
        {" big\tBOW\n", "bigbow"},
        {"Bow+Ribbon", "bow%2bribbon"},
        {"Caf\xC3\xA9", "caf%c3%a9"},
        {"a-b_c.d~e", "a-b_c.d~e"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(BaseUpgradeableObject::ItemKey(c.id), c.key) << c.id;

    UpgradeableObject item = Accessory("Big Bow", ShopType::Good, 10);
    EXPECT_EQ(item.SaveKeyPrefix(), Engine::Application::identifier() + ".upgradeableobjects.bigbow");
}

// Flags live in the save under the item's key and not in the object, which is why two separate
// objects can share them.
TEST_F(HalvixCosmetics, FlagsAreStoredPerKeyAndADefaultUnlockAlwaysReadsUnlocked) {
    UpgradeableObject bow = Accessory("Big Bow", ShopType::Good, 10);
    // Another object with another tier but the same key, used below to show that it sees what is
    // stored through the first.
    UpgradeableObject sameKey = Accessory("bigbow", ShopType::Epic, 0);
    UpgradeableObject starter = Accessory("Starter", ShopType::Good, 0, true);
    const std::string prefix = Engine::Application::identifier() + ".upgradeableobjects.";

    EXPECT_FALSE(bow.IsUnlocked());
    EXPECT_FALSE(bow.IsActive());
    // Reading a flag that was never stored must not create it.
    EXPECT_FALSE(SaveService::HasKey(prefix + "bigbow.IsUnlocked"));
    bow.Unlock();
    bow.SetActive(true);
    // The save is asked directly with a fallback of false, so true can only come from a stored
    // value under exactly this key.
    EXPECT_TRUE(SaveService::Get<bool>(prefix + "bigbow.IsUnlocked", false));
    EXPECT_TRUE(SaveService::Get<bool>(prefix + "bigbow.IsActive", false));
    EXPECT_TRUE(sameKey.IsUnlocked()) << "ids differing in case and spacing share their flags";
    EXPECT_TRUE(sameKey.IsActive());

    EXPECT_TRUE(starter.IsUnlocked());
    starter.SetIsUnlocked(false);
    EXPECT_TRUE(starter.IsUnlocked()) << "the stored value has no effect on a default unlock";
    // Here the fallback is true, so a false result proves that the value was really written
    // although the item ignores it.
    EXPECT_FALSE(SaveService::Get<bool>(prefix + "starter.IsUnlocked", true));

    // The flags survive a restart through the save file.
    ASSERT_TRUE(SaveService::Write());
    // Reading the file again after writing it means the flags checked below come from what was
    // saved.
    SaveService::Read();
    EXPECT_TRUE(bow.IsUnlocked());
    EXPECT_TRUE(bow.IsActive());
}

// The price is a float and the money a double, so they are compared as doubles and an equal amount
// is enough.
TEST_F(HalvixCosmetics, AffordabilityComparesMoneyWithThePriceWidened) {
    struct Case {
        double money;
        float price;
        bool affordable;
    };
    const Case cases[] = {
        {0, 0, true},            // a free item is always affordable
        {100, 100, true},        // exactly the price
        {99.99, 100, false},
        {250, 100, true},
        {0.1, 0.1f, false},      // 0.1f widens to a little more than 0.1
        {0.1000001, 0.1f, true},
    };
    for (const Case& c : cases) {
        // The balance is replaced on each pass and does not add up from case to case.
        SetMoney(c.money);
        EXPECT_EQ(Accessory("Bow", ShopType::Good, c.price).CanAfford(), c.affordable) << c.money << " for " << c.price;
    }
}

// No helper has created a currency service here. Even a price of 0 counts as not affordable then,
// and the log says why.
TEST_F(HalvixCosmetics, WithoutMoneyNothingIsAffordable) {
    EXPECT_FALSE(Accessory("Free", ShopType::Good, 0).CanAfford());
    EXPECT_TRUE(log_.Contains("there is no money currency"));
}

// Choosing an active item goes through the category, which also clears the others. The flag of a
// single item does not do that, as the later part of this test shows.
TEST_F(HalvixCosmetics, ACategoryKeepsAtMostOneActiveItem) {
    UpgradeableObjectData* front = Category("front", {Accessory("Bow", ShopType::Good, 1), Accessory("Flower", ShopType::Good, 2),
                                                      Accessory("Tiara", ShopType::Epic, 0)});
    // None of these items has been unlocked: making an item active does not ask for that.
    front->SetActiveObjectByID("Flower");
    ASSERT_NE(front->GetActiveObject(), nullptr);
    EXPECT_EQ(front->GetActiveObject()->ObjectID(), "Flower");
    front->SetActiveObjectByID("Tiara");
    EXPECT_EQ(front->GetActiveObject()->ObjectID(), "Tiara");
    EXPECT_FALSE(front->GetObjectByID("Flower")->IsActive());

    // Ids are compared as written, although "tiara" and "Tiara" give the same save key. The old
    // selection is cleared even when nothing matches.
    front->SetActiveObjectByID("tiara");  // ids compare exactly: nothing matches
    EXPECT_EQ(front->GetActiveObject(), nullptr);
    front->SetActiveObjectByID("Bow");
    front->SetActiveObjectByID("");
    EXPECT_EQ(front->GetActiveObject(), nullptr) << "the empty id leaves none active";

    // Stored data marking two items active: the first in list order wins.
    front->GetObjectByID("Tiara")->SetActive(true);
    front->GetObjectByID("Flower")->SetActive(true);
    EXPECT_EQ(front->GetActiveObject()->ObjectID(), "Flower");

    EXPECT_EQ(front->GetShopTypeObjects(ShopType::Epic).size(), 1u);
    auto* colours = Engine::ScriptableObject::CreateInstance<UpgradeableColorObjectData>();
    // A category with no items gives an empty list for a tier.
    EXPECT_TRUE(colours->GetShopTypeObjects(ShopType::Good).empty());
    colours->SetUpgradeableColorObjectList({Colour("Pink", ShopType::Good, 1, ColorType::Pink, Engine::Color::white)});
    colours->SetActiveObjectByID("Pink");
    // The result points at the element inside the category's list, so it identifies the stored
    // item itself.
    EXPECT_EQ(colours->GetActiveObject(), &colours->UpgradeableColorObjectList()[0]);
    // An unknown id clears the selection here just as it does for accessories.
    colours->SetActiveObjectByID("Missing");
    EXPECT_EQ(colours->GetActiveObject(), nullptr);
}

// Keys must be unique over all categories, since the save prefix does not contain the category.
TEST_F(HalvixCosmetics, StartLinksItemsAndReportsEachKeySharedAcrossCategories) {
    UpgradeableObjectData* front = Category("front", {Accessory("Big Bow", ShopType::Good, 1), Accessory("Star", ShopType::Good, 1)});
    UpgradeableObjectData* top = Category("top", {Accessory("bigbow", ShopType::Good, 1), Accessory("STAR", ShopType::Epic, 0),
                                                  Accessory("Crown", ShopType::Epic, 0)});
    auto* colours = Engine::ScriptableObject::CreateInstance<UpgradeableColorObjectData>();
    colours->SetDataId("colours");
    // A colour item named like an accessory shows that both kinds are checked against each other.
    colours->SetUpgradeableColorObjectList({Colour("Crown", ShopType::Good, 1, ColorType::Pink, Engine::Color::white)});
    CharacterUpgradeService* service = Service({front, top}, {colours});

    // The back links are set when the service starts, which the helper brings about by running one
    // frame.
    EXPECT_EQ(front->GetObjectByID("Star")->BaseUpgradeableObjectData(), front);
    EXPECT_EQ(top->GetObjectByID("Crown")->BaseUpgradeableObjectData(), top);
    EXPECT_EQ(colours->UpgradeableColorObjectList()[0].BaseUpgradeableObjectData(), colours);
    // Three keys occur twice: bigbow and star in front and top, crown in top and colours. Each
    // gives one error.
    EXPECT_EQ(ErrorCount(log_, "Duplicate cosmetic item key"), 3);
    // The report shows the ids as written, the later item first and then the one that already had
    // the key.
    EXPECT_TRUE(log_.Contains("\"bigbow\": top/bigbow shares it with front/Big Bow"));
    EXPECT_TRUE(log_.Contains("\"crown\": colours/Crown shares it with top/Crown"));
    EXPECT_TRUE(service->IsStarted());
}

// Checks the real data files and not items built in code, so a mistake in a shipped id, template
// or reference shows up here.
TEST_F(HalvixCosmetics, TheDemoCatalogueLoadsWithUniqueKeysAndADestroyItem) {
    auto* front = Engine::Assets::Load<UpgradeableObjectData>("data/economy/AccessoriesFront.json");
    auto* top = Engine::Assets::Load<UpgradeableObjectData>("data/economy/AccessoriesTop.json");
    auto* colours = Engine::Assets::Load<UpgradeableColorObjectData>("data/economy/HairColors.json");
    auto* order = Engine::Assets::Load<UpgradeSpawnOrder>("data/economy/UpgradeSpawnOrder.json");
    ASSERT_NE(front, nullptr);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(colours, nullptr);
    ASSERT_NE(order, nullptr);
    // Starting the service runs the duplicate-key check on the loaded categories, which the error
    // count below depends on.
    CharacterUpgradeService* service = Service({front, top}, {colours});
    service->SetUpgradeSpawnOrder(order);
    // Expects no error of any kind; the first log line is added to the failure text as a starting
    // point.
    EXPECT_EQ(ErrorCount(log_, ""), 0) << (log_.lines().empty() ? "" : log_.lines().front().message);
    ASSERT_NE(service->GetDestroyAccessoriesButton(), nullptr);
    for (ShopType tier : {ShopType::Good, ShopType::Epic}) {
        // Each tier has to offer at least two accessories and two colours.
        EXPECT_GE(service->GetShopList(tier, ShopPart::Accessory).size(), 2u);
        EXPECT_GE(service->GetShopList(tier, ShopPart::Color).size(), 2u);
    }
    // Every offer of the spawn order names an item of its category, with a chest.
    ASSERT_EQ(order->GetUnlockList().size(), order->UpgradeObjectOrderItems().size());
    for (const UpgradeObjectOrderItem* entry : order->GetUnlockList()) {
        ASSERT_NE(entry->Handler(), nullptr);
        const UpgradeableObject* item = entry->Handler()->Item();
        ASSERT_NE(item, nullptr) << entry->Handler()->ObjectID();
        EXPECT_NE(item->ChestTemplate(), nullptr) << item->ObjectID();
        // The item and its handler must agree on the category, or the accessory would be sent to
        // the wrong attachment point.
        EXPECT_EQ(item->GetUpgradeableObjectData(), entry->Handler()->UpgradeableObjectData());
    }
}

// The shop asks two separate questions: whether something is still locked, and whether a locked
// item can be paid for. The badge needs both for a Good item, be it an accessory or a colour.
TEST_F(HalvixCosmetics, ShopQueriesCountLockedItemsAndTheBadgeOnlyGoodOnes) {
    UpgradeableObjectData* front = Category("front", {Accessory("Bow", ShopType::Good, 200), Accessory("Tiara", ShopType::Epic, 0)});
    UpgradeableObjectData* top = Category("top", {Accessory("Clip", ShopType::Good, 150), Accessory("Crown", ShopType::Epic, 0)});
    auto* colours = Engine::ScriptableObject::CreateInstance<UpgradeableColorObjectData>();
    colours->SetUpgradeableColorObjectList({Colour("Pink", ShopType::Good, 300, ColorType::Pink, Engine::Color::red),
                                            Colour("Gold", ShopType::Epic, 0, ColorType::Yellow, Engine::Color::yellow)});
    CharacterUpgradeService* service = Service({front, top}, {colours});

    const CharacterUpgradeService::AccessoryLists lists = service->GetAccessoryListForShop();
    // Lists are grouped by tier and follow the order of the categories, so Bow from front comes
    // before Clip from top.
    ASSERT_EQ(lists.at(ShopType::Good).size(), 2u);
    EXPECT_EQ(lists.at(ShopType::Good)[0]->ObjectID(), "Bow");
    EXPECT_EQ(lists.at(ShopType::Good)[1]->ObjectID(), "Clip");
    EXPECT_EQ(service->GetColorListForShop().at(ShopType::Epic).size(), 1u);

    // The locked Good items cost 200, 150 and 300, so 100 buys none of them, though there is still
    // something to upgrade.
    SetMoney(100);
    EXPECT_FALSE(service->NotificationActiveControl()) << "the cheapest locked Good item costs more than the money";
    EXPECT_TRUE(service->CanUpgradeType(ShopType::Good, ShopPart::Accessory));
    EXPECT_TRUE(service->CanAffordType(ShopType::Epic, ShopPart::Accessory)) << "Epic items cost 0 money";
    // Exactly enough for Clip at 150, and not for Pink at 300: one affordable item is sufficient
    // for the badge.
    SetMoney(150);
    EXPECT_TRUE(service->CanAffordType(ShopType::Good, ShopPart::Accessory));
    EXPECT_FALSE(service->CanAffordType(ShopType::Good, ShopPart::Color));
    EXPECT_TRUE(service->NotificationActiveControl());

    // Random picks draw only locked items; none is left once all are unlocked.
    front->GetObjectByID("Bow")->Unlock();
    // With Bow unlocked, Clip is the only candidate left. Several seeds are tried so that the
    // result does not rest on one lucky draw.
    for (int seed = 0; seed < 8; ++seed) {
        Engine::Random::InitState(seed);
        EXPECT_EQ(service->GetRandomUpgradeableObject(ShopType::Good, ShopPart::Accessory)->ObjectID(), "Clip");
    }
    top->GetObjectByID("Clip")->Unlock();
    EXPECT_EQ(service->GetRandomUpgradeableObject(ShopType::Good, ShopPart::Accessory), nullptr);
    EXPECT_FALSE(service->CanUpgradeType(ShopType::Good, ShopPart::Accessory));
    // So much money rules out the price as the reason for the missing badge; only the lack of
    // locked Good items can explain it.
    SetMoney(1e9);
    colours->UnlockObjectByID("Pink");
    EXPECT_FALSE(service->NotificationActiveControl()) << "every Good item is unlocked; a locked Epic one never counts";
}

// The two lookups differ: the search by colour type ignores the unlock state, while the list for a
// tier holds unlocked items only.
TEST_F(HalvixCosmetics, ColourLookUpsTakeTheLastItemOfATypeAndTheUnlockedOnesOfATier) {
    auto* first = Engine::ScriptableObject::CreateInstance<UpgradeableColorObjectData>();
    first->SetUpgradeableColorObjectList({Colour("Pink", ShopType::Good, 0, ColorType::Pink, Engine::Color::red),
                                          Colour("Blue", ShopType::Good, 0, ColorType::Blue, Engine::Color::blue)});
    auto* second = Engine::ScriptableObject::CreateInstance<UpgradeableColorObjectData>();
    // Rose has the same colour type as Pink but sits in a later category, which makes it the one
    // found.
    second->SetUpgradeableColorObjectList({Colour("Rose", ShopType::Epic, 0, ColorType::Pink, Engine::Color::white)});
    CharacterUpgradeService* service = Service({}, {first, second});

    ASSERT_NE(service->GetColorData(ColorType::Pink), nullptr);
    EXPECT_EQ(service->GetColorData(ColorType::Pink)->Color(), Engine::Color::white) << "the later item, locked or not";
    // A type that no item uses gives null.
    EXPECT_EQ(service->GetColorData(ColorType::Green), nullptr);
    EXPECT_TRUE(service->GetActiveColorItemList(ShopType::Good).empty());
    first->UnlockObjectByID("Blue");
    second->UnlockObjectByID("Rose");
    ASSERT_EQ(service->GetActiveColorItemList(ShopType::Good).size(), 1u);
    EXPECT_EQ(service->GetActiveColorItemList(ShopType::Good)[0]->ObjectID(), "Blue");
    EXPECT_EQ(service->GetActiveColorItemList(ShopType::Epic)[0]->ObjectID(), "Rose");
}

// A runner with an attachment point per category, dressed by the service.
class HalvixWornCosmetics : public HalvixCosmetics {
protected:
    // The base constructor has already reset the process state, so the categories made here are
    // not lost to that reset. They exist before Dress, which lets a test choose active items
    // first.
    HalvixWornCosmetics() {
        front_ = Category(std::string(CharacterUpgradeService::kDestroyCategoryId),
                          {Accessory(std::string(CharacterUpgradeService::kDestroyItemId), ShopType::Good, 0, true),
                           Accessory("Bow", ShopType::Good, 200), Accessory("Tiara", ShopType::Epic, 0)});
        top_ = Category("hairaccessoriestop", {Accessory("Clip", ShopType::Good, 150), Accessory("Crown", ShopType::Epic, 0)});
        GiveTemplates(front_);
        GiveTemplates(top_);
    }

    // Builds the scene in the order it depends on: the service is started first, then each
    // attachment point gets its category, and only then does the manager's Init dress the runner.
    // Active items must be set before this call if the runner is to start with them.
    void Dress() {
        service_ = Service({front_, top_});
        Engine::GameObject* runner = Engine::GameObject::Create("Runner");
        manager_ = runner->AddComponent<PlayerUpgradeManager>();
        // The points are children of the runner, one for each category.
        frontPoint_ = Engine::GameObject::Create("Front", runner->transform())->AddComponent<UpgradeableObjectController>();
        frontPoint_->SetUpgradeableObjectData(front_);
        topPoint_ = Engine::GameObject::Create("Top", runner->transform())->AddComponent<UpgradeableObjectController>();
        topPoint_->SetUpgradeableObjectData(top_);
        manager_->Init(nullptr);
    }

    // Plain pointers to engine objects, not owned here. The service, manager and points stay null
    // until Dress has run.
    UpgradeableObjectData* front_ = nullptr;
    UpgradeableObjectData* top_ = nullptr;
    CharacterUpgradeService* service_ = nullptr;
    PlayerUpgradeManager* manager_ = nullptr;
    UpgradeableObjectController* frontPoint_ = nullptr;
    UpgradeableObjectController* topPoint_ = nullptr;
};

// Covers both ways in which worn objects appear: at once when the runner starts, and animated
// after a change in the shop.
TEST_F(HalvixWornCosmetics, TheRunnerWearsTheActiveItemsAndFollowsAChange) {
    front_->SetActiveObjectByID("Bow");
    Dress();
    ASSERT_NE(frontPoint_->SpawnedUpgradeableObjectHandler(), nullptr);
    UpgradeableObjectHandler* bow = frontPoint_->SpawnedUpgradeableObjectHandler();
    EXPECT_EQ(bow->ObjectID(), "Bow");
    EXPECT_EQ(bow->transform()->parent(), frontPoint_->transform());
    EXPECT_EQ(bow->transform()->localScale(), Engine::Vector3(1, 1, 1)) << "the runner's start shows them without animation";
    // No item of the top category is active, so its point stays empty and the summary leaves it
    // out.
    EXPECT_EQ(topPoint_->SpawnedUpgradeableObjectHandler(), nullptr);
    EXPECT_EQ(service_->WornSummary(), "hairaccessoriesfront Bow");

    int changes = 0;
    // The connection is declared after the counter it refers to, so it is closed before the
    // counter goes away.
    Engine::ScopedConnection counted(service_->WornChanged().Connect([&] { ++changes; }));
    // A shop change: the top category gets an item and grows it in; the front copy is made anew.
    top_->UnlockObjectByID("Crown");
    top_->SetActiveObjectByID("Crown");
    // The argument names the category that changed, and that one gets the grow-in animation. All
    // points are refreshed, the unchanged front one too.
    service_->SetAllActiveObjects(top_);
    EXPECT_EQ(changes, 1);
    UpgradeableObjectHandler* crown = topPoint_->SpawnedUpgradeableObjectHandler();
    ASSERT_NE(crown, nullptr);
    // No frame has run since the change, so the new object is still at the start of its animation
    // with scale 0.
    EXPECT_NEAR(crown->transform()->localScale().x, 0.0f, 1e-4f) << "the changed category grows in";
    EXPECT_NE(frontPoint_->SpawnedUpgradeableObjectHandler(), bow);
    // The point keeps the replaced copy at hand, and the new one stands beside it as a separate
    // object.
    EXPECT_EQ(frontPoint_->OldUpgradeableObjectHandler(), bow);
    // Enough frames for the animations to end before the final scale and visibility are checked.
    runtime_.RunFrames(30);
    EXPECT_FALSE(bow->gameObject()->activeSelf()) << "the replaced copy is hidden, not destroyed";
    EXPECT_NEAR(crown->transform()->localScale().x, 1.0f, 1e-4f);
    EXPECT_EQ(service_->WornSummary(), "hairaccessoriesfront Bow, hairaccessoriestop Crown");
}

// The destroy item works as the selection of its own category and overrules all the others while
// it is active.
TEST_F(HalvixWornCosmetics, TheDestroyItemShrinksEveryWornObjectOutAndIsClearedAgain) {
    front_->SetActiveObjectByID("Bow");
    top_->SetActiveObjectByID("Clip");
    Dress();
    UpgradeableObjectHandler* bow = frontPoint_->SpawnedUpgradeableObjectHandler();
    UpgradeableObjectHandler* clip = topPoint_->SpawnedUpgradeableObjectHandler();
    ASSERT_NE(bow, nullptr);
    ASSERT_NE(clip, nullptr);

    service_->DestroyAccessoriesButtonClicked();
    // Becoming the active item of the front category displaces Bow there, while the top category
    // is left with no selection.
    EXPECT_EQ(front_->GetActiveObject(), service_->GetDestroyAccessoriesButton());
    EXPECT_EQ(top_->GetActiveObject(), nullptr);
    // Even an item made active behind its back stays off while the destroy item is active.
    top_->SetActiveObjectByID("Crown");
    service_->SetAllActiveObjects(nullptr);
    // The shrinking takes time, so the objects are checked as hidden only after these frames.
    runtime_.RunFrames(30);
    EXPECT_FALSE(bow->gameObject()->activeSelf());
    EXPECT_FALSE(clip->gameObject()->activeSelf());
    EXPECT_EQ(service_->WornSummary(), "nothing");

    service_->DestroyAccessoriesButtonDisabled();
    EXPECT_FALSE(service_->GetDestroyAccessoriesButton()->IsActive());
    service_->DestroyAccessoriesButtonDisabled();  // already off: nothing
    service_->SetAllActiveObjects(nullptr);
    // Crown was selected while the destroy item was on and appears once it is off. Bow does not
    // come back, because its flag was cleared when the destroy item took its place.
    EXPECT_EQ(service_->WornSummary(), "hairaccessoriestop Crown");
}

// The level service has to exist before Dress, because the VIP flag is already looked at when the
// runner starts.
TEST_F(HalvixWornCosmetics, AVipHairLevelKeepsTheRunnerBare) {
    TestSupport::MakeLevelService(HairType::Afro, true);
    front_->SetActiveObjectByID("Bow");
    Dress();
    EXPECT_EQ(frontPoint_->SpawnedUpgradeableObjectHandler(), nullptr);
    top_->SetActiveObjectByID("Clip");
    // The selection is made and the refresh is called, yet nothing is spawned while the VIP-hair
    // level is current.
    service_->SetAllActiveObjects(top_);
    EXPECT_EQ(topPoint_->SpawnedUpgradeableObjectHandler(), nullptr) << "shop changes wait for the next level";
}

TEST_F(HalvixWornCosmetics, AMissingDestroyItemIsReportedOnceAndAccessoriesStayWorn) {
    // Replaces the list with one that lacks the destroy item. The new items have no templates yet,
    // so these are made again.
    front_->SetUpgradeableObjectList({Accessory("Bow", ShopType::Good, 200)});
    GiveTemplates(front_);
    front_->SetActiveObjectByID("Bow");
    Dress();
    // A second refresh after the one in Dress: the missing item must not be reported again.
    service_->SetAllActiveObjects(nullptr);
    EXPECT_EQ(frontPoint_->SpawnedUpgradeableObjectHandler()->ObjectID(), "Bow");
    EXPECT_EQ(ErrorCount(log_, "DestroyAccessoriesButton"), 1);
}

// The offer has to be repeatable for a level, since it may be asked for more than once, and asking
// must not shift other random results.
TEST_F(HalvixWornCosmetics, TheChestOfferIsSeededByTheLevelAndLeavesOtherDrawsAlone) {
    auto* order = Engine::ScriptableObject::CreateInstance<UpgradeSpawnOrder>();
    // Offers are every item that has a template apart from the destroy item: Bow and Tiara, Clip
    // and Crown, which makes the four expected below.
    for (UpgradeableObjectData* category : {front_, top_})
        for (UpgradeableObject& item : category->UpgradeableObjectList())
            if (item.ObjectTemplate() != nullptr && item.ObjectID() != CharacterUpgradeService::kDestroyItemId)
                order->UpgradeObjectOrderItems().push_back({item.ObjectTemplate()});
    Dress();
    service_->SetUpgradeSpawnOrder(order);
    TestSupport::MakeLevelService(HairType::Afro, false);
    ASSERT_EQ(order->GetUnlockList().size(), 4u);

    // A known seed gives a state to compare. The offer may draw numbers, but the shared generator
    // must look untouched afterwards.
    Engine::Random::InitState(99);
    const Engine::Random::State before = Engine::Random::state();
    const UpgradeObjectOrderItem* offer = service_->GetCurrentUpgradeObjectOrderItem();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(Engine::Random::state(), before) << "the shared generator is restored";
    EXPECT_EQ(service_->GetCurrentUpgradeObjectOrderItem(), offer) << "the same level and locked set give the same offer";

    // The level's offer is fixed once asked; a fresh pick moves once the offered item is unlocked.
    UpgradeableObject* offered = service_->GetUpgradeableObject();
    ASSERT_NE(offered, nullptr);
    EXPECT_EQ(offered->ObjectID(), offer->Handler()->ObjectID());
    // Unlocking takes the item out of the candidates. The fresh pick then differs, while the fixed
    // offer stays the same.
    offered->Unlock();
    EXPECT_NE(service_->GetCurrentUpgradeObjectOrderItem(), offer);
    EXPECT_EQ(service_->GetUpgradeableObject(), offered) << "the chest that was placed is the chest that opens";
    // The controller is found through the category of the offered item, so the right answer
    // depends on which item was drawn.
    EXPECT_EQ(service_->GetSelectedUpgradeableObjectController(),
              offered->GetUpgradeableObjectData() == front_ ? frontPoint_ : topPoint_);

    // The references matter less here than the save: unlocking writes a flag under the key, so the
    // service sees it at once.
    for (UpgradeableObjectData* category : {front_, top_})
        for (UpgradeableObject& item : category->UpgradeableObjectList()) item.Unlock();
    EXPECT_EQ(service_->GetCurrentUpgradeObjectOrderItem(), nullptr) << "no offer once every item is unlocked";
}

// A chest first puts the accessory on the runner and only then makes it the player's own; buying
// acts on what was attached.
TEST_F(HalvixWornCosmetics, AChestsAccessoryIsAttachedThenBoughtAndSavedAtOnce) {
    auto* order = Engine::ScriptableObject::CreateInstance<UpgradeSpawnOrder>();
    // With a single entry the offer can only be Clip, so the test does not depend on a random
    // draw.
    order->UpgradeObjectOrderItems().push_back({top_->GetObjectByID("Clip")->ObjectTemplate()});
    Dress();
    service_->SetUpgradeSpawnOrder(order);
    service_->BuySelectedUpgradeableObject();  // no chest attached anything yet: nothing
    EXPECT_FALSE(top_->GetObjectByID("Clip")->IsUnlocked());

    service_->AttachTheAccessoryToTheHairOfTheCharacter();
    ASSERT_NE(service_->CurrentUpgradeableObjectHandler(), nullptr);
    EXPECT_EQ(service_->CurrentUpgradeableObjectHandler(), topPoint_->SpawnedUpgradeableObjectHandler());
    // Clip is worn before it has been bought: attaching alone does not unlock it.
    EXPECT_EQ(service_->WornSummary(), "hairaccessoriestop Clip");
    service_->BuySelectedUpgradeableObject();
    EXPECT_TRUE(top_->GetObjectByID("Clip")->IsUnlocked());
    EXPECT_EQ(top_->GetActiveObject(), top_->GetObjectByID("Clip"));
    // The test never calls Write, so the flags can only survive this reload if buying has saved
    // them by itself.
    SaveService::Read();  // what the file holds
    EXPECT_TRUE(top_->GetObjectByID("Clip")->IsUnlocked());
    EXPECT_TRUE(top_->GetObjectByID("Clip")->IsActive());
}

}  // namespace
