// What the runner's start asks of the economy: the attachment points registered with the character upgrade
// service, and the hair skins (unlocked list, unlock by play, the worn skin of a level).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "economy/CharacterUpgradeService.h"
#include "economy/HairSkins.h"
#include "economy/PlayerUpgradeManager.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "engine/text.h"
#include "tween/ease.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "foundation/LevelSets.h"
#include "foundation/Levels.h"
#include "foundation/SaveService.h"
#include "framework/HalvixFrameworkSettings.h"
#include "runner/RunnerSettingsSource.h"
#include "test_support/game_state.h"
#include "test_support/save_folder.h"
#include "economy_levels.h"

using namespace HalvixGames;

// Fixture that resets the process state around each test and offers helpers for the hair skin
// tests: Skin builds a skin definition, Service puts skins into a new order and service, and
// MakeLevel and SetProgressSystem set the level and the setting that steer which skin is worn.
class HalvixEconomy : public ::testing::Test {
protected:
    HalvixEconomy() {
        TestSupport::ResetProcessState();
    }
    ~HalvixEconomy() override {
        TestSupport::ResetProcessState();
    }

    // Builds a skin that unlocks after the given number of plays, or from the start with
    // defaultUnlock. Both values go in through the type registry by field name, and the
    // expectations report a name that no longer matches.
    HairSkinOrderItem* Skin(HairType type, int plays, bool defaultUnlock) {
        auto* skin = Engine::ScriptableObject::CreateInstance<HairSkinOrderItem>();
        HairData data;
        data.SetHairType(type);
        skin->SetHairData(data);
        const Engine::TypeInfo* info = Engine::Registry::TypeOf<HairSkinOrderItem>();
        EXPECT_TRUE(info->FindField("numberOfPlaysToUnlock")->Set(*skin, plays));
        EXPECT_TRUE(info->FindField("defaultUnlock")->Set(*skin, defaultUnlock));
        return skin;
    }

    // Each call makes a new service with a new order around the same skin objects, so a test can
    // start a fresh choice of skin while the state of the skins carries over.
    HairSkinService* Service(std::vector<Engine::Ref<HairSkinOrderItem>> skins) {
        auto* order = Engine::ScriptableObject::CreateInstance<HairSkinOrder>();
        order->SetHairSkinOrderItems(std::move(skins));
        auto* service = Engine::GameObject::Create("HairSkinService")->AddComponent<HairSkinService>();
        service->SetHairSkinOrder(order);
        return service;
    }

    /// A level service whose only level is a scene level with its own hair of hairType.
    static void MakeLevel(HairType hairType, bool vipHair) { TestSupport::MakeLevelService(hairType, vipHair); }

    // Must return void, because a failing ASSERT leaves the function with a plain return. It ends
    // this helper alone, and the calling test goes on.
    static void SetProgressSystem(bool on) {
        HalvixFrameworkSettings* settings = RunnerSettingsSource();
        ASSERT_NE(settings, nullptr);
        ASSERT_TRUE(Engine::Registry::TypeOf<HalvixFrameworkSettings>()->FindField("hairProgressSystemActive")->Set(*settings, on));
    }

    Engine::Runtime runtime_;
    TestSupport::SaveFolder saveFolder_{"halvix-economy"};
};

TEST_F(HalvixEconomy, RunnerStartRegistersEveryAttachmentPointOnce) {
    auto* service = Engine::GameObject::Create("CharacterUpgradeService")->AddComponent<CharacterUpgradeService>();
    Engine::GameObject* runner = Engine::GameObject::Create("Runner");
    auto* manager = runner->AddComponent<PlayerUpgradeManager>();
    Engine::GameObject* head = Engine::GameObject::Create("Head", runner->transform());
    auto* front = head->AddComponent<UpgradeableObjectController>();
    // Placed under Head, not directly under the runner, so the search has to go deeper than the
    // runner's direct children.
    Engine::GameObject* hidden = Engine::GameObject::Create("Back", head->transform());
    auto* back = hidden->AddComponent<UpgradeableObjectController>();
    hidden->SetActive(false);  // inactive attachment points count too

    // Nothing in this test depends on the argument, so null will do.
    manager->Init(nullptr);
    manager->Init(nullptr);  // a second start registers nothing twice
    EXPECT_EQ(manager->GetCharacterUpgradeService(), service);
    ASSERT_EQ(manager->UpgradeableObjectControllers().size(), 2u);
    // The order is parent before child: Head first, then Back below it.
    EXPECT_EQ(manager->UpgradeableObjectControllers()[0].get(), front);
    EXPECT_EQ(manager->UpgradeableObjectControllers()[1].get(), back);
    // The service's own list is checked as well, since the second Init could have added to it even
    // with the manager's list unchanged.
    ASSERT_EQ(service->UpgradeableObjectControllers().size(), 2u);
    EXPECT_EQ(service->UpgradeableObjectControllers()[1].get(), back);
}

