#pragma once
// Menus: panels bound to one game state. The menu service shows the menu of each new game state; the home
// menu starts the level, by a tap on its background button or by itself a moment after the scene starts,
// and from the configured level on asks for a connection first (the no-internet popup, retried once it
// closes). The level starts once per home menu, and only from Ready.
// Main thread only; every member is callback-safe.

#include <string_view>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "foundation/GameService.h"
#include "interface/BasePanel.h"
#include "interface/IPanel.h"
#include "tasks/routine.h"

namespace HalvixGames {

/// A panel shown for one game state.
class IMenu : public virtual IPanel {
public:
    virtual ::HalvixGames::GameState GameState() const = 0;
};

class BaseMenu : public BasePanel, public IMenu {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.BaseMenu";
    ::HalvixGames::GameState GameState() const override { return gameState; }
    void SetGameState(::HalvixGames::GameState state) { gameState = state; }
    static void Describe(Engine::TypeBuilder<BaseMenu>& t);

private:
    ::HalvixGames::GameState gameState = ::HalvixGames::GameState::Ready;
};

class GamePlayMenu : public BaseMenu {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.GamePlayMenu";
    static void Describe(Engine::TypeBuilder<GamePlayMenu>& t);
};

class PauseMenu : public BaseMenu {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.PauseMenu";
    static void Describe(Engine::TypeBuilder<PauseMenu>& t);
};

class ThemePanelController;

class HomeMenu : public BaseMenu {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.HomeMenu";

    /// Shows itself through the menu service, wires the background button to OnPlayButtonClick and, with
    /// autoStartGame, starts the automatic start.
    void Start() override;
    /// The tap to play. Offline (and not allowed to play offline) from the configured level on: a
    /// no-internet popup whose closing retries the tap. Otherwise the tap handler is removed, a pending
    /// automatic start is stopped and the level starts.
    void OnPlayButtonClick();
    /// GameService.StartGame(), once per home menu and only while the game is Ready (a second call, or one
    /// in another state, does nothing).
    void StartGame();
    /// Hides every live object of objectsToBeClosedInVIPLevel (destroyed entries skipped).
    void CloseObjectsToBeClosedInVIPLevel();

    bool autoStartGame = true;
    /// Seconds of game time between the end of the first frame and the automatic start.
    float autoStartDelay = 0.1f;
    Engine::Ref<Engine::Button> backgroundButton;
    std::vector<Engine::Ref<Engine::GameObject>> objectsToBeClosedInVIPLevel;
    /// The level progress strip the theme service fills (null when the menu has none).
    Engine::Ref<ThemePanelController> themePanelController;

    /// Set by the tap, cleared when the no-internet popup closes.
    bool isClicked() const { return _isClicked; }
    /// True once this menu has started the level.
    bool hasStartedGame() const { return _hasStartedGame; }

    static void Describe(Engine::TypeBuilder<HomeMenu>& t);

protected:
    /// Base hook, then stops a pending automatic start.
    void PreDisappear() override;

private:
    Tasks::Routine CRStartGame();

    bool _isClicked = false;
    bool _hasStartedGame = false;
    Tasks::RoutineHandle _autoStartRoutine;
    Engine::EventHandle _tapHandle;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::BaseMenu);
HX_REGISTER(HalvixGames::GamePlayMenu);
HX_REGISTER(HalvixGames::PauseMenu);
HX_REGISTER(HalvixGames::HomeMenu);
