#pragma once
// Buttons and toggles: components beside the engine's Button on every tappable control. They hear the
// pointer events the event system delivers to their object (Engine::EventSystem::Tap), so a tap on any
// interface button that carries one of them plays its sounds and haptics.
//
// BaseButton: a click plays a sound ("ButtonTap", or "ButtonInactive" when the engine button is not
// interactable) and a haptic (selection / warning) before it tests the interactable flag; only an
// interactable click writes "Button clicked: <Description>" and raises OnPointerClickEvent. Press and release
// play "ButtonDown" / "ButtonUp" and raise their events whatever the flag says.
// BaseToggleButton adds an on/off state shown by the icon colour and sprite, the text and two objects; a
// click always toggles (also when not interactable). The sound, music and haptic toggles read their state
// from the game's stored switches and flip the switch before the toggle click; the settings drawer opens
// and closes itself and closes by itself after a wait.
// Sounds go through the sound service the locator finds (none: silent); haptics through the haptics
// platform, under its global switch.
// A control without an engine button on its object reads as interactable (error logged once).
// Main thread only; everything is callback-safe.

#include <string>
#include <string_view>

#include "effects/haptics.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/event_system.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "tasks/delayed_call.h"

namespace HalvixGames {

class BaseButton : public Engine::Component,
                   public Engine::IPointerClickHandler,
                   public Engine::IPointerDownHandler,
                   public Engine::IPointerUpHandler {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UI.BaseButton";

    /// The description, or the component's class name when it is empty.
    std::string Description() const;
    void SetDescription(std::string value) { description = std::move(value); }
    bool IsInteractable() const;
    void SetIsInteractable(bool value) { SetInteractable(value); }
    Engine::Event<>& OnPointerClickEvent() { return onPointerClickEvent; }
    Engine::Event<>& OnPointerDownEvent() { return onPointerDownEvent; }
    Engine::Event<>& OnPointerUpEvent() { return onPointerUpEvent; }
    /// The engine button on the same object (fetched when the component wakes), or null.
    Engine::Button* EngineButton() const { return button.get(); }

    bool playClickSound = true;
    bool playDownSound = true;
    bool playUpSound = true;
    bool triggerHaptic = true;
    bool logEvent = true;

    void Awake() override;
    void OnPointerClick(const Engine::PointerEventData& eventData) override;
    void OnPointerDown(const Engine::PointerEventData& eventData) override;
    void OnPointerUp(const Engine::PointerEventData& eventData) override;
    virtual void SetActive(bool value);
    virtual void SetInteractable(bool value);
    virtual void PlaySound();
    virtual void TriggerHaptic();
    virtual void LogEvent();

    static void Describe(Engine::TypeBuilder<BaseButton>& t);

protected:
    /// The class name used when the description is empty.
    virtual std::string_view ClassName() const { return "BaseButton"; }

private:
    std::string description;
    Engine::Event<> onPointerClickEvent;
    Engine::Event<> onPointerDownEvent;
    Engine::Event<> onPointerUpEvent;
    Engine::Ref<Engine::Button> button;
};

/// A plain button.
class DefaultButton : public BaseButton {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UI.DefaultButton";
    static void Describe(Engine::TypeBuilder<DefaultButton>& t);

protected:
    std::string_view ClassName() const override { return "DefaultButton"; }
};

class BaseToggleButton : public BaseButton {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UI.BaseToggleButton";

    Engine::Event<>& OnToggleOnEvent() { return onToggleOnEvent; }
    Engine::Event<>& OnToggleOffEvent() { return onToggleOffEvent; }
    /// True when the icon is needed (icon or colour use) and missing.
    bool IsButtonIconRequired() const { return (useIcon || useColor) && !buttonIcon; }
    bool IsButtonTextRequired() const { return useText && !buttonText; }

    virtual bool ToggleState() const { return toggleState; }
    virtual void SetToggleState(bool value) { toggleState = value; }
    /// Sets the state, shows or hides the icon, text and objects by what is in use, then UpdateButton.
    virtual void Initialize(bool state);
    /// Flips the own state, raises the on- or off-event by the state read afterwards, then UpdateButton.
    virtual void OnToggle();
    virtual void UpdateButton();
    virtual void UpdateColor();
    virtual void UpdateIcon();
    virtual void UpdateText();
    virtual void UpdateObject();

