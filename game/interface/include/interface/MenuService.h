#pragma once
// The menu service: on every change of the game state the menu on screen leaves and the menu bound to the
// new state appears (nothing when no live menu is bound to it). A menu of the class already on screen is
// never shown again. Menus are the panel service's live panels that are IMenu; the service keeps no list.
// Show and hide run as routines of the service: the old menu leaves at once, the new one appears at the end
// of the frame.
// Main thread only; every member is callback-safe.

#include <functional>
#include <optional>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "foundation/BaseService.h"
#include "foundation/GameService.h"
#include "interface/Menus.h"
#include "tasks/routine.h"

namespace HalvixGames {

class MenuService : public BaseService<MenuService> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.MenuService";

    /// Raised after a menu has been told to appear.
    Engine::Event<IMenu*> OnMenuStateChanged;

    /// Base, the own canvas, then follows GameService.OnGameStateChanged.
    void Initialize() override;
    /// Base, then stops following a registered game service.
    void DeInitialize() override;

    /// The last live menu that is a T, or null.
    template <class T>
    T* Get() const {
        const std::vector<IMenu*> menus = Menus();
        for (auto it = menus.rbegin(); it != menus.rend(); ++it)
            if (T* t = dynamic_cast<T*>(*it)) return t;
        return nullptr;
    }
    /// The last live menu of exactly targetMenu's class (not necessarily targetMenu), or null.
    IMenu* Get(const IMenu* targetMenu) const;

    template <class T>
    void Show(std::optional<float> delay = std::nullopt, std::optional<float> duration = std::nullopt) {
        StartShow(typeid(T), [this] { return static_cast<IMenu*>(Get<T>()); }, delay, duration, nullptr);
    }
    template <class T>
    void Hide(std::optional<float> delay = std::nullopt, std::optional<float> duration = std::nullopt) {
        IMenu* current = CurrentMenu();
        if (current == nullptr || dynamic_cast<T*>(current) == nullptr) return;
        if (T* menu = Get<T>()) static_cast<IPanel*>(menu)->Disappear(delay, duration);
    }
    template <class T>
    bool IsVisible() const {
        const T* menu = Get<T>();
        return menu != nullptr && static_cast<const IPanel*>(menu)->IsVisible();
    }
    bool IsAnyVisible() const;
    /// Disappear() on every live menu that is visible, or on all of them with forceHide.
    void HideAll(bool forceHide);

    /// The state listener: shows the first live menu bound to the state (none: nothing changes).
    void OnGameStateChanged(::HalvixGames::GameState gameState);
    /// True for null and for a menu whose object is gone.
    static bool IsNull(const IMenu* menu);

    /// The live menus, in the panel service's registration order (a new list; empty without one).
    std::vector<IMenu*> Menus() const;
    /// The menu last shown (null when none or gone).
    IMenu* CurrentMenu() const { return _currentMenu.get(); }
    void SetCurrentMenu(IMenu* menu) { _currentMenu = menu; }
    Engine::Canvas* Canvas();
    void SetCanvas(Engine::Canvas* canvas) { _canvas = canvas; }

    static void Describe(Engine::TypeBuilder<MenuService>& t);

private:
    void StartShow(std::type_index requested, std::function<IMenu*()> find, std::optional<float> delay,
                   std::optional<float> duration, IMenu* targetMenu);
    Tasks::Routine CRShow(std::type_index requested, std::function<IMenu*()> find, std::optional<float> delay,
                          std::optional<float> duration, Engine::Ref<IMenu> targetMenu, bool hasTarget);

    Engine::Ref<IMenu> _currentMenu;
    Engine::Ref<Engine::Canvas> _canvas;
    Engine::Connection _gameStateConnection;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::MenuService);
