/*
 * Drives the look of an on/off switch: the midground sprite changes at once, while the background
 * fades between offBG and onBG. Start listens to the toggle, and each change starts a fade and
 * then calls OnValueChanged. Initialize sets a state directly, without fade or callback.
 */
#include "services/consent/CustomUIToggle.h"

#include "engine/gameobject.h"
#include "engine/runtime.h"

namespace HalvixGames::Framework::GDPR {

void CustomUIToggle::Describe(Engine::TypeBuilder<CustomUIToggle>& t) {
    t.Name(std::string(kTypeName))
        .Field("midground", &CustomUIToggle::midground_)
        .Field("background", &CustomUIToggle::background_)
        .Field("onSprite", &CustomUIToggle::onSprite)
        .Field("offSprite", &CustomUIToggle::offSprite)
        .Field("onBG", &CustomUIToggle::onBG)
        .Field("offBG", &CustomUIToggle::offBG);
}

// Looked up on first use, so Initialize also works before Start has run.
Engine::Toggle* CustomUIToggle::toggle() {
    if (!toggle_) toggle_ = GetComponent<Engine::Toggle>();
    return toggle_.get();
}

void CustomUIToggle::Start() {
    if (Engine::Toggle* t = toggle()) {
        valueChanged_ = t->onValueChanged().Connect([this](bool isOn) { OnValueChange(isOn); });
    }
}

void CustomUIToggle::Initialize(bool isToggleOn) {
    // A normal set would come back through OnValueChange, start a fade and call the listener.
    if (Engine::Toggle* t = toggle()) t->SetIsOnWithoutNotify(isToggleOn);
    if (Engine::Image* m = midground_.get()) m->SetSprite(isToggleOn ? onSprite : offSprite);
    if (Engine::Image* b = background_.get()) b->SetColor(isToggleOn ? onBG : offBG);
}

void CustomUIToggle::OnValueChange(bool isToggleOn) {
    const Engine::Toggle* t = toggle();
    // The toggle's current state decides the look; the argument is only the fallback when there is
    // no toggle.
    if (t != nullptr ? t->isOn() : isToggleOn) {
        SetOn(kChangeDuration, kChangeDelay);
    } else {
        SetOff(kChangeDuration, kChangeDelay);
    }
    if (OnValueChanged) OnValueChanged(isToggleOn);
}

void CustomUIToggle::SetOn(float duration, float delay) {
    if (Engine::Image* m = midground_.get()) m->SetSprite(onSprite);
    Tasks::StartRoutine(this, ColorRoutine(0.0f, 1.0f, duration, delay));
}

void CustomUIToggle::SetOff(float duration, float delay) {
    if (Engine::Image* m = midground_.get()) m->SetSprite(offSprite);
    Tasks::StartRoutine(this, ColorRoutine(1.0f, 0.0f, duration, delay));
}

// Weight 0 gives offBG and weight 1 gives onBG.
void CustomUIToggle::SetWeight(float weight) {
    if (Engine::Image* b = background_.get()) b->SetColor(Engine::Color::LerpUnclamped(offBG, onBG, weight));
}

// Runs may overlap; the last one to write wins.
Tasks::Routine CustomUIToggle::ColorRoutine(float from, float to, float duration, float delay) {
    auto wait = Tasks::WaitForSeconds(delay);
    co_await wait;
    float timer = 0.0f;
    // Fading from 1 to 0 over 0.2 seconds, the weight at 0.05 seconds is 0.75. A duration of zero
    // skips the loop, and with it the division.
    while (timer < duration) {
        SetWeight(from + (to - from) * timer / duration);
        co_yield nullptr;
        timer += Engine::Time::deltaTime();
    }
    // The loop ends without having written the exact end value, so it is set here.
    SetWeight(to);
}

}  // namespace HalvixGames::Framework::GDPR