// A missing service is allowed: Init still gathers the attachment points under the runner and
// leaves the service pointer null.
TEST_F(HalvixEconomy, RunnerStartWithoutAServiceKeepsItsAttachmentPoints) {
    Engine::GameObject* runner = Engine::GameObject::Create("Runner");
    auto* manager = runner->AddComponent<PlayerUpgradeManager>();
    Engine::GameObject::Create("Head", runner->transform())->AddComponent<UpgradeableObjectController>();
    manager->Init(nullptr);
    EXPECT_EQ(manager->UpgradeableObjectControllers().size(), 1u);
    EXPECT_EQ(manager->GetCharacterUpgradeService(), nullptr);
}

TEST_F(HalvixEconomy, SkinsUnlockByDefaultOrByPlayAndShareValuesPerHairType) {
    HairSkinOrderItem* afro = Skin(HairType::Afro, 0, true);
    HairSkinOrderItem* braid = Skin(HairType::Braid, 3, false);
    HairSkinOrderItem* pony = Skin(HairType::Ponytail, 2, false);
    HairSkinService* service = Service({afro, braid, pony});
    const HairSkinOrder* order = service->HairSkinOrder();
    // The prefix is built from the application identifier and the hair type in lower case, not
    // from the skin object. This is why two skins of one type share their stored values.
    EXPECT_EQ(braid->SafeSaveKeyPrefix(), Engine::Application::identifier() + ".hairTypes.braid");
    // Both lists keep the order in which the skins were given to the service.
    EXPECT_EQ(order->GetUnlockHairSkinOrderItems(), (std::vector<HairSkinOrderItem*>{afro}));
    EXPECT_EQ(order->GetLockHairSkinOrderItems(), (std::vector<HairSkinOrderItem*>{braid, pony}));

    braid->SetNumberOfPlayCount(1);
    // One of three plays done fills a third, and the skin stays locked below the threshold.
    EXPECT_FLOAT_EQ(braid->CalculateFillAmount(), 1.0f / 3.0f);
    EXPECT_FALSE(braid->IsUnlocked());
    // Pony gets the mark first, so the unlock on the next line has to take it away and not merely
    // set it on braid.
    pony->SetIsLastSelected(true);
    braid->SetNumberOfPlayCount(3);  // the threshold: unlocked and the only last-selected skin
    EXPECT_TRUE(braid->IsUnlocked());
    EXPECT_TRUE(braid->IsLastSelected());
    EXPECT_FALSE(pony->IsLastSelected());
    EXPECT_EQ(service->GetLastSelectedHairSkinOrderItem(), braid);
    EXPECT_EQ(order->GetUnlockHairSkinOrderItems(), (std::vector<HairSkinOrderItem*>{afro, braid}));
    EXPECT_FLOAT_EQ(afro->CalculateFillAmount(), 1.0f);  // needs no plays

    // A second skin of the same hair type reads the same stored values.
    HairSkinOrderItem* braidAgain = Skin(HairType::Braid, 10, false);
    // This skin asks for 10 plays and the shared count is 3, so it is unlocked by the stored
    // unlock state and not by comparing plays again.
    EXPECT_TRUE(braidAgain->IsUnlocked());
    EXPECT_EQ(braidAgain->NumberOfPlayCount(), 3);

    order->SetUnlockType(HairType::Afrobraid);  // no such skin: nothing
    EXPECT_EQ(order->GetLockHairSkinOrderItems(), (std::vector<HairSkinOrderItem*>{pony}));
}

