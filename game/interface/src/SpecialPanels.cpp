/*
 * Provides a panel that hides itself a fixed delay after appearing, and a component that gives its
 * canvas the UI camera on waking.
 */
#include "interface/SpecialPanels.h"

#include <string>

#include "foundation/Halvix.h"
#include "interface/CameraService.h"
#include "tasks/delayed_call.h"

namespace HalvixGames {

void HiddenPanel::PostAppear() {
    BasePanel::PostAppear();
    // The callback holds a Ref, not a raw pointer, and checks it before calling Disappear.
    Engine::Ref<HiddenPanel> self(this);
    // Bound to the panel: a timer outliving it never runs.
    Tasks::AddDelay(this, kHideAfter, [self] {
        if (HiddenPanel* me = self.get()) me->Disappear();
    });
}

void HiddenPanel::Describe(Engine::TypeBuilder<HiddenPanel>& t) { t.Name(std::string(kTypeName)).Base<BasePanel>(); }

Engine::Canvas* CanvasCameraHandler::Canvas() {
    if (!_canvas) _canvas = GetComponent<Engine::Canvas>();
    return _canvas.get();
}

Cameras::Camera* CanvasCameraHandler::UICamera() {
    // The tag search runs only while the reference is empty, so a camera assigned through the
    // described field wins over the tagged one.
    if (!_uiCamera) _uiCamera = Cameras::Camera::FindWithTag(Cameras::kUICameraTag);
    return _uiCamera.get();
}

// Prefers the camera service's camera and falls back to this component's own lookup. The choice is
// made once, so a service registered later does not change the canvas.
void CanvasCameraHandler::Awake() {
    Engine::Canvas* canvas = Canvas();
    if (canvas == nullptr) return;
    // A camera service that has not registered yet is not looked up.
    Cameras::Camera* camera = Halvix::HasService<CameraService>() ? Halvix::GetService<CameraService>()->UICamera()
                                                                   : UICamera();
    canvas->SetWorldCamera(camera);
}

void CanvasCameraHandler::Describe(Engine::TypeBuilder<CanvasCameraHandler>& t) {
    t.Name(std::string(kTypeName))
        .Field("canvas", &CanvasCameraHandler::_canvas)
        .Field("uiCamera", &CanvasCameraHandler::_uiCamera);
}

}  // namespace HalvixGames
