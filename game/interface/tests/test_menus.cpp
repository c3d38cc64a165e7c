// Menus driven by the game state: the menu of each state appears and the one on screen leaves, look-ups by
// class, and the home menu's start (tap, automatic start, the no-internet rule, one start per menu).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "effects/audio.h"
#include "engine/application.h"
#include "engine/content.h"
#include "engine/engine.h"
#include "foundation/DataService.h"
#include "foundation/GameService.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkSettings.h"
#include "interface/Buttons.h"
#include "interface/MenuService.h"
#include "interface/Menus.h"
#include "interface/PanelService.h"
#include "interface/PopupService.h"

using namespace HalvixGames;
using Engine::GameObject;

namespace {

// Two menu classes that differ in nothing but their type. Tests bind both to GameState::Won, so a
// look-up by class can be told apart from one by state.
class WonMenuA : public BaseMenu {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Tests.WonMenuA";
    static void Describe(Engine::TypeBuilder<WonMenuA>& t) { t.Name(std::string(kTypeName)).Base<BaseMenu>(); }
};
class WonMenuB : public BaseMenu {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Tests.WonMenuB";
    static void Describe(Engine::TypeBuilder<WonMenuB>& t) { t.Name(std::string(kTypeName)).Base<BaseMenu>(); }
};

// The saved level number is whatever the test says.
class NumberedLevels : public LevelService {
public:
    int number = 0;
    int CurrentLevelNumber() const override { return number; }
    // Calls the BaseService step directly and passes over LevelService::Initialize, so nothing
    // LevelService might set up there runs in these tests.
    void Initialize() override { BaseService<LevelService>::Initialize(); }
};

// Counts GameStarted calls, whatever their arguments. The count is how the tests tell one start
// from none or from two.
class Starts : public IGameReports {
public:
    int started = 0;
    void GameStarted(int, std::string_view, StartType) override { ++started; }
    void GamePlayed(int, std::string_view, EndType, bool) override {}
    void ReadyToShowRating(bool) override {}
};

}  // namespace

HX_REGISTER(WonMenuA);
HX_REGISTER(WonMenuB);
HX_REGISTER(NumberedLevels);

// The constructor builds the services and each test adds the menus it needs. runtime_, log_ and
// starts_ are members, so they exist before the constructor body makes the first object and
// outlive the destructor body that clears the shared state.
class HalvixMenus : public ::testing::Test {
protected:
    HalvixMenus() {
        Halvix::Clear();
        Framework::HalvixFramework::Reset();
        // Hands out the address of a member, which is why the destructor puts nullptr back before
        // starts_ goes away.
        GameService::SetReports(&starts_);
        GameObject* services = GameObject::Create("Services");
        services->AddComponent<DataService>();
        levels_ = services->AddComponent<NumberedLevels>();
        game_ = services->AddComponent<GameService>();
        services->AddComponent<PanelService>();
        menus_ = services->AddComponent<MenuService>();
        GameObject* popupCanvas = GameObject::Create("PopupCanvas");
        popupCanvas->AddComponent<Engine::Canvas>();
        popups_ = popupCanvas->AddComponent<PopupService>();
        // The popup service shows popups from this template. Its close button is set as the
        // background button, so a popup on screen brings a button that a test can click.
        Engine::Template* t = Engine::Template::Create("NoInternetPopup");
        GameObject* close = GameObject::Create("CloseButton", t->root()->transform());
        auto* popupTemplate = t->root()->AddComponent<NoInternetPopup>();
        popupTemplate->SetBackgroundButton(close->AddComponent<Engine::Button>());
        popups_->PopupTemplates() = {popupTemplate};
    }
    ~HalvixMenus() override {
        GameService::SetReports(nullptr);
        Halvix::Clear();
        Framework::HalvixFramework::Reset();
        // Reachability is shared by the whole process, so a test that went offline must not leave
        // the next one offline.
        Engine::AppFacts::Current().internetReachability = Engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    }