// Covers three ways to the worn skin: the last-selected one, a random unlocked one and, with the
// setting off, the level's hair. A service keeps its first choice, so each new situation needs a
// new service.
TEST_F(HalvixEconomy, WornSkinIsChosenOncePerLevel) {
    HairSkinOrderItem* afro = Skin(HairType::Afro, 0, true);
    HairSkinOrderItem* braid = Skin(HairType::Braid, 3, true);
    HairSkinOrderItem* pony = Skin(HairType::Ponytail, 2, false);

    // Setting on: the skin unlocked at the last win first, else a random unlocked one, kept for the level.
    SetProgressSystem(true);
    HairSkinService* service = Service({afro, braid, pony});
    // Afro and braid are unlocked by default, which leaves pony as the skin still to be earned.
    EXPECT_EQ(service->GetTargetCurrentHairSkinOrderItem(), pony);
    service->SetLastSelectHairSkinOrderItem(pony);
    EXPECT_EQ(service->CurrentSelectedHairSkinOrderItem(), pony);
    // Clearing the last selection after the first read changes nothing, as the choice was already
    // made by that read.
    service->SetLastSelectHairSkinOrderItem(nullptr);
    EXPECT_EQ(service->CurrentSelectedHairSkinOrderItem(), pony);  // chosen once

    Engine::Random::InitState(5);
    HairSkinService* next = Service({afro, braid, pony});
    HairSkinOrderItem* worn = next->CurrentSelectedHairSkinOrderItem();
    // Pony is still locked, so the draw can give just these two.
    EXPECT_TRUE(worn == afro || worn == braid);
    // Repeated reads must not draw again; with two candidates, ten reads would very likely show a
    // change.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(next->CurrentSelectedHairSkinOrderItem(), worn);
    Engine::Random::InitState(5);
    // The same seed and the same skins give the same draw, even from another service.
    EXPECT_EQ(Service({afro, braid, pony})->CurrentSelectedHairSkinOrderItem(), worn);  // the shared generator

    // Setting off: the level's own hair type decides; a level without its own hair data gives no skin.
    SetProgressSystem(false);
    EXPECT_EQ(Service({afro, braid, pony})->CurrentSelectedHairSkinOrderItem(), nullptr);
    // An empty order gives null as target rather than failing.
    EXPECT_EQ(Service({})->GetTargetCurrentHairSkinOrderItem(), nullptr);
}

// With the setting off, the target and the worn skin both follow the level's hair type. Braid
// needs 3 plays and has none, yet it is worn.
TEST_F(HalvixEconomy, TheLevelsOwnHairAndItsVipFlagPickTheSkin) {
    HairSkinOrderItem* afro = Skin(HairType::Afro, 0, true);
    HairSkinOrderItem* braid = Skin(HairType::Braid, 3, false);
    SetProgressSystem(false);
    MakeLevel(HairType::Braid, false);
    HairSkinService* service = Service({afro, braid});
    EXPECT_EQ(service->LevelService(), Halvix::GetService<LevelService>());
    EXPECT_EQ(service->GetHairSkinOrderItem(HairType::Braid), braid);
    EXPECT_EQ(service->GetTargetCurrentHairSkinOrderItem(), braid);
    EXPECT_EQ(service->CurrentSelectedHairSkinOrderItem(), braid);  // locked or not: the level's own type
}

TEST_F(HalvixEconomy, AVipHairLevelWearsTheVipSkinWhateverTheSetting) {
    HairSkinOrderItem* afro = Skin(HairType::Afro, 0, true);
    HairSkinOrderItem* vip = Skin(HairType::Afrobraid, 0, false);
    MakeLevel(HairType::Afro, true);
    // The service is made anew inside the loop, because the skin it picked under one setting would
    // otherwise still be returned under the other.
    for (const bool progress : {false, true}) {
        SetProgressSystem(progress);
        HairSkinService* service = Service({afro});
        const Engine::FieldInfo* f = Engine::Registry::TypeOf<HairSkinOrder>()->FindField("vipHairSkinOrderItem");
        // The VIP skin has a field of its own in the order and is not in the list passed to
        // Service, so no search through that list could find it.
        f->valueType().SetRef(f->Address(service->HairSkinOrder()), vip);
        service->SetLastSelectHairSkinOrderItem(afro);  // a last-selected skin does not count on VIP levels
        EXPECT_EQ(service->CurrentSelectedHairSkinOrderItem(), vip) << progress;
    }
}

