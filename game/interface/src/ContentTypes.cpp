// The interface's authored component types, registered before the first scene loads.

#include "engine/registry.h"
#include "foundation/GameStartup.h"
#include "interface/CameraFollower.h"
#include "interface/CameraService.h"
#include "interface/LoadingPanel.h"
#include "interface/MenuService.h"
#include "interface/Menus.h"
#include "interface/PanelExtensions.h"
#include "interface/PanelService.h"
#include "interface/PopupService.h"
#include "interface/Popups.h"
#include "interface/SpecialPanels.h"

namespace HalvixGames::GameStartup {

// Runs straight through the list with no branch and no return value, so a caller learns nothing
// about single types. The type is given only as a template argument, which means that a new
// component needs both a line here and its header included above.
void RegisterContentTypes() {
    using Engine::Registry;
    Registry::EnsureRegistered<PanelService>();
    Registry::EnsureRegistered<MenuService>();
    Registry::EnsureRegistered<PopupService>();
    Registry::EnsureRegistered<HomeMenu>();
    Registry::EnsureRegistered<GamePlayMenu>();
    Registry::EnsureRegistered<PauseMenu>();
    Registry::EnsureRegistered<NoInternetPopup>();
    Registry::EnsureRegistered<SettingsPopup>();
    Registry::EnsureRegistered<LoadingPopup>();
    Registry::EnsureRegistered<TransitionPopup>();
    Registry::EnsureRegistered<AccessoriesPopUp>();
    Registry::EnsureRegistered<FadePanelExtension>();
    Registry::EnsureRegistered<ScalePanelExtension>();
    Registry::EnsureRegistered<RectSizePanelExtension>();
    Registry::EnsureRegistered<MaskFadePanelExtension>();
    Registry::EnsureRegistered<HiddenPanel>();
    Registry::EnsureRegistered<LoadingPanel>();
    Registry::EnsureRegistered<CanvasCameraHandler>();
    // The two camera types are registered independently. CameraFollower looks CameraService up
    // through Halvix::GetService when it changes camera, not at this point, so neither line passes
    // anything to the other.
    Registry::EnsureRegistered<CameraService>();
    Registry::EnsureRegistered<CameraFollower>();
}

}  // namespace HalvixGames::GameStartup
