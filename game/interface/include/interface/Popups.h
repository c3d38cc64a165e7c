#pragma once
// Popups: panels made from templates when needed, drawn above the other panels and destroyed 0.1 s after
// their first completed disappear (never reused). BasePopup wires its background button to OnBackgroundTap;
// the no-internet popup polls the network every 0.5 s of game time from the start of its appearance and
// closes itself once it is back; any close stops the polling.
// Main thread only; every member is callback-safe.

#include <string_view>

#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "interface/BasePanel.h"
#include "interface/IPanel.h"
#include "tasks/routine.h"

namespace HalvixGames {

/// Marker of the popups among the live panels.
class IPopup : public virtual IPanel {};

class BasePopup : public BasePanel, public IPopup {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.BasePopup";
    /// Seconds between the end of a disappear and the popup's destruction.
    static constexpr float kDestroyDelay = 0.1f;

    /// A tap on the background: Disappear(). Subclasses may override.
    virtual void OnBackgroundTap();

    Engine::Image* background() const { return _background.get(); }
    Engine::Button* backgroundButton() const { return _backgroundButton.get(); }
    void SetBackgroundButton(Engine::Button* button) { _backgroundButton = button; }

    static void Describe(Engine::TypeBuilder<BasePopup>& t);

protected:
    /// Wires the background button (when set) to OnBackgroundTap.
    void Initialize() override;
    /// Schedules the destruction of the popup's object 0.1 s later.
    void PostDisappear() override;

private:
    Engine::Ref<Engine::Image> _background;
    Engine::Ref<Engine::Button> _backgroundButton;
};

/// Blocks play while the device is offline; closes itself when the connection returns.
class NoInternetPopup : public BasePopup {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.NoInternetPopup";
    /// Seconds of game time between two reachability checks.
    static constexpr float kCheckInterval = 0.5f;

    /// Bound to the close button and called by the polling: Disappear(), then the polling stops.
    void OnCloseButtonPressed();
    /// The running polling routine (empty before the first appearance).
    const Tasks::RoutineHandle& internetCheckRoutine() const { return _internetCheckRoutine; }
    /// The authored close button, wired to OnCloseButtonPressed (may be absent).
    Engine::Button* closeButton() const { return _closeButton.get(); }
    void SetCloseButton(Engine::Button* button) { _closeButton = button; }

    static void Describe(Engine::TypeBuilder<NoInternetPopup>& t);

protected:
    /// Base set-up, then wires the close button.
    void Initialize() override;
    /// Base hook, then starts the polling.
    void PreAppear() override;
    /// Base hook, then stops the polling: any close ends it (a background tap included).
    void PreDisappear() override;

private:
    Tasks::Routine CRInternetCheck();
    Tasks::RoutineHandle _internetCheckRoutine;
    Engine::Ref<Engine::Button> _closeButton;
};

/// The settings popup. Its withdraw-consent button does nothing (start-up consent is fixed as granted).
class SettingsPopup : public BasePopup {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.SettingsPopup";
    void OnWithdrawConsentButtonPressed() {}
    static void Describe(Engine::TypeBuilder<SettingsPopup>& t);
};

/// Popup kinds with no behaviour of their own.
class LoadingPopup : public BasePopup {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.LoadingPopup";
    static void Describe(Engine::TypeBuilder<LoadingPopup>& t);
};
class TransitionPopup : public BasePopup {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.TransitionPopup";
    static void Describe(Engine::TypeBuilder<TransitionPopup>& t);
};
class AccessoriesPopUp : public BasePopup {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.AccessoriesPopUp";
    static void Describe(Engine::TypeBuilder<AccessoriesPopUp>& t);
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::BasePopup);
HX_REGISTER(HalvixGames::NoInternetPopup);
HX_REGISTER(HalvixGames::SettingsPopup);
HX_REGISTER(HalvixGames::LoadingPopup);
HX_REGISTER(HalvixGames::TransitionPopup);
HX_REGISTER(HalvixGames::AccessoriesPopUp);
