/*
 * A loading screen panel that takes its sprite and tint from the project settings whenever it is
 * enabled, and runs its own camera while it is on screen. Both hooks call the base panel first,
 * then move the panel to the end of its siblings.
 */
#include "interface/LoadingPanel.h"

#include <string>

#include "engine/gameobject.h"
#include "foundation/Halvix.h"
#include "foundation/HalvixSettings.h"

namespace HalvixGames {

void LoadingPanel::OnEnable() {
    const HalvixSettings* settings = Halvix::Settings();
    if (settings == nullptr) return;  // the locator has logged the missing asset
    if (Engine::Image* image = _loadingImage.get()) image->SetSprite(settings->LoadingSprite());
    if (Engine::Image* image = _coloredLoadingImage.get()) {
        image->SetSprite(settings->LoadingSprite());
        image->SetColor(settings->LoadingColor());
    }
}

void LoadingPanel::PreAppear() {
    BasePanel::PreAppear();
    transform()->SetAsLastSibling();
    if (Cameras::Camera* camera = _tempCamera.get()) camera->gameObject()->SetActive(true);
}

void LoadingPanel::PostDisappear() {
    BasePanel::PostDisappear();
    transform()->SetAsLastSibling();
    // Switched off only after the panel has finished disappearing, so the camera stays active
    // throughout the hide. A panel without a camera skips this step.
    if (Cameras::Camera* camera = _tempCamera.get()) camera->gameObject()->SetActive(false);
}

void LoadingPanel::Describe(Engine::TypeBuilder<LoadingPanel>& t) {
    t.Name(std::string(kTypeName))
        .Base<BasePanel>()
        .Field("loadingImage", &LoadingPanel::_loadingImage)
        .Field("coloredLoadingImage", &LoadingPanel::_coloredLoadingImage)
        .Field("tempCamera", &LoadingPanel::_tempCamera);
}

}  // namespace HalvixGames