TEST_F(HalvixEconomy, TheStripMarksTheLevelsWhoseWinUnlocksEachSkin) {
    HairSkinOrderItem* afro = Skin(HairType::Afro, 0, true);
    HairSkinOrderItem* braid = Skin(HairType::Braid, 3, false);
    HairSkinOrderItem* pony = Skin(HairType::Ponytail, 2, false);
    std::vector<Engine::Ref<BaseLevel>> pool;
    auto* set = Engine::ScriptableObject::CreateInstance<LevelSet>();
    // Six levels, L0 to L5. The same objects go into the pool and the fallback set.
    for (int i = 0; i < 6; ++i) {
        auto* level = Engine::ScriptableObject::CreateInstance<TemplateLevel>();
        ASSERT_TRUE(level->type()->FindField("id")->Set(*level, nlohmann::json("L" + std::to_string(i))));
        pool.emplace_back(level);
        set->AddLevel(level);
    }
    auto* setup = Engine::ScriptableObject::CreateInstance<DynamicLevelSetup>();
    setup->SetLevelPool(pool);
    setup->SetFallbackList(set);
    Engine::GameObject* go = Engine::GameObject::Create("LevelService");
    // Inactive until the setup is assigned, so the service never becomes active without its
    // levels.
    go->SetActive(false);
    auto* levels = go->AddComponent<LevelService>();
    levels->SetDynamicLevelSetup(setup);
    go->SetActive(true);
    const std::vector<Engine::Ref<BaseLevel>>& list = levels->CurrentLevelSet()->Levels();
    // Returns the positions of the flagged levels. It reads the list by reference, so each call
    // sees the flags as they are at that moment.
    auto marks = [&] {
        std::vector<int> out;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i]->UnlockHairSkin()) out.push_back(static_cast<int>(i));
        return out;
    };

    SetProgressSystem(true);
    HairSkinService* service = Service({afro, braid, pony});
    // Afro is unlocked from the start and gets no mark. The locked skins are placed one after
    // another, each counted from the level where the one before it unlocks.
    service->DetectHairSkinIconSlot();
    EXPECT_EQ(marks(), (std::vector<int>{2, 4}));  // 0 + 3 - 0 - 1, then 3 + 2 - 1

    braid->SetNumberOfPlayCount(1);
    levels->SetCurrentLevelNumber(5);
    // A new run replaces the old marks: position 4 from the first run is no longer flagged.
    service->DetectHairSkinIconSlot();
    EXPECT_EQ(marks(), (std::vector<int>{0, 2}));  // 5 + 3 - 1 - 1 = 6 and 6 + 2 = 8, wrapped around the six levels

    SetProgressSystem(false);
    // With the setting off, the same call clears the marks and sets none.
    service->DetectHairSkinIconSlot();
    EXPECT_TRUE(marks().empty());
}

// The widget has two text styles: Init writes the exact percentage with its decimals, while the
// animated change writes whole numbers. Both put the percent sign in front.
TEST_F(HalvixEconomy, TheProgressWidgetShowsFractionsAtInitAndWholePercentsWhileFilling) {
    Engine::GameObject* go = Engine::GameObject::Create("HairSkinUI");
    auto* widget = go->AddComponent<HairSkinUI>();
    auto* fill = Engine::GameObject::Create("Fill", go->transform())->AddComponent<Engine::Image>();
    auto* text = Engine::GameObject::Create("Percent", go->transform())->AddComponent<Engine::TextLabel>();
    const Engine::TypeInfo* info = Engine::Registry::TypeOf<HairSkinUI>();
    for (auto [name, target] : {std::pair<const char*, Engine::Object*>{"fillImage", fill}, {"percentText", text}}) {
        const Engine::FieldInfo* f = info->FindField(name);
        // The widget is cast through its type info before the field address is taken, so that the
        // address is worked out from the pointer the registry expects.
        f->valueType().SetRef(f->Address(info->Cast(*widget)), target);
    }
    HairSkinOrderItem* braid = Skin(HairType::Braid, 3, false);
    widget->Init(1.0f / 3.0f, braid);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1.0f / 3.0f);
    EXPECT_EQ(text->text(), "%" + Engine::Format("{0}", (1.0f / 3.0f) * 100.0f));
    // Guards the decimals themselves: 1/3 is 33.33 percent, so a rounded text would have no point
    // in it.
    EXPECT_NE(text->text().find('.'), std::string::npos);
    bool done = false;
    widget->SetNewValue(2.0f / 3.0f, 1.0f, Tweening::Ease::Linear, 0).OnComplete([&] { done = true; });
    // Stops at completion or after 70 frames, so an animation that never ends fails the check
    // below instead of hanging the test.
    for (int i = 0; i < 70 && !done; ++i) runtime_.Step();
    EXPECT_TRUE(done);
    // 2/3 is 66.67 percent and shows as 66: the fraction is cut off, not rounded up to 67.
    EXPECT_EQ(text->text(), "%66");
}
