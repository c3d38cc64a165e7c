/*
 * Ensures that the framework's components, installers, popups and consent types are registered
 * with the engine, through one EnsureRegistered call per type.
 */
#include "framework/FrameworkTypes.h"

#include "engine/registry.h"
#include "framework/HalvixFrameworkHandler.h"
#include "framework/HalvixFrameworkInjector.h"
#include "framework/HalvixPopupHandler.h"
#include "framework/LoadingSceneHandler.h"
#include "framework/PopupInstanceId.h"
#include "framework/ProgressBar.h"
#include "framework/ProgressBarShineEffect.h"
#include "framework/UpdatePopup.h"
#include "inject/scene_context.h"
#include "services/consent/CustomLinkHandler.h"
#include "services/consent/CustomUIToggle.h"
#include "services/consent/PopupGDPR.h"

namespace HalvixGames::Framework {

// Each type is a template argument, so its header must be included above. Naming the types here
// also gives the program a direct reference to them: a linker may drop an object file of a static
// library that nothing refers to, together with any registration done by its static initialisers.
void RegisterFrameworkTypes() {
    Engine::Registry::EnsureRegistered<Inject::SceneContext>();
    Engine::Registry::EnsureRegistered<HalvixFrameworkInjector>();
    Engine::Registry::EnsureRegistered<HalvixFrameworkInstaller>();
    Engine::Registry::EnsureRegistered<HalvixFrameworkInjectorInstaller>();
    Engine::Registry::EnsureRegistered<HalvixPopupHandlerInstaller>();
    Engine::Registry::EnsureRegistered<SdkObjectCreator>();
    Engine::Registry::EnsureRegistered<HalvixFrameworkHandler>();
    Engine::Registry::EnsureRegistered<LoadingSceneHandler>();
    Engine::Registry::EnsureRegistered<ProgressBar>();
    Engine::Registry::EnsureRegistered<ProgressBarShineEffect>();
    Engine::Registry::EnsureRegistered<UpdatePopup>();
    Engine::Registry::EnsureRegistered<PopupInstanceId>();
    Engine::Registry::EnsureRegistered<GDPR::PopupGDPR>();
    Engine::Registry::EnsureRegistered<GDPR::CustomUIToggle>();
    Engine::Registry::EnsureRegistered<GDPR::CustomLinkHandler>();
}

}  // namespace HalvixGames::Framework