    /// The button click, then OnToggle.
    void OnPointerClick(const Engine::PointerEventData& eventData) override;
    /// "ButtonInactive" when not interactable; else "ButtonEnabled" / "ButtonDisabled" by the state now.
    void PlaySound() override;

    // Look (authored).
    Engine::Ref<Engine::Image> buttonIcon;
    Engine::Ref<Engine::TextLabel> buttonText;
    bool useColor = false;
    Engine::Color enabledColor{1, 1, 1, 1};
    Engine::Color disabledColor{1, 1, 1, 0.2f};
    bool useIcon = false;
    Engine::Sprite enabledIcon;
    Engine::Sprite disabledIcon;
    bool useText = false;
    std::string enabledText = "ON";
    std::string disabledText = "OFF";
    bool useObject = false;
    Engine::Ref<Engine::GameObject> enabledObject;
    Engine::Ref<Engine::GameObject> disabledObject;
    bool useEvent = false;

    static void Describe(Engine::TypeBuilder<BaseToggleButton>& t);

protected:
    std::string_view ClassName() const override { return "BaseToggleButton"; }
    /// The BaseButton click alone (for toggles that order their own steps).
    void ButtonClick(const Engine::PointerEventData& eventData) { BaseButton::OnPointerClick(eventData); }
    void RaiseToggleEvent(bool on);

private:
    Engine::Event<> onToggleOnEvent;
    Engine::Event<> onToggleOffEvent;
    bool toggleState = false;
};

/// A toggle whose state is its own.
class DefaultToggleButton : public BaseToggleButton {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UI.DefaultToggleButton";
    static void Describe(Engine::TypeBuilder<DefaultToggleButton>& t);

protected:
    std::string_view ClassName() const override { return "DefaultToggleButton"; }
};

/// Shows and flips the stored sound switch.
class ToggleSoundButton : public BaseToggleButton {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UI.ToggleSoundButton";
    bool ToggleState() const override;
    void Start() override { Initialize(ToggleState()); }
    void OnPointerClick(const Engine::PointerEventData& eventData) override;
    static void Describe(Engine::TypeBuilder<ToggleSoundButton>& t);

protected:
    std::string_view ClassName() const override { return "ToggleSoundButton"; }
};

/// Shows and flips the stored music switch.
class ToggleMusicButton : public BaseToggleButton {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UI.ToggleMusicButton";
    bool ToggleState() const override;
    void Start() override { Initialize(ToggleState()); }
    void OnPointerClick(const Engine::PointerEventData& eventData) override;
    static void Describe(Engine::TypeBuilder<ToggleMusicButton>& t);

protected:
    std::string_view ClassName() const override { return "ToggleMusicButton"; }
};

/// Shows and flips the stored haptics switch.
class ToggleHapticButton : public BaseToggleButton {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UI.ToggleHapticButton";
    bool ToggleState() const override;
    void Start() override { Initialize(ToggleState()); }
    void OnPointerClick(const Engine::PointerEventData& eventData) override;
    static void Describe(Engine::TypeBuilder<ToggleHapticButton>& t);

protected:
    std::string_view ClassName() const override { return "ToggleHapticButton"; }
};

/// The settings drawer: a click opens it (icon turned by -180 degrees, parent grown to maxSize) or closes
/// it (turned back, shrunk to minSize); an opening closes by itself after autoCloseWaitTime seconds of game
/// time unless closed first. At most one automatic close is pending.
class ToggleSettingsButton : public BaseToggleButton {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UI.ToggleSettingsButton";

    Engine::Ref<Engine::RectTransform> iconTransform;
    Engine::Ref<Engine::RectTransform> parentTransform;
    float animDuration = 0.3f;
    float autoCloseWaitTime = 5.0f;
    Engine::Vector2 minSize{128, 128};
    Engine::Vector2 maxSize{128, 256};

    void OnPointerClick(const Engine::PointerEventData& eventData) override;
    void OpenSettings();
    void CloseSettings();
    bool IsAutoClosePending() const { return autoClose_.IsPending(); }

    static void Describe(Engine::TypeBuilder<ToggleSettingsButton>& t);

protected:
    std::string_view ClassName() const override { return "ToggleSettingsButton"; }

private:
    void Animate(float iconTurn, const Engine::Vector2& size);
    Tasks::DelayedCall autoClose_;
};

/// A sliding switch look driven by the toggle on the same object.
class CustomToggleButtonBehaviour : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UI.CustomToggleButtonBehaviour";

