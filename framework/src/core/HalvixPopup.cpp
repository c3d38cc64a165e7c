/*
 * Animates a popup into view and takes it down again. Awake notes the background's alpha, Start
 * fills in defaults, hides the background and calls Init, and Show starts a scale and a fade
 * routine owned by the popup. Close announces itself on the signal bus before it stops those
 * routines and destroys the object. Popups made through the factory are instantiated by the
 * injection container.
 */
#include "framework/HalvixPopup.h"

#include <cmath>

#include "engine/log.h"
#include "engine/runtime.h"
#include "tasks/owner.h"

namespace HalvixGames::Framework {

HalvixPopupOnCloseSignal::HalvixPopupOnCloseSignal(HalvixPopup* popup) : popup_(popup), identity_(popup) {}

HalvixPopup* HalvixPopupOnCloseSignal::Popup() const { return popup_.get(); }

void HalvixPopup::Describe(Engine::TypeBuilder<HalvixPopup>& t) {
    t.Name(std::string(kTypeName)).Field("background", &HalvixPopup::background_).Field("popupContent", &HalvixPopup::popupContent_);
}

float HalvixPopup::EaseOutBack(float start, float end, float value) {
    constexpr float c1 = 1.70158f;
    constexpr float c3 = 2.70158f;
    const float v = value - 1.0f;
    // At value 0 the bracket is 0 and at value 1 it is 1, so both ends are exact. In between it
    // overshoots: at 0.5 it is about 1.09, which is 9 percent past the end.
    return start + (end - start) * (1.0f + v * v * (c1 + c3 * v));
}

float HalvixPopup::EaseOutSine(float start, float end, float value) {
    // The factor is half of pi, so values from 0 to 1 cover the rising quarter of the sine; 0.5
    // gives about 0.71 of the way.
    return start + (end - start) * std::sin(value * 1.5707964f);
}

Engine::GameObject* HalvixPopup::Content() const {
    Engine::GameObject* content = popupContent_.get();
    // Show may run before Start has filled popupContent_, so the fallback to the popup's own
    // object is needed here too.
    return content != nullptr ? content : gameObject();
}

void HalvixPopup::Awake() {
    // Must happen before Start or Show sets the alpha to 0, or the authored value would be lost as
    // the fade's target.
    if (Engine::Image* image = background_.get()) authoredAlpha_ = image->color().a;
}

void HalvixPopup::Start() {
    if (!popupContent_) popupContent_ = gameObject();
    if (background_) OnFadeUpdate(0.0f);
    Init();
}

void HalvixPopup::Show(float animationDuration) {
    Engine::GameObject* content = Content();
    content->transform()->SetLocalScale(Engine::Vector3(0.001f, 0.001f, 0.001f));
    Tasks::StartRoutine(this, ScaleRoutine(content, Engine::Vector3::zero, Engine::Vector3::one, animationDuration));
    if (Engine::Image* image = background_.get()) {
        // Read before the next line clears the alpha. If Awake found no background, the image's
        // present alpha is the target.
        const float target = authoredAlpha_.value_or(image->color().a);
        OnFadeUpdate(0.0f);
        Tasks::StartRoutine(this, FadeRoutine(0.0f, target, kFadeDuration));
    }
}

void HalvixPopup::Close() {
    if (!alive()) return;
    if (signalBus_ != nullptr && signalBus_->IsDeclared<HalvixPopupOnCloseSignal>()) {
        // Fired while the popup still exists, so handlers can look at it. They may also destroy
        // it, hence the second alive check below.
        signalBus_->Fire(HalvixPopupOnCloseSignal(this));
    } else {
        Engine::Debug::LogError("HalvixPopup: \"" + name() +
                                "\" closed without a signal bus declaring HalvixPopupOnCloseSignal; nobody is told.");
    }
    if (!alive()) return;  // a close handler already destroyed it
    Tasks::StopAllRoutines(this);
    Engine::DestroyImmediate(gameObject());
}

void HalvixPopup::OnFadeUpdate(float newAlpha) {
    if (Engine::Image* image = background_.get()) {
        Engine::Color c = image->color();
        c.a = newAlpha;
        image->SetColor(c);
    }
}

// Steps once a frame on scaled time. A duration that is not above zero (or not a number) ends at once.
Tasks::Routine HalvixPopup::ScaleRoutine(Engine::Ref<Engine::GameObject> content, Engine::Vector3 from,
                                         Engine::Vector3 to, float duration) {
    if (!content) co_return;
    content->transform()->SetLocalScale(from);
    float timer = 0.0f;
    while (true) {
        if (!(timer < duration)) {
            if (content) content->transform()->SetLocalScale(to);
            co_return;
        }
        timer += Engine::Time::deltaTime();
        // Time is added before the scale is set, so the last ratio can pass 1. With a duration of
        // 0.25 and frames of 0.1 the ratios are 0.4, 0.8 and 1.2; the following pass then sets the
        // exact end scale.
        const float e = EaseOutBack(0.0f, 1.0f, timer / duration);
        content->transform()->SetLocalScale(from + (to - from) * e);
        co_yield nullptr;
        // The content can be destroyed while the routine is suspended, and the next pass would use
        // it.
        if (!content) co_return;
    }
}

Tasks::Routine HalvixPopup::FadeRoutine(float from, float to, float duration) {
    float timer = 0.0f;
    while (true) {
        if (!(timer < duration)) {
            OnFadeUpdate(to);
            co_return;
        }
        timer += Engine::Time::deltaTime();
        const float s = std::sin(timer / duration * 1.5707964f);
        OnFadeUpdate(Engine::Mathf::Lerp(from, to, s));
        co_yield nullptr;
    }
}

HalvixPopup* HalvixPopupFactory::Create(Engine::Template* popupTemplate) {
    if (container_ == nullptr) {
        Engine::Debug::LogError("HalvixPopupFactory: made without a container; no popup is created.");
        return nullptr;
    }
    return container_->InstantiatePrefabForComponent<HalvixPopup>(popupTemplate);
}

}  // namespace HalvixGames::Framework

HX_INJECTABLE(HalvixGames::Framework::HalvixPopup);
