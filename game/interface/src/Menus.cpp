/*
 * Ties menus to game states and shows one in place of another. MenuService listens for state
 * changes, picks the first menu whose state matches and starts a routine that hides the current
 * menu, waits for the end of the frame and shows the next. HomeMenu asks to be shown in its own
 * Start, then begins the game on a tap or after a delay; both ways end in its StartGame, which
 * acts only while the game is Ready.
 */
#include <string>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkSettings.h"
#include "interface/MenuService.h"
#include "interface/Menus.h"
#include "interface/LevelProgressStrip.h"
#include "interface/PanelService.h"
#include "interface/PopupService.h"
#include "tasks/waits.h"

namespace HalvixGames {

using Framework::HalvixFramework;

// --- menus ---

void BaseMenu::Describe(Engine::TypeBuilder<BaseMenu>& t) {
    t.Name(std::string(kTypeName)).Base<BasePanel>().Field("gameState", &BaseMenu::gameState);
}
void GamePlayMenu::Describe(Engine::TypeBuilder<GamePlayMenu>& t) { t.Name(std::string(kTypeName)).Base<BaseMenu>(); }
void PauseMenu::Describe(Engine::TypeBuilder<PauseMenu>& t) { t.Name(std::string(kTypeName)).Base<BaseMenu>(); }

void HomeMenu::Start() {
    if (MenuService* menus = Halvix::GetService<MenuService>()) menus->Show<HomeMenu>();
    if (Engine::Button* button = backgroundButton.get()) {
        Engine::Ref<HomeMenu> self(this);
        _tapHandle = button->onClick().Subscribe([self] {
            if (HomeMenu* me = self.get()) me->OnPlayButtonClick();
        });
    } else {
        Engine::Debug::LogError(std::string(kTypeName) + ": \"" + name() +
                                "\" has no background button; only the automatic start can start the level.");
    }
    if (autoStartGame) _autoStartRoutine = Tasks::StartRoutine(this, CRStartGame());
}

// Goes straight to StartGame, so the internet check in OnPlayButtonClick applies to taps only.
Tasks::Routine HomeMenu::CRStartGame() {
    co_await Tasks::WaitForEndOfFrame();
    co_await Tasks::WaitForSeconds(autoStartDelay);
    StartGame();
}

void HomeMenu::OnPlayButtonClick() {
    _isClicked = true;
    const HalvixFrameworkSettings& settings = HalvixFramework::Settings();
    int levelNumber = 0;
    if (LevelService* levels = Halvix::GetService<LevelService>()) levelNumber = levels->CurrentLevelNumber();
    // All three conditions must hold. With a threshold of 5, level numbers 0 to 4 start offline
    // without a popup and 5 is the first to be stopped.
    if (!HalvixFramework::HasInternetReachability() && !settings.CanPlayWithNoInternet() &&
        levelNumber >= settings.LevelsBeforeNoInternetPopup()) {
        PopupService* popups = Halvix::GetService<PopupService>();
        NoInternetPopup* popup = popups ? popups->Create<NoInternetPopup>() : nullptr;
        if (popup == nullptr) return;  // the service has logged the missing template
        Engine::Ref<HomeMenu> self(this);
        // Shared through a pointer so that every copy of the callback sees the same flag; a bool
        // captured by value could not be changed inside this lambda.
        auto retried = std::make_shared<bool>(false);
        popup->OnPostDisappear().Subscribe([self, retried] {
            // One retry per popup, whatever closed it.
            if (*retried) return;
            *retried = true;
            if (HomeMenu* me = self.get()) {
                me->_isClicked = false;
                // Runs the whole check again, so a player who is still offline gets a new popup
                // with its own flag.
                me->OnPlayButtonClick();
            }
        });
        popup->Appear();
        return;
    }
    // The tap stays subscribed until this point, so the button still works when the popup could
    // not be created. The timer is stopped too, since the tap has taken over.
    if (Engine::Button* button = backgroundButton.get()) button->onClick().Unsubscribe(_tapHandle);
    _tapHandle = {};
    if (_autoStartRoutine) Tasks::StopRoutine(_autoStartRoutine);
    StartGame();
}

void HomeMenu::StartGame() {
    if (_hasStartedGame) return;
    GameService* game = Halvix::GetService<GameService>();
    // The started flag is not yet set here, so a call made before the game is Ready does not use
    // up the one start.
    if (game == nullptr || game->CurrentGameState() != ::HalvixGames::GameState::Ready) return;
    // Set before the call, so a second request arriving while the game is starting returns at the
    // top.
    _hasStartedGame = true;
    game->StartGame();
}

void HomeMenu::PreDisappear() {
    BaseMenu::PreDisappear();
    // Stops a pending automatic start, which would otherwise still fire after the menu began to
    // leave.
    if (_autoStartRoutine) Tasks::StopRoutine(_autoStartRoutine);
}

void HomeMenu::CloseObjectsToBeClosedInVIPLevel() {
    for (const Engine::Ref<Engine::GameObject>& entry : objectsToBeClosedInVIPLevel)
        if (Engine::GameObject* go = entry.get()) go->SetActive(false);
}

void HomeMenu::Describe(Engine::TypeBuilder<HomeMenu>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseMenu>()
        .Field("backgroundButton", &HomeMenu::backgroundButton)
        .Field("autoStartGame", &HomeMenu::autoStartGame)
        .Field("autoStartDelay", &HomeMenu::autoStartDelay)
        .Field("objectsToBeClosedInVIPLevel", &HomeMenu::objectsToBeClosedInVIPLevel)
        .Field("themePanelController", &HomeMenu::themePanelController);
}

// --- MenuService ---

void MenuService::Initialize() {
    BaseService<MenuService>::Initialize();
    _canvas = GetComponent<Engine::Canvas>();
    if (GameService* game = Halvix::GetService<GameService>()) {
        Engine::Ref<MenuService> self(this);
        _gameStateConnection = game->OnGameStateChanged.Connect([self](::HalvixGames::GameState state) {
            if (MenuService* me = self.get()) me->OnGameStateChanged(state);
        });
    }
}

void MenuService::DeInitialize() {
    BaseService<MenuService>::DeInitialize();
    // The connection is safe to cut even once the game service is gone.
    _gameStateConnection.Disconnect();
}

Engine::Canvas* MenuService::Canvas() {
    // Looks the canvas up again if it was not found at Initialize or has since been destroyed.
    if (!_canvas) _canvas = GetComponent<Engine::Canvas>();
    return _canvas.get();
}

std::vector<IMenu*> MenuService::Menus() const {
    if (!Halvix::HasService<PanelService>()) return {};
    const PanelService* panels = Halvix::GetService<PanelService>();
    return panels ? panels->GetAll<IMenu>() : std::vector<IMenu*>{};
}

// Matches by exact runtime type, not by instance: the result may be another object of the same
// class, and a derived class does not match. The last such menu in the panel list wins.
IMenu* MenuService::Get(const IMenu* targetMenu) const {
    if (IsNull(targetMenu)) return nullptr;
    const std::type_index wanted(typeid(*targetMenu));
    const std::vector<IMenu*> menus = Menus();
    for (auto it = menus.rbegin(); it != menus.rend(); ++it)
        if (std::type_index(typeid(**it)) == wanted) return *it;
    return nullptr;
}

bool MenuService::IsNull(const IMenu* menu) {
    // The liveness check needs an engine object, hence the cast across from the menu interface.
    return menu == nullptr || !Engine::IsAlive(dynamic_cast<const Engine::Object*>(menu));
}

bool MenuService::IsAnyVisible() const {
    for (IMenu* menu : Menus())
        if (static_cast<IPanel*>(menu)->IsVisible()) return true;
    return false;
}

void MenuService::HideAll(bool forceHide) {
    for (IMenu* menu : Menus()) {
        IPanel* panel = menu;
        // A forced hide also sends Disappear to menus that are not visible.
        if (forceHide || panel->IsVisible()) panel->Disappear();
    }
}

// Only the first menu with the new state is shown. If none matches, the current menu stays.
void MenuService::OnGameStateChanged(::HalvixGames::GameState gameState) {
    for (IMenu* menu : Menus()) {
        if (menu->GameState() != gameState) continue;
        StartShow(typeid(IMenu), nullptr, std::nullopt, std::nullopt, menu);
        return;
    }
}

void MenuService::StartShow(std::type_index requested, std::function<IMenu*()> find, std::optional<float> delay,
                            std::optional<float> duration, IMenu* targetMenu) {
    // hasTarget is recorded now, because later an empty Ref alone could not tell "no target was
    // given" from "the target was destroyed while waiting".
    Tasks::StartRoutine(this, CRShow(requested, std::move(find), delay, duration, Engine::Ref<IMenu>(targetMenu),
                                     targetMenu != nullptr));
}

Tasks::Routine MenuService::CRShow(std::type_index requested, std::function<IMenu*()> find,
                                   std::optional<float> delay, std::optional<float> duration,
                                   Engine::Ref<IMenu> targetMenu, bool hasTarget) {
    if (IMenu* current = CurrentMenu()) {
        const std::type_index currentType(typeid(*current));
        // A menu of the same type is already current, so it is left alone instead of being hidden
        // and shown again.
        if (currentType == requested) co_return;
        if (hasTarget) {
            const IMenu* target = targetMenu.get();
            if (target != nullptr && currentType == std::type_index(typeid(*target))) co_return;
        }
        // The delay is spent on the outgoing menu; the incoming one appears with no delay and
        // takes the duration.
        static_cast<IPanel*>(current)->Disappear(delay, std::nullopt);
    }
    co_await Tasks::WaitForEndOfFrame();
    // Looked up after the wait, so a menu destroyed meanwhile is not shown. When a target was
    // given, find is not used as a fallback.
    IMenu* next = hasTarget ? Get(targetMenu.get()) : (find ? find() : nullptr);
    // Stored even when null, so a failed lookup does not leave the old menu recorded as current.
    _currentMenu = next;
    if (next == nullptr) co_return;
    static_cast<IPanel*>(next)->Appear(0.0f, duration);
    if (!OnMenuStateChanged.empty()) OnMenuStateChanged.Raise(next);
}

void MenuService::Describe(Engine::TypeBuilder<MenuService>& t) {
    t.Name(std::string(kTypeName)).Field("canvas", &MenuService::_canvas);
}

}  // namespace HalvixGames
