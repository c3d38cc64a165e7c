#pragma once
// Shows the framework's popups by type from the templates listed in its settings, under one parent, and
// keeps the open ones in the order they were shown. It learns that a popup closed through
// HalvixPopupOnCloseSignal; it holds one subscription to that signal while any popup is open, and a close
// it does not know (or hears twice) changes nothing. Open popups are held weakly.
//
// Installers: HalvixPopupHandlerInstaller (a scene installer with the authored settings) binds the
// settings, runs HalvixPopupInstaller (close signal and popup factory) and binds the handler, one for all.
// Main thread only; every member is callback-safe.

#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/template.h"
#include "engine/transform.h"
#include "framework/HalvixPopup.h"
#include "inject/container.h"
#include "inject/installer.h"
#include "inject/signal_bus.h"
#include "inject/types.h"
#include "tasks/task.h"

namespace HalvixGames::Framework {

class HalvixPopupHandler {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.HalvixPopupHandler";

    /// Authored in the scene: the parent of open popups and the popup templates (each carries exactly one
    /// HalvixPopup subclass at its root).
    struct Settings {
        static constexpr std::string_view kTypeName = "HalvixGames.Framework.HalvixPopupHandler.Settings";
        Engine::Ref<Engine::Transform> transform;
        std::vector<Engine::Ref<Engine::Template>> popupTemplates;
        static void Describe(Engine::TypeBuilder<Settings>& t);
    };

    using ConstructorArgs = Inject::Types<Inject::SignalBus&, const Settings&, HalvixPopup::Factory&>;
    /// Keeps the bus and the factory (not owned; both belong to the container) and a copy of settings.
    HalvixPopupHandler(Inject::SignalBus& signalBus, const Settings& settings, HalvixPopup::Factory& factory);
    ~HalvixPopupHandler();
    HalvixPopupHandler(const HalvixPopupHandler&) = delete;
    HalvixPopupHandler& operator=(const HalvixPopupHandler&) = delete;

    /// Shows the first listed template whose popup is exactly a T (not a subclass), after delay seconds of
    /// game time. Without one: an error line, nothing shown.
    template <class T>
    void Show(float delay) {
        if (Engine::Template* t = FindTemplate(typeid(T))) {
            Show(t, delay);
            return;
        }
        Engine::Debug::LogError("HalvixPopupHandler: the popup " + Inject::TypeName<T>() +
                                " cannot be found in the popup template list; add its template to the "
                                "HalvixPopupHandler's popupTemplates.");
    }
    /// Creates the popup of popupTemplate now (inactive while it waits), places it under the parent and
    /// shows it after delay seconds of game time (at once for 0).
    void Show(Engine::Template* popupTemplate, float delay);
    /// Closes the oldest open popup that is exactly a T; false when there is none.
    template <class T>
    bool Hide() {
        return CloseFirst(typeid(T));
    }
    /// Closes every open popup, newest first.
    void CloseAllPopups();

    /// The open popups, oldest first (entries of popups gone by other means read null).
    const std::vector<Engine::Ref<HalvixPopup>>& activePopups() const { return activePopups_; }
    /// True while the handler is subscribed to the close signal.
    bool subscribed() const { return static_cast<bool>(closeToken_); }
    const Settings& settings() const { return settings_; }

    /// Close-signal handler: forgets the closed popup (once; unknown popups are ignored).
    void OnHalvixPopupOnCloseSignal(const HalvixPopupOnCloseSignal& args);

private:
    Engine::Template* FindTemplate(const std::type_info& type) const;
    bool CloseFirst(const std::type_info& type);
    void Prune();
    void UpdateSubscription();
    static Tasks::Task<> StartAnimation(Engine::Ref<HalvixPopup> popup, Engine::Ref<Engine::Transform> parent,
                                        float delay);

    Inject::SignalBus* signalBus_;
    Settings settings_;
    HalvixPopup::Factory* factory_;
    std::vector<Engine::Ref<HalvixPopup>> activePopups_;
    Inject::SignalToken closeToken_;
};

/// Declares HalvixPopupOnCloseSignal on the container's signal bus (installing a bus when the container
/// and its parents have none) unless it is declared already, and binds HalvixPopup::Factory to
/// HalvixPopupFactory unless this container binds one already.
class HalvixPopupInstaller : public Inject::Installer<HalvixPopupInstaller> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.HalvixPopupInstaller";
    void InstallBindings() override;
};

/// Scene installer holding the authored handler settings ("popupHandlerSettings").
class HalvixPopupHandlerInstaller : public Inject::ComponentInstaller {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.HalvixPopupHandlerInstaller";
    /// Binds a copy of the settings, runs HalvixPopupInstaller and binds the handler (created on first
    /// request, one for all).
    void InstallBindings() override;

    HalvixPopupHandler::Settings& popupHandlerSettings() { return popupHandlerSettings_; }
    static void Describe(Engine::TypeBuilder<HalvixPopupHandlerInstaller>& t);

private:
    HalvixPopupHandler::Settings popupHandlerSettings_;
};

}  // namespace HalvixGames::Framework

HX_REGISTER(HalvixGames::Framework::HalvixPopupHandler::Settings);
HX_REGISTER(HalvixGames::Framework::HalvixPopupHandlerInstaller);