    // Builds the menu on an object kept inactive until canvas, state and configure step are in
    // place, so the menu wakes with its final settings. An empty configure is skipped.
    template <class M>
    M* Menu(const std::string& name, GameState state, const std::function<void(M&)>& configure = {}) {
        GameObject* go = GameObject::Create(name);
        go->SetActive(false);
        go->AddComponent<Engine::Canvas>();
        go->AddComponent<Engine::CanvasGroup>();
        M* menu = go->AddComponent<M>();
        menu->SetGameState(state);
        if (configure) configure(*menu);
        go->SetActive(true);
        return menu;
    }
    HomeMenu* Home(bool autoStart) {
        return Menu<HomeMenu>("HomeMenu", GameState::Ready, [autoStart](HomeMenu& home) {
            home.autoStartGame = autoStart;
            home.backgroundButton = GameObject::Create("PlayButton", home.transform())->AddComponent<Engine::Button>();
        });
    }
    static void Tap(HomeMenu* home) { home->backgroundButton.get()->Click(); }
    static void Offline(bool offline) {
        Engine::AppFacts::Current().internetReachability =
            offline ? Engine::NetworkReachability::NotReachable : Engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    }
    // Counts frames, not seconds: Menu adds no panel extension, so a few frames are enough for one
    // menu to leave and the next to appear.
    void Settle() { runtime_.RunFrames(4); }
    static bool Shown(const IPanel* p) { return p->IsVisible() || p->IsAppearing(); }

    Engine::Runtime runtime_;
    Engine::LogCapture log_;
    Starts starts_;
    NumberedLevels* levels_ = nullptr;
    GameService* game_ = nullptr;
    MenuService* menus_ = nullptr;
    PopupService* popups_ = nullptr;
};

TEST_F(HalvixMenus, TheMenuOfEachStateAppearsAndTheOthersAreHidden) {
    HomeMenu* home = Home(false);
    auto* play = Menu<GamePlayMenu>("GamePlayMenu", GameState::Playing);
    auto* pause = Menu<PauseMenu>("PauseMenu", GameState::Paused);
    auto* won = Menu<WonMenuA>("WonMenu", GameState::Won);
    std::vector<IMenu*> raised;
    menus_->OnMenuStateChanged.Subscribe([&raised](IMenu* m) { raised.push_back(m); });
    runtime_.Step();  // the home menu shows itself when it starts
    Settle();
    EXPECT_EQ(menus_->CurrentMenu(), home);
    EXPECT_TRUE(home->IsVisible());
    EXPECT_EQ(menus_->Menus().size(), 4u);

    struct Case {
        GameState state;
        IPanel* expected;
    };
    for (const Case& c : {Case{GameState::Playing, play}, Case{GameState::Paused, pause},
                          Case{GameState::Playing, play}, Case{GameState::Won, won}}) {
        game_->SetCurrentGameState(c.state);
        Settle();
        for (IPanel* menu : std::vector<IPanel*>{home, play, pause, won})
            EXPECT_EQ(menu->IsVisible(), menu == c.expected) << static_cast<int>(c.state);
        EXPECT_EQ(dynamic_cast<IPanel*>(menus_->CurrentMenu()), c.expected);
    }
    // One event for the home menu at its start, caught because the handler was subscribed before
    // the first frame, plus one for each of the four state changes makes 5.
    EXPECT_EQ(raised.size(), 5u);

    // No menu bound to Skipped: the won menu stays.
    game_->SetCurrentGameState(GameState::Skipped);
    Settle();
    EXPECT_TRUE(won->IsVisible());
    EXPECT_TRUE(menus_->IsVisible<WonMenuA>());
    EXPECT_FALSE(menus_->IsVisible<PauseMenu>());
}

TEST_F(HalvixMenus, AStateChangeToTheMenuOnScreenChangesNothingAndLookUpsGoByClass) {
    auto* play = Menu<GamePlayMenu>("GamePlayMenu", GameState::Playing);
    int appears = 0;
    // Counts from before the first change: Playing is set twice, yet the count stays at 1 because
    // the menu is already on screen.
    play->OnPreAppear().Subscribe([&appears] { ++appears; });
    game_->SetCurrentGameState(GameState::Playing);
    Settle();
    game_->SetCurrentGameState(GameState::Playing);
    Settle();
    EXPECT_EQ(appears, 1);
    EXPECT_TRUE(play->IsVisible());

    // Two won menus of classes A and B, in that order: the last live menu of class A is shown.
    auto* a1 = Menu<WonMenuA>("A1", GameState::Won);
    auto* b = Menu<WonMenuB>("B", GameState::Won);
    auto* a2 = Menu<WonMenuA>("A2", GameState::Won);
    // The argument serves for its class, not as the instance wanted: asking with a1 gives a2, the
    // later WonMenuA.
    EXPECT_EQ(menus_->Get(a1), a2);
    EXPECT_EQ(menus_->Get<WonMenuB>(), b);
    game_->SetCurrentGameState(GameState::Won);
    Settle();
    EXPECT_TRUE(a2->IsVisible());
    EXPECT_FALSE(a1->IsVisible());
    EXPECT_FALSE(b->IsVisible());
    EXPECT_FALSE(play->IsVisible());

    // Hide only acts on the class on screen; HideAll hides what is visible.
    menus_->Hide<WonMenuB>();
    Settle();
    EXPECT_TRUE(a2->IsVisible());
    menus_->HideAll(false);
    Settle();
    EXPECT_FALSE(menus_->IsAnyVisible());
    // With a2 destroyed, the current menu counts as null through MenuService::IsNull, and the
    // look-up by class falls back to a1, the WonMenuA still alive.
    Engine::DestroyImmediate(a2->gameObject());
    EXPECT_TRUE(MenuService::IsNull(menus_->CurrentMenu()));
    EXPECT_EQ(menus_->Get(a1), a1);
}

