#pragma once
// The scene-loading overlay. The scene service shows it before a load and hides it afterwards. When enabled
// it shows the loading picture of the game settings on both of its images, the coloured one tinted with
// the settings' loading colour; before it shows it moves itself on top of its siblings and turns its
// temporary camera on (when it has one); after it has hidden it moves on top again and turns that camera off.
// Main thread only.

#include <string_view>

#include "camera/camera.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "interface/BasePanel.h"

namespace HalvixGames {

class LoadingPanel : public BasePanel {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.LoadingPanel";

    /// Applies the settings' loading picture and colour (nothing without settings; missing images skipped).
    void OnEnable() override;

    /// Authored references (weak; may be absent).
    Engine::Image* loadingImage() const { return _loadingImage.get(); }
    void SetLoadingImage(Engine::Image* image) { _loadingImage = image; }
    Engine::Image* coloredLoadingImage() const { return _coloredLoadingImage.get(); }
    void SetColoredLoadingImage(Engine::Image* image) { _coloredLoadingImage = image; }
    Cameras::Camera* tempCamera() const { return _tempCamera.get(); }
    void SetTempCamera(Cameras::Camera* camera) { _tempCamera = camera; }

    static void Describe(Engine::TypeBuilder<LoadingPanel>& t);

protected:
    void PreAppear() override;
    void PostDisappear() override;

private:
    Engine::Ref<Engine::Image> _loadingImage;
    Engine::Ref<Engine::Image> _coloredLoadingImage;
    Engine::Ref<Cameras::Camera> _tempCamera;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::LoadingPanel);
