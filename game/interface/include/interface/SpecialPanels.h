#pragma once
// Two components beside the panels: HiddenPanel, a panel that hides itself 10 s of game time after each
// appearance (every appearance starts its own timer; none is cancelled, a timer outliving the panel does
// nothing), and CanvasCameraHandler, which gives its canvas the interface camera to render with when it
// wakes (the camera service's when one is registered, else its own: the stored one or the camera of the
// object tagged "UICamera"; none found: no render camera).
// Main thread only.

#include <string_view>

#include "camera/camera.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "interface/BasePanel.h"

namespace HalvixGames {

class HiddenPanel : public BasePanel {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.HiddenPanel";
    /// Seconds of game time a shown panel stays before it hides itself.
    static constexpr float kHideAfter = 10.0f;
    static void Describe(Engine::TypeBuilder<HiddenPanel>& t);

protected:
    void PostAppear() override;
};

class CanvasCameraHandler : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.CanvasCameraHandler";

    /// The stored canvas, else the canvas on its own object (then stored). May be null.
    Engine::Canvas* Canvas();
    void SetCanvas(Engine::Canvas* canvas) { _canvas = canvas; }
    /// The stored camera, else the camera of the object tagged "UICamera" (then stored). May be null.
    Cameras::Camera* UICamera();
    void SetUICamera(Cameras::Camera* camera) { _uiCamera = camera; }

    /// Sets the canvas's render camera (nothing without a canvas).
    void Awake() override;

    static void Describe(Engine::TypeBuilder<CanvasCameraHandler>& t);

private:
    Engine::Ref<Engine::Canvas> _canvas;
    Engine::Ref<Cameras::Camera> _uiCamera;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::HiddenPanel);
HX_REGISTER(HalvixGames::CanvasCameraHandler);