TEST_F(HalvixMenus, ATapStartsTheLevelOnceAndOnlyFromReady) {
    HomeMenu* home = Home(false);
    auto* play = Menu<GamePlayMenu>("GamePlayMenu", GameState::Playing);
    runtime_.Step();
    Settle();
    Tap(home);
    EXPECT_EQ(game_->CurrentGameState(), GameState::Playing);
    EXPECT_EQ(starts_.started, 1);
    Settle();
    EXPECT_TRUE(play->IsVisible());
    EXPECT_FALSE(home->IsVisible());
    // The tap handler is gone and a direct second start is refused.
    game_->SetCurrentGameState(GameState::Ready);
    // The state is Ready again, so it cannot be what refuses the second start; the menu's own
    // record of having started must do it.
    Tap(home);
    home->StartGame();
    EXPECT_EQ(starts_.started, 1);

    // A fresh home menu in another state than Ready does not start.
    HomeMenu* late = Home(false);
    // The state leaves Ready before the new menu's first frame, so the tap meets Paused: the count
    // stays at 1 and the menu does not mark itself as started.
    game_->SetCurrentGameState(GameState::Paused);
    runtime_.Step();
    Tap(late);
    EXPECT_EQ(starts_.started, 1);
    EXPECT_FALSE(late->hasStartedGame());
}

// A tap by name reaches every handler on the button's object, as a finger does: the menu's button plays its
// press, release and tap sounds (the authored interface sounds) and the level starts once.
TEST_F(HalvixMenus, ATapByNameOnTheHomeMenusButtonPlaysItsSoundsAndStartsTheLevel) {
    ASSERT_TRUE(Engine::Content::Install());
    ASSERT_TRUE(Engine::Content::LoadSceneJson(R"({"objects": [{"template": "templates/interface/Audio.json"}]})", "audio"));
    HomeMenu* home = Home(false);
    home->backgroundButton.get()->gameObject()->AddComponent<DefaultButton>()->SetDescription("PlayButton");
    Menu<GamePlayMenu>("GamePlayMenu", GameState::Playing);
    runtime_.Step();
    Settle();
    // Drops whatever sounded while the home menu appeared, so the list below holds the tap's clips
    // alone.
    Effects::Audio::ClearRecords();

    ASSERT_TRUE(Engine::TapButton("PlayButton"));
    std::vector<std::string> clips;
    for (const Effects::AudioPlay& p : Effects::Audio::plays()) clips.push_back(p.source);
    EXPECT_EQ(clips, (std::vector<std::string>{"ButtonDown", "ButtonUp", "ButtonTap"}));
    EXPECT_TRUE(log_.Contains("Button clicked: PlayButton"));
    EXPECT_EQ(game_->CurrentGameState(), GameState::Playing);
    EXPECT_EQ(starts_.started, 1);

    // A button that is not interactable is passed over: nothing sounds, nothing starts.
    Effects::Audio::ClearRecords();
    // The false result and the empty record show that the button was passed over. The count alone
    // would not, since this menu has already had its one start.
    home->backgroundButton.get()->SetInteractable(false);
    EXPECT_FALSE(Engine::TapButton("PlayButton"));
    EXPECT_TRUE(Effects::Audio::plays().empty());
    EXPECT_EQ(starts_.started, 1);
}