    Engine::Ref<Engine::Transform> ball;
    Engine::Ref<Engine::Image> background;
    Engine::Ref<Engine::Image> disablevector;
    Engine::Ref<Engine::Transform> ballOnPosition;
    Engine::Ref<Engine::Transform> ballOffPosition;
    Engine::Ref<Engine::TextLabel> onText;
    Engine::Ref<Engine::TextLabel> offText;
    Engine::Color onBackgroundColor = ColorFromRgba(0xEAFAE7FFu);
    Engine::Color offBackgroundColor = ColorFromRgba(0xF3F3F3FFu);

    /// Red, green, blue and alpha as the four bytes from the highest down, each over 255.
    static Engine::Color ColorFromRgba(unsigned int code);

    bool ToggleStateValue() const { return toggleState; }
    /// Puts the look in place at once.
    void Initialize(bool state);
    /// After delay: background colour and ball position over duration (ball OutCubic), texts over
    /// 0.65 x duration; the disabled picture goes off at once. The stored state is left alone.
    void SetOn(float duration, float delay);
    void SetOff(float duration, float delay);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Describe(Engine::TypeBuilder<CustomToggleButtonBehaviour>& t);

private:
    void Slide(bool on, float duration, float delay);
    Engine::Ref<BaseToggleButton> baseToggleButton;
    bool toggleState = false;
    Engine::EventHandle onHandle_;
    Engine::EventHandle offHandle_;
};

/// Interface sounds for a plain engine button: tap (on its click), press and release.
class ButtonSound : public Engine::Component, public Engine::IPointerDownHandler, public Engine::IPointerUpHandler {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UI.ButtonSound";
    bool playTapSound = true;
    bool playDownSound = false;
    bool playUpSound = false;

    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(const Engine::PointerEventData& eventData) override;
    void OnPointerUp(const Engine::PointerEventData& eventData) override;
    static void Describe(Engine::TypeBuilder<ButtonSound>& t);

private:
    Engine::Button* GetButton();
    Engine::Ref<Engine::Button> button;
    Engine::Connection click_;
};

/// A haptic preset on press and on release of a plain engine button.
class ButtonHaptic : public Engine::Component, public Engine::IPointerDownHandler, public Engine::IPointerUpHandler {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UI.ButtonHaptic";
    Effects::HapticPreset hapticPresetType = Effects::HapticPreset::SoftImpact;

    void OnPointerDown(const Engine::PointerEventData& eventData) override;
    void OnPointerUp(const Engine::PointerEventData& eventData) override;
    static void Describe(Engine::TypeBuilder<ButtonHaptic>& t);
};

/// Scales the interface's drag threshold with the screen density.
class AdaptingEventSystemDragThreshold : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UI.AdaptingEventSystemDragThreshold";
    Engine::Ref<Engine::EventSystem> eventSystem;
    int referenceDPI = 100;
    float referencePixelDrag = 8.0f;
    bool runOnAwake = true;

    void Awake() override;
    /// referencePixelDrag x dpi / referenceDPI, rounded half to even. No event system: logged, nothing.
    /// A dpi that is not positive and finite (or a reference dpi that is not positive) keeps the threshold.
    void UpdatePixelDrag(float screenDpi);
    static void Describe(Engine::TypeBuilder<AdaptingEventSystemDragThreshold>& t);
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::BaseButton);
HX_REGISTER(HalvixGames::DefaultButton);
HX_REGISTER(HalvixGames::BaseToggleButton);
HX_REGISTER(HalvixGames::DefaultToggleButton);
HX_REGISTER(HalvixGames::ToggleSoundButton);
HX_REGISTER(HalvixGames::ToggleMusicButton);
HX_REGISTER(HalvixGames::ToggleHapticButton);
HX_REGISTER(HalvixGames::ToggleSettingsButton);
HX_REGISTER(HalvixGames::CustomToggleButtonBehaviour);
HX_REGISTER(HalvixGames::ButtonSound);
HX_REGISTER(HalvixGames::ButtonHaptic);
HX_REGISTER(HalvixGames::AdaptingEventSystemDragThreshold);
