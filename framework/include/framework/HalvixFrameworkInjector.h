#pragma once
// The boot scene's injection set-up.
//
// HalvixFrameworkInjector (one per boot scene, before the scene context in wake order) makes sure exactly
// one scene context of its scene runs, and that it runs with the framework's installers: the installer
// components on the injector's own object, in component order, come before the context's own installers
// (an installer listed in both places runs once, at the injector's place).
//
// The framework's services must outlive the boot scene (the handler and the facade use them for the whole
// run), so on first boot the injector's installers bind into a framework container that the handler takes
// over; the scene context's container is its child and sees every framework binding. The ad service is
// installed into the framework container later by the start-up.
//
// Installers, in the order the boot scene lists them:
//   HalvixFrameworkInstaller          retry back-off, consent, rating, notifications, remote configuration,
//                                     tracking and analytics services
//   HalvixPopupHandlerInstaller       the popup handler (framework core)
//   HalvixFrameworkInjectorInstaller  signal bus, settings copy, popup-close signal, then creates the handler
//                                     and the two SDK objects from its templates
// Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/template.h"
#include "inject/container.h"
#include "inject/installer.h"
#include "inject/scene_context.h"
#include "inject/types.h"

namespace HalvixGames::Framework {

class HalvixFrameworkHandler;

/// Empty marker on each SDK object template, so the template factory has a component to return.
class SdkObjectCreator : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.SdkObjectCreator";
    static void Describe(Engine::TypeBuilder<SdkObjectCreator>& t);
};

/// Binds the framework services (see the header comment). No fields.
class HalvixFrameworkInstaller : public Inject::ComponentInstaller {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.HalvixFrameworkInstaller";
    void InstallBindings() override;
    /// The same bindings on any container (tests, and set-ups without a scene object).
    static void Install(Inject::Container& container);
    static void Describe(Engine::TypeBuilder<HalvixFrameworkInstaller>& t);
};

/// Binds the signal bus, the settings and the popup-close signal, then creates the handler and the SDK
/// objects. Authored fields: "frameworkHandlerTemplate", "analyticsSdkTemplate", "attributionSdkTemplate".
class HalvixFrameworkInjectorInstaller : public Inject::ComponentInstaller {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.HalvixFrameworkInjectorInstaller";

    /// Makes the handler from a new copy of the handler template (injected before it wakes).
    class Factory : public Inject::PlaceholderFactory<HalvixFrameworkHandler> {
    public:
        static constexpr std::string_view kTypeName = "HalvixGames.Framework.HalvixFrameworkInjectorInstaller.Factory";
    };
    /// Makes a new injected copy of the given SDK template and returns its marker.
    class SdkObjectFactory : public Inject::PlaceholderFactory<SdkObjectCreator, Engine::Template*> {
    public:
        static constexpr std::string_view kTypeName =
            "HalvixGames.Framework.HalvixFrameworkInjectorInstaller.SdkObjectFactory";
    };

    /// The binding steps; creates the handler and the SDK objects inside the call. A missing template is
    /// one error line and the step that needs it is skipped.
    void InstallBindings() override;

    Engine::Template* frameworkHandlerTemplate() const { return frameworkHandlerTemplate_.get(); }
    Engine::Template* analyticsSdkTemplate() const { return analyticsSdkTemplate_.get(); }
    Engine::Template* attributionSdkTemplate() const { return attributionSdkTemplate_.get(); }
    void SetTemplates(Engine::Template* handler, Engine::Template* analyticsSdk, Engine::Template* attributionSdk) {
        frameworkHandlerTemplate_ = handler;
        analyticsSdkTemplate_ = analyticsSdk;
        attributionSdkTemplate_ = attributionSdk;
    }
    /// The handler made by the last InstallBindings (null when none was made).
    HalvixFrameworkHandler* createdHandler() const;

    static void Describe(Engine::TypeBuilder<HalvixFrameworkInjectorInstaller>& t);

private:
    Engine::Ref<Engine::Template> frameworkHandlerTemplate_;
    Engine::Ref<Engine::Template> analyticsSdkTemplate_;
    Engine::Ref<Engine::Template> attributionSdkTemplate_;
    Engine::Ref<HalvixFrameworkHandler> createdHandler_;
};

/// Calls a public static Install(container) of an installer type, when it has one; otherwise writes
/// "Method of <type> is missing" to the engine log. Nothing in the framework uses it.
class InstallHalvixFrameworkServiceAttribute {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.InstallHalvixFrameworkServiceAttribute";
    template <class TInstaller>
    static void InvokeInstaller(Inject::Container& container) {
        if constexpr (requires(Inject::Container& c) { TInstaller::Install(c); }) {
            TInstaller::Install(container);
        } else {
            Engine::Debug::Log("Method of " + Inject::TypeName<TInstaller>() + " is missing");
        }
    }
};

class HalvixFrameworkInjector : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.HalvixFrameworkInjector";

    /// The scene context it drives: the first scene context of its own scene (found once, depth first over
    /// the active objects, its automatic run switched off), or null when there is none.
    Inject::SceneContext* Context();
    /// Switches the context's automatic run; writes a line with the context's name.
    static void SetContextAutoRun(Inject::SceneContext* context, bool isActive);

    /// Scene check, then the first-boot set-up or the later-boot rule (see the header comment).
    void Awake() override;
    /// Releases the framework container when nothing took it over (the context's container goes first).
    void OnDestroy() override;

    /// The framework container while the injector still holds it (null once the handler took it).
    Inject::Container* frameworkContainer() const { return frameworkContainer_.get(); }

    static void Describe(Engine::TypeBuilder<HalvixFrameworkInjector>& t);

private:
    void FirstBoot();

    Engine::Ref<Inject::SceneContext> context_;
    std::unique_ptr<Inject::Container> frameworkContainer_;
};

}  // namespace HalvixGames::Framework

HX_REGISTER(HalvixGames::Framework::SdkObjectCreator);
HX_REGISTER(HalvixGames::Framework::HalvixFrameworkInstaller);
HX_REGISTER(HalvixGames::Framework::HalvixFrameworkInjectorInstaller);
HX_REGISTER(HalvixGames::Framework::HalvixFrameworkInjector);
