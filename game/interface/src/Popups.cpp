/*
 * Popups that close on a background tap and have their object destroyed after they disappear, plus
 * the service that lists, hides and copies popups. Buttons are hooked up in Initialize, closing
 * goes through Disappear, and the PostDisappear hook schedules the destruction. The no-internet
 * popup also runs a polling routine between PreAppear and PreDisappear. The service asks the panel
 * service for the current popups on each call instead of storing the result.
 */
#include <string>

#include "engine/gameobject.h"
#include "engine/template.h"
#include "framework/HalvixFramework.h"
#include "interface/PopupService.h"
#include "interface/Popups.h"
#include "tasks/waits.h"

namespace HalvixGames {

// --- BasePopup ---

void BasePopup::Initialize() {
    BasePanel::Initialize();
    if (Engine::Button* button = _backgroundButton.get()) {
        // The handler captures a Ref and asks it again on each tap, so a popup that is gone by
        // then gives null and the tap does nothing.
        Engine::Ref<BasePopup> self(this);
        button->onClick().Subscribe([self] {
            if (BasePopup* me = self.get()) me->OnBackgroundTap();
        });
    }
}

void BasePopup::OnBackgroundTap() { Disappear(); }

void BasePopup::PostDisappear() {
    BasePanel::PostDisappear();
    // The base hook runs first, while the object still exists; the removal itself waits
    // kDestroyDelay.
    Engine::Destroy(gameObject(), kDestroyDelay);
}

void BasePopup::Describe(Engine::TypeBuilder<BasePopup>& t) {
    t.Name(std::string(kTypeName))
        .Base<BasePanel>()
        .Field("background", &BasePopup::_background)
        .Field("backgroundButton", &BasePopup::_backgroundButton);
}

// --- NoInternetPopup ---

void NoInternetPopup::Initialize() {
    BasePopup::Initialize();
    if (Engine::Button* button = _closeButton.get()) {
        Engine::Ref<NoInternetPopup> self(this);
        button->onClick().Subscribe([self] {
            if (NoInternetPopup* me = self.get()) me->OnCloseButtonPressed();
        });
    }
}

void NoInternetPopup::PreAppear() {
    BasePopup::PreAppear();
    _internetCheckRoutine = Tasks::StartRoutine(this, CRInternetCheck());
}

void NoInternetPopup::PreDisappear() {
    BasePopup::PreDisappear();
    if (_internetCheckRoutine) Tasks::StopRoutine(_internetCheckRoutine);
}

Tasks::Routine NoInternetPopup::CRInternetCheck() {
    while (true) {
        // The wait comes before the check, so the first look at the connection happens one
        // kCheckInterval after the popup appears, not at once.
        co_await Tasks::WaitForSeconds(kCheckInterval);
        if (Framework::HalvixFramework::HasInternetReachability()) {
            // A restored connection takes the same path as a tap on the close button.
            OnCloseButtonPressed();
            co_return;
        }
    }
}

void NoInternetPopup::OnCloseButtonPressed() {
    Disappear();
    if (_internetCheckRoutine) Tasks::StopRoutine(_internetCheckRoutine);
}

void NoInternetPopup::Describe(Engine::TypeBuilder<NoInternetPopup>& t) {
    t.Name(std::string(kTypeName)).Base<BasePopup>().Field("closeButton", &NoInternetPopup::_closeButton);
}

void SettingsPopup::Describe(Engine::TypeBuilder<SettingsPopup>& t) { t.Name(std::string(kTypeName)).Base<BasePopup>(); }
void LoadingPopup::Describe(Engine::TypeBuilder<LoadingPopup>& t) { t.Name(std::string(kTypeName)).Base<BasePopup>(); }
void TransitionPopup::Describe(Engine::TypeBuilder<TransitionPopup>& t) {
    t.Name(std::string(kTypeName)).Base<BasePopup>();
}
void AccessoriesPopUp::Describe(Engine::TypeBuilder<AccessoriesPopUp>& t) {
    t.Name(std::string(kTypeName)).Base<BasePopup>();
}

// --- PopupService ---

void PopupService::Initialize() {
    BaseService<PopupService>::Initialize();
    _canvas = GetComponent<Engine::Canvas>();
}

Engine::Canvas* PopupService::Canvas() {
    // Looks again when Initialize found no canvas, so one added to the object later is still
    // picked up.
    if (!_canvas) _canvas = GetComponent<Engine::Canvas>();
    return _canvas.get();
}

std::vector<IPopup*> PopupService::Popups() const {
    std::vector<IPopup*> out;
    // Only a registered panel service is read; none is searched for.
    if (!Halvix::HasService<PanelService>()) return out;
    if (const PanelService* panels = Halvix::GetService<PanelService>()) out = panels->GetAll<IPopup>();
    return out;
}

bool PopupService::IsAnyVisible() const {
    for (IPopup* popup : Popups())
        if (static_cast<IPanel*>(popup)->IsVisible()) return true;
    return false;
}

void PopupService::HideAll(std::optional<float> delay, std::optional<float> duration) {
    for (IPopup* popup : Popups()) static_cast<IPanel*>(popup)->Disappear(delay, duration);
}

IPopup* PopupService::CreateCopy(Engine::Canvas* canvas, IPopup* popupTemplate) {
    // Copying needs a component, so the interface pointer is cross-cast; a null template or one
    // that is not a component ends in nullptr.
    auto* source = dynamic_cast<Engine::Component*>(popupTemplate);
    if (source == nullptr) return nullptr;
    // The parent is chosen in order: the caller's canvas, then the service's own canvas, then the
    // service's own transform.
    if (canvas == nullptr) canvas = Canvas();
    Engine::Transform* parent = canvas != nullptr ? canvas->transform() : transform();
    Engine::Component* copy = PanelService::CopyOnTop(source, parent);
    if (copy == nullptr) return nullptr;
    IPopup* popup = dynamic_cast<IPopup*>(copy);
    // When the copied component does not itself implement IPopup, its object is searched for one;
    // the result can still be null.
    if (popup == nullptr) popup = copy->GetComponent<IPopup>();
    return popup;
}

void PopupService::Describe(Engine::TypeBuilder<PopupService>& t) {
    t.Name(std::string(kTypeName))
        .Field("popupTemplates", &PopupService::_popupTemplates)
        .Field("canvas", &PopupService::_canvas);
}

}  // namespace HalvixGames
