/*
 * Turns pointer events into sounds, haptics, log lines and button events, and keeps two-state
 * buttons looking like their state. A toggle's click passes through BaseButton for feedback, then
 * flips the toggle's own field, raises the on or off event and redraws from ToggleState(). The
 * sound, music and haptic toggles answer ToggleState() from a switch kept elsewhere, so they write
 * that switch before passing the click on. CustomToggleButtonBehaviour animates from the two
 * toggle events, while ButtonSound and ButtonHaptic give feedback without a BaseButton. The last
 * component scales the event system's drag threshold to the screen's density.
 */
#include "interface/Buttons.h"

#include <cmath>
#include <string>

#include "engine/application.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "foundation/DataService.h"
#include "foundation/Halvix.h"
#include "interface/MusicService.h"
#include "interface/SoundService.h"
#include "tween/shortcuts.h"
#include "tween/tweening.h"
#include "tween/ui_shortcuts.h"

namespace HalvixGames {

// --- BaseButton ---

std::string BaseButton::Description() const { return description.empty() ? std::string(ClassName()) : description; }

// A missing engine button counts as interactable, so such an object still raises its click event
// and plays the normal tap feedback.
bool BaseButton::IsInteractable() const {
    const Engine::Button* b = button.get();
    return b == nullptr || b->interactable();
}

// The engine button is looked up once; one added to the object later is not noticed.
void BaseButton::Awake() {
    button = GetComponent<Engine::Button>();
    if (!button)
        Engine::Debug::LogError(std::string(kTypeName) + " \"" + name() +
                                "\": no engine button on its object; it reads as interactable");
}

// Feedback comes before the interactable check on purpose of order: a disabled button still
// answers with the inactive sound and the warning haptic, but neither logs nor raises the click
// event.
void BaseButton::OnPointerClick(const Engine::PointerEventData&) {
    if (playClickSound) PlaySound();
    if (triggerHaptic) TriggerHaptic();
    if (!IsInteractable()) return;
    if (logEvent) LogEvent();
    onPointerClickEvent.Raise();
}

// Press and release skip the interactable check, so their sounds and events also come from a
// disabled button.
void BaseButton::OnPointerDown(const Engine::PointerEventData&) {
    if (playDownSound) SoundService::PlayByName(SoundType::Common::ButtonDown);
    onPointerDownEvent.Raise();
}

void BaseButton::OnPointerUp(const Engine::PointerEventData&) {
    if (playUpSound) SoundService::PlayByName(SoundType::Common::ButtonUp);
    onPointerUpEvent.Raise();
}

void BaseButton::SetActive(bool value) { gameObject()->SetActive(value); }

void BaseButton::SetInteractable(bool value) {
    if (Engine::Button* b = button.get()) b->SetInteractable(value);
}

void BaseButton::PlaySound() {
    SoundService::PlayByName(IsInteractable() ? SoundType::Common::ButtonTap : SoundType::Common::ButtonInactive);
}

void BaseButton::TriggerHaptic() {
    Effects::Haptics::Play(IsInteractable() ? Effects::HapticPreset::Selection : Effects::HapticPreset::Warning);
}

void BaseButton::LogEvent() { Engine::Debug::Log("Button clicked: " + Description()); }

void BaseButton::Describe(Engine::TypeBuilder<BaseButton>& t) {
    t.Name(std::string(kTypeName))
        .Field("description", &BaseButton::description)
        .Field("playClickSound", &BaseButton::playClickSound)
        .Field("playDownSound", &BaseButton::playDownSound)
        .Field("playUpSound", &BaseButton::playUpSound)
        .Field("triggerHaptic", &BaseButton::triggerHaptic)
        .Field("logEvent", &BaseButton::logEvent);
}

void DefaultButton::Describe(Engine::TypeBuilder<DefaultButton>& t) { t.Name(std::string(kTypeName)).Base<BaseButton>(); }

// --- BaseToggleButton ---

void BaseToggleButton::Initialize(bool state) {
    // Stored first because UpdateButton() below draws from ToggleState(). In the switch toggles
    // ToggleState() reads the switch, so there the look follows the switch and not this argument.
    SetToggleState(state);
    // Icon and colour are drawn on the same image, so either option keeps it active.
    if (Engine::Image* icon = buttonIcon.get()) icon->gameObject()->SetActive(useIcon || useColor);
    if (Engine::TextLabel* text = buttonText.get()) text->gameObject()->SetActive(useText);
    // With useObject set, both objects go active here and UpdateObject() then hides one: for state
    // true, disabledObject. If only one of them is assigned, UpdateObject() returns early and that
    // one stays active in both states.
    if (Engine::GameObject* on = enabledObject.get()) on->SetActive(useObject);
    if (Engine::GameObject* off = disabledObject.get()) off->SetActive(useObject);
    UpdateButton();
}

void BaseToggleButton::OnPointerClick(const Engine::PointerEventData& eventData) {
    BaseButton::OnPointerClick(eventData);
    OnToggle();
}

void BaseToggleButton::RaiseToggleEvent(bool on) { (on ? onToggleOnEvent : onToggleOffEvent).Raise(); }

void BaseToggleButton::OnToggle() {
    // The write goes to the own field; the switch toggles read their switch, so the event and the look
    // follow the switch's new value.
    toggleState = !toggleState;
    RaiseToggleEvent(ToggleState());
    UpdateButton();
}

void BaseToggleButton::UpdateButton() {
    UpdateColor();
    UpdateIcon();
    UpdateText();
    UpdateObject();
}

void BaseToggleButton::UpdateColor() {
    if (!useColor) return;
    if (Engine::Image* icon = buttonIcon.get()) icon->SetColor(ToggleState() ? enabledColor : disabledColor);
}

void BaseToggleButton::UpdateIcon() {
    // Both sprites are required; with just one, the image would change once and have nothing to
    // change back to.
    if (!useIcon || enabledIcon.empty() || disabledIcon.empty()) return;
    if (Engine::Image* icon = buttonIcon.get()) icon->SetSprite(ToggleState() ? enabledIcon : disabledIcon);
}

void BaseToggleButton::UpdateText() {
    if (!useText) return;
    if (Engine::TextLabel* text = buttonText.get()) text->SetText(ToggleState() ? enabledText : disabledText);
}

void BaseToggleButton::UpdateObject() {
    Engine::GameObject* on = enabledObject.get();
    Engine::GameObject* off = disabledObject.get();
    // The pair is switched only as a whole, so exactly one of the two objects is active
    // afterwards.
    if (!useObject || on == nullptr || off == nullptr) return;
    const bool state = ToggleState();
    on->SetActive(state);
    off->SetActive(!state);
}

// Replaces the plain tap sound with one that tells the state. The state is read when the click
// arrives, before OnToggle() flips the own field.
void BaseToggleButton::PlaySound() {
    if (!IsInteractable()) {
        SoundService::PlayByName(SoundType::Common::ButtonInactive);
        return;
    }
    SoundService::PlayByName(ToggleState() ? SoundType::Common::ButtonEnabled : SoundType::Common::ButtonDisabled);
}

void BaseToggleButton::Describe(Engine::TypeBuilder<BaseToggleButton>& t) {
    // The "ToggleState" entry binds the own field toggleState, not the switch that the sound,
    // music and haptic toggles report.
    t.Name(std::string(kTypeName))
        .Base<BaseButton>()
        .Field("buttonIcon", &BaseToggleButton::buttonIcon)
        .Field("buttonText", &BaseToggleButton::buttonText)
        .Field("useColor", &BaseToggleButton::useColor)
        .Field("enabledColor", &BaseToggleButton::enabledColor)
        .Field("disabledColor", &BaseToggleButton::disabledColor)
        .Field("useIcon", &BaseToggleButton::useIcon)
        .Field("enabledIcon", &BaseToggleButton::enabledIcon)
        .Field("disabledIcon", &BaseToggleButton::disabledIcon)
        .Field("useText", &BaseToggleButton::useText)
        .Field("enabledText", &BaseToggleButton::enabledText)
        .Field("disabledText", &BaseToggleButton::disabledText)
        .Field("useObject", &BaseToggleButton::useObject)
        .Field("enabledObject", &BaseToggleButton::enabledObject)
        .Field("disabledObject", &BaseToggleButton::disabledObject)
        .Field("useEvent", &BaseToggleButton::useEvent)
        .Field("ToggleState", &BaseToggleButton::toggleState);
}

void DefaultToggleButton::Describe(Engine::TypeBuilder<DefaultToggleButton>& t) {
    t.Name(std::string(kTypeName)).Base<BaseToggleButton>();
}

// --- the switch toggles ---

bool ToggleSoundButton::ToggleState() const {
    // Both paths give the same answer, since the service also reads the stored switch.
    if (SoundService* s = Halvix::GetService<SoundService>()) return s->IsSoundEnabled();
    return SoundService::StoredIsSoundEnabled();
}

// The switch is written before the base click, so the sound, event and look all see the new value.
// With the switch on, now is true, false is stored, and OnToggle() then raises the off event.
// Turning sound off is therefore silent, because SoundComponent::Play does nothing while the
// switch is off; turning it on can be heard.
void ToggleSoundButton::OnPointerClick(const Engine::PointerEventData& eventData) {
    const bool now = ToggleState();
    if (SoundService* s = Halvix::GetService<SoundService>())
        s->SetIsSoundEnabled(!now);
    else
        SoundService::StoreSwitch(!now);
    BaseToggleButton::OnPointerClick(eventData);
}

void ToggleSoundButton::Describe(Engine::TypeBuilder<ToggleSoundButton>& t) {
    t.Name(std::string(kTypeName)).Base<BaseToggleButton>();
}

bool ToggleMusicButton::ToggleState() const {
    if (MusicService* s = Halvix::GetService<MusicService>()) return s->IsMusicEnabled();
    return MusicService::StoredIsMusicEnabled();
}

// Keeps the order of the sound toggle: read once, write the opposite, then pass the click on.
// Without a service only the stored value changes.
void ToggleMusicButton::OnPointerClick(const Engine::PointerEventData& eventData) {
    const bool now = ToggleState();
    if (MusicService* s = Halvix::GetService<MusicService>())
        s->SetIsMusicEnabled(!now);
    else
        MusicService::StoreSwitch(!now);
    BaseToggleButton::OnPointerClick(eventData);
}

void ToggleMusicButton::Describe(Engine::TypeBuilder<ToggleMusicButton>& t) {
    t.Name(std::string(kTypeName)).Base<BaseToggleButton>();
}

// Without a data service the toggle shows whether the haptics library itself is enabled.
bool ToggleHapticButton::ToggleState() const {
    if (DataService* d = Halvix::GetService<DataService>()) return d->IsHapticEnabled();
    return Effects::Haptics::enabled();
}

void ToggleHapticButton::OnPointerClick(const Engine::PointerEventData& eventData) {
    // Written before the base click, so the event and the look follow the new setting. Without a
    // data service nothing is written.
    if (DataService* d = Halvix::GetService<DataService>()) d->SetIsHapticEnabled(!d->IsHapticEnabled());
    BaseToggleButton::OnPointerClick(eventData);
}

void ToggleHapticButton::Describe(Engine::TypeBuilder<ToggleHapticButton>& t) {
    t.Name(std::string(kTypeName)).Base<BaseToggleButton>();
}

// --- the settings drawer ---

void ToggleSettingsButton::OnPointerClick(const Engine::PointerEventData& eventData) {
    // Opening or closing already stores the new state, so the click must not reach OnToggle(),
    // which would flip it back. The toggle event is raised here and not in OpenSettings() or
    // CloseSettings(), so a drawer closed by its timer raises none.
    if (ToggleState())
        CloseSettings();
    else
        OpenSettings();
    ButtonClick(eventData);
    RaiseToggleEvent(ToggleState());
    UpdateButton();
}

// The turn is added to the icon's current rotation: from 0 degrees, opening leads to -180 and
// closing adds 180 to return to 0. Openings and closings must therefore alternate, which the state
// checks at the top of both callers ensure.
void ToggleSettingsButton::Animate(float iconTurn, const Engine::Vector2& size) {
    if (Engine::RectTransform* icon = iconTransform.get())
        Tweening::LocalRotate(icon->transform(), {0.0f, 0.0f, iconTurn}, animDuration, Tweening::RotateMode::LocalAxisAdd);
    if (Engine::RectTransform* parent = parentTransform.get()) Tweening::SizeDelta(parent, size, animDuration, true);
}

void ToggleSettingsButton::OpenSettings() {
    if (ToggleState()) return;
    SetToggleState(true);
    Animate(-180.0f, maxSize);
    UpdateButton();
    // Cancelling here and in CloseSettings() keeps at most one timer waiting. With a wait of 5 s,
    // a drawer opened at 0, closed at 2 and opened again at 3 would otherwise be shut at 5 by the
    // first timer, instead of at 8.
    autoClose_.Cancel();
    // The timer's callback goes through this reference and not a raw pointer, so it does nothing
    // if the button is gone by then.
    Engine::Ref<ToggleSettingsButton> self(this);
    autoClose_ = Tasks::AddDelay(this, autoCloseWaitTime, [self]() {
        if (ToggleSettingsButton* b = self.get()) b->CloseSettings();
    });
}

void ToggleSettingsButton::CloseSettings() {
    // Makes a second close harmless: without it the icon would be turned another 180 degrees.
    if (!ToggleState()) return;
    SetToggleState(false);
    Animate(180.0f, minSize);
    UpdateButton();
    autoClose_.Cancel();
}

void ToggleSettingsButton::Describe(Engine::TypeBuilder<ToggleSettingsButton>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseToggleButton>()
        .Field("iconTransform", &ToggleSettingsButton::iconTransform)
        .Field("parentTransform", &ToggleSettingsButton::parentTransform)
        .Field("animDuration", &ToggleSettingsButton::animDuration)
        .Field("autoCloseWaitTime", &ToggleSettingsButton::autoCloseWaitTime)
        .Field("minSize", &ToggleSettingsButton::minSize)
        .Field("maxSize", &ToggleSettingsButton::maxSize);
}

// --- CustomToggleButtonBehaviour ---

Engine::Color CustomToggleButtonBehaviour::ColorFromRgba(unsigned int code) {
    // Red sits in the highest byte and alpha in the lowest, each scaled from 0..255 to 0..1. For
    // example, 0xFF8000FF gives red 1, green 128/255 (about 0.5), blue 0 and alpha 1.
    auto byte = [code](int shift) { return static_cast<float>((code >> shift) & 0xFFu) / 255.0f; };
    return {byte(24), byte(16), byte(8), byte(0)};
}

void CustomToggleButtonBehaviour::Awake() { baseToggleButton = GetComponent<BaseToggleButton>(); }

// The first look is set at once, without tweens; later changes arrive through the toggle's events
// and are animated by Slide().
void CustomToggleButtonBehaviour::Start() {
    if (BaseToggleButton* toggle = baseToggleButton.get()) Initialize(toggle->ToggleState());
}

// Relies on the toggle found in Awake(). The callbacks capture this directly, so OnDisable() has
// to take them off again.
void CustomToggleButtonBehaviour::OnEnable() {
    BaseToggleButton* toggle = baseToggleButton.get();
    if (toggle == nullptr) return;
    onHandle_ = toggle->OnToggleOnEvent().Subscribe([this] { SetOn(0.2f, 0.05f); });
    offHandle_ = toggle->OnToggleOffEvent().Subscribe([this] { SetOff(0.2f, 0.05f); });
}

// If the toggle no longer exists there is nothing to unsubscribe from. The handles are cleared so
// that an ended subscription is not removed twice.
void CustomToggleButtonBehaviour::OnDisable() {
    BaseToggleButton* toggle = baseToggleButton.get();
    if (toggle == nullptr) return;
    toggle->OnToggleOnEvent().Unsubscribe(onHandle_);
    toggle->OnToggleOffEvent().Unsubscribe(offHandle_);
    onHandle_ = {};
    offHandle_ = {};
}

namespace {
// Changes alpha alone and keeps the label's authored colour; a null label is accepted, so callers
// need no check.
void SetAlpha(Engine::TextLabel* label, float alpha) {
    if (label == nullptr) return;
    Engine::Color c = label->color();
    c.a = alpha;
    label->SetColor(c);
}
}  // namespace

void CustomToggleButtonBehaviour::Initialize(bool state) {
    toggleState = state;
    // The ball takes its place from a marker object's local position, so ball and markers need a
    // common parent space. If either is unset, the ball stays where it is.
    Engine::Transform* target = (state ? ballOnPosition : ballOffPosition).get();
    if (Engine::Transform* b = ball.get(); b && target) b->SetLocalPosition(target->localPosition());
    if (Engine::Image* bg = background.get()) bg->SetColor(state ? onBackgroundColor : offBackgroundColor);
    // Both labels stay active and only their alpha differs, which lets Slide() cross-fade them
    // later.
    SetAlpha(onText.get(), state ? 1.0f : 0.0f);
    SetAlpha(offText.get(), state ? 0.0f : 1.0f);
    if (Engine::Image* d = disablevector.get()) d->SetEnabled(!state);
}

void CustomToggleButtonBehaviour::Slide(bool on, float duration, float delay) {
    if (Engine::Image* bg = background.get())
        Tweening::Color(bg, on ? onBackgroundColor : offBackgroundColor, duration).SetDelay(delay);
    Engine::Transform* target = (on ? ballOnPosition : ballOffPosition).get();
    if (Engine::Transform* b = ball.get(); b && target)
        Tweening::LocalMove(b, target->localPosition(), duration).SetEase(Tweening::Ease::OutCubic).SetDelay(delay);
    // The labels finish ahead of the ball. With the 0.2 s duration and 0.05 s delay used by the
    // event callbacks, the fade lasts 0.13 s and ends at 0.18 s, while ball and background end at
    // 0.25 s.
    if (Engine::TextLabel* t = onText.get()) Tweening::Fade(t, on ? 1.0f : 0.0f, duration * 0.65f).SetDelay(delay);
    if (Engine::TextLabel* t = offText.get()) Tweening::Fade(t, on ? 0.0f : 1.0f, duration * 0.65f).SetDelay(delay);
    // This image is not tweened: it switches at once, before the delay of the other parts has
    // passed.
    if (Engine::Image* d = disablevector.get()) d->SetEnabled(!on);
}

void CustomToggleButtonBehaviour::SetOn(float duration, float delay) { Slide(true, duration, delay); }
void CustomToggleButtonBehaviour::SetOff(float duration, float delay) { Slide(false, duration, delay); }

void CustomToggleButtonBehaviour::Describe(Engine::TypeBuilder<CustomToggleButtonBehaviour>& t) {
    t.Name(std::string(kTypeName))
        .Field("ball", &CustomToggleButtonBehaviour::ball)
        .Field("background", &CustomToggleButtonBehaviour::background)
        .Field("disablevector", &CustomToggleButtonBehaviour::disablevector)
        .Field("ballOnPosition", &CustomToggleButtonBehaviour::ballOnPosition)
        .Field("ballOffPosition", &CustomToggleButtonBehaviour::ballOffPosition)
        .Field("onText", &CustomToggleButtonBehaviour::onText)
        .Field("offText", &CustomToggleButtonBehaviour::offText)
        .Field("onBackgroundColor", &CustomToggleButtonBehaviour::onBackgroundColor)
        .Field("offBackgroundColor", &CustomToggleButtonBehaviour::offBackgroundColor);
}

// --- ButtonSound and ButtonHaptic ---

Engine::Button* ButtonSound::GetButton() {
    // Looked up on first use and kept; while none is found, each call searches again.
    if (!button) button = GetComponent<Engine::Button>();
    return button.get();
}

void ButtonSound::OnEnable() {
    // The tap sound hangs on the engine button's own click signal, unlike the press and release
    // sounds, which come from the pointer handlers.
    if (Engine::Button* b = GetButton())
        click_ = b->onClick().Connect([this] {
            // The flag is read at the click, so changing it takes effect without connecting again.
            if (playTapSound) SoundService::PlayByName(SoundType::Common::ButtonTap);
        });
}

// Ends the connection whose callback captured this, so a disabled component plays no tap sound.
void ButtonSound::OnDisable() { click_.Disconnect(); }

void ButtonSound::OnPointerDown(const Engine::PointerEventData&) {
    if (playDownSound) SoundService::PlayByName(SoundType::Common::ButtonDown);
}

void ButtonSound::OnPointerUp(const Engine::PointerEventData&) {
    if (playUpSound) SoundService::PlayByName(SoundType::Common::ButtonUp);
}

void ButtonSound::Describe(Engine::TypeBuilder<ButtonSound>& t) {
    t.Name(std::string(kTypeName))
        .Field("playTapSound", &ButtonSound::playTapSound)
        .Field("playDownSound", &ButtonSound::playDownSound)
        .Field("playUpSound", &ButtonSound::playUpSound);
}

// Press and release play the same preset, so one tap gives two haptic calls.
void ButtonHaptic::OnPointerDown(const Engine::PointerEventData&) { Effects::Haptics::Play(hapticPresetType); }
void ButtonHaptic::OnPointerUp(const Engine::PointerEventData&) { Effects::Haptics::Play(hapticPresetType); }

void ButtonHaptic::Describe(Engine::TypeBuilder<ButtonHaptic>& t) {
    t.Name(std::string(kTypeName)).Field("hapticPresetType", &ButtonHaptic::hapticPresetType);
}

// --- AdaptingEventSystemDragThreshold ---

void AdaptingEventSystemDragThreshold::Awake() {
    // An authored event system takes precedence; the component's own object is searched only when
    // none is set.
    if (!eventSystem) eventSystem = GetComponent<Engine::EventSystem>();
    // With runOnAwake off the threshold stays as it is until UpdatePixelDrag() is called from
    // elsewhere.
    if (runOnAwake) UpdatePixelDrag(Engine::Screen::dpi());
}

void AdaptingEventSystemDragThreshold::UpdatePixelDrag(float screenDpi) {
    Engine::EventSystem* system = eventSystem.get();
    if (system == nullptr) {
        Engine::Debug::Log(
            "Trying to set pixel drag for adapting to screen dpi, but there is no event system assigned to the script");
        return;
    }
    // An unusable density (zero, negative, infinite or not a number) leaves the current threshold
    // alone, and a reference of zero or less is refused before it can become the divisor.
    if (!std::isfinite(screenDpi) || screenDpi <= 0.0f || referenceDPI <= 0) return;
    // Keeps the drag distance about the same in physical size on denser screens. With a reference
    // of 10 pixels at 100 dpi, a 320 dpi screen gives 10 * 3.2 = 32 pixels.
    const float pixels = referencePixelDrag * (screenDpi / static_cast<float>(referenceDPI));
    system->SetPixelDragThreshold(Engine::Mathf::RoundToInt(pixels));
}

void AdaptingEventSystemDragThreshold::Describe(Engine::TypeBuilder<AdaptingEventSystemDragThreshold>& t) {
    t.Name(std::string(kTypeName))
        .Field("eventSystem", &AdaptingEventSystemDragThreshold::eventSystem)
        .Field("referenceDPI", &AdaptingEventSystemDragThreshold::referenceDPI)
        .Field("referencePixelDrag", &AdaptingEventSystemDragThreshold::referencePixelDrag)
        .Field("runOnAwake", &AdaptingEventSystemDragThreshold::runOnAwake);
}

}  // namespace HalvixGames