TEST_F(HalvixMenus, OfflineFromTheConfiguredLevelOnTheTapWaitsForTheConnection) {
    struct Case {
        int levelNumber;
        bool canPlayOffline;
        bool asksForConnection;
    };
    // At level 0 the game starts offline. At level 3 it asks for a connection, unless
    // canPlayWithNoInternet is set, in which case it starts as well.
    for (const Case& c : {Case{0, false, false}, Case{3, false, true}, Case{3, true, false}}) {
        SCOPED_TRACE(c.levelNumber);
        game_->SetCurrentGameState(GameState::Ready);
        starts_.started = 0;
        levels_->number = c.levelNumber;
        // Writes the setting through the type registry, so the string must match the registered
        // field name. The value carries over between passes, so each case sets it, false included.
        Engine::Registry::TypeOf<HalvixFrameworkSettings>()
            ->FindField("canPlayWithNoInternet")
            ->Set(Framework::HalvixFramework::Settings(), c.canPlayOffline);
        Offline(true);
        HomeMenu* home = Home(false);
        runtime_.Step();
        Tap(home);
        runtime_.RunFor(1.0f);
        if (!c.asksForConnection) {
            EXPECT_EQ(starts_.started, 1);
            EXPECT_EQ(popups_->Get<NoInternetPopup>(), nullptr);
            continue;
        }
        EXPECT_EQ(starts_.started, 0);
        // The tap is remembered while the start waits, which is what lets the level begin later
        // without another one.
        EXPECT_TRUE(home->isClicked());
        ASSERT_TRUE(popups_->IsVisible<NoInternetPopup>());
        // The connection returns: the popup closes itself and the level starts without a second tap.
        Offline(false);
        runtime_.RunFor(0.7f);
        EXPECT_EQ(starts_.started, 1);
        runtime_.RunFor(0.2f);
        EXPECT_EQ(popups_->Get<NoInternetPopup>(), nullptr);
        Engine::DestroyImmediate(home->gameObject());
    }
}

TEST_F(HalvixMenus, ClosingTheNoInternetPopupOfflineRetriesOnceAndShowsANewOne) {
    levels_->number = 2;
    Offline(true);
    HomeMenu* home = Home(false);
    runtime_.Step();
    Tap(home);
    runtime_.RunFor(0.2f);
    NoInternetPopup* first = popups_->Get<NoInternetPopup>();
    ASSERT_NE(first, nullptr);
    // Closing while still offline makes the menu try again, which meets the same rule and brings a
    // new popup instead of a start.
    first->OnCloseButtonPressed();
    runtime_.RunFor(0.3f);
    NoInternetPopup* second = popups_->Get<NoInternetPopup>();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(popups_->Popups().size(), 1u);
    EXPECT_EQ(starts_.started, 0);
    // Its background closes it too; the retry is once per popup.
    ASSERT_TRUE(second->backgroundButton()->Click());
    runtime_.RunFor(0.3f);
    EXPECT_EQ(popups_->Popups().size(), 1u);
    EXPECT_EQ(starts_.started, 0);
}

TEST_F(HalvixMenus, TheAutomaticStartComesATenthOfASecondAfterTheFirstFrameEvenOfflineAndOnlyOnce) {
    levels_->number = 5;
    Offline(true);
    HomeMenu* home = Home(true);
    runtime_.Step();  // Start: the routine waits for the end of this frame, then 0.1 s
    // 0.05 s falls inside the 0.1 s wait, and the next 0.1 s brings the total to 0.15 s, past it.
    // The game is offline at level 5, yet no popup holds this start back as it does a tap.
    runtime_.RunFor(0.05f);
    EXPECT_EQ(starts_.started, 0);
    runtime_.RunFor(0.1f);
    EXPECT_EQ(starts_.started, 1);
    EXPECT_EQ(popups_->Get<NoInternetPopup>(), nullptr);

    // A tap within the wait starts once and the pending automatic start is cancelled.
    Engine::DestroyImmediate(home->gameObject());
    game_->SetCurrentGameState(GameState::Ready);
    Offline(false);
    HomeMenu* tapped = Home(true);
    runtime_.Step();
    // The tap lands while the 0.1 s wait is running and takes the count from 1 to 2. After 0.5 s
    // it is still 2, where another start from the pending routine would have made it 3.
    Tap(tapped);
    runtime_.RunFor(0.5f);
    EXPECT_EQ(starts_.started, 2);
}

TEST_F(HalvixMenus, VipLevelObjectsAreHiddenAndDestroyedOnesSkipped) {
    HomeMenu* home = Home(false);
    GameObject* shop = GameObject::Create("ShopButton", home->transform());
    GameObject* gone = GameObject::Create("Gone", home->transform());
    // Three kinds of entry: a live object, one destroyed after the list is filled, and a plain
    // nullptr. The live one is switched off, and the other two must pass without an error in the
    // log.
    home->objectsToBeClosedInVIPLevel = {shop, gone, nullptr};
    Engine::DestroyImmediate(gone);
    home->CloseObjectsToBeClosedInVIPLevel();
    EXPECT_FALSE(shop->activeSelf());
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0u);
}
