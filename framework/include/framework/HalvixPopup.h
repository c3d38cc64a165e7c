#pragma once
// The framework's own popups (forced update, installation id, consent), apart from the game's panels.
// A popup is created from a template through the injection container (so it receives the signal bus),
// scaled in with a slight overshoot while its background fades in, and ends only through Close, which
// announces HalvixPopupOnCloseSignal on the signal bus and destroys the popup at once.
// Main thread only.

#include <optional>
#include <string_view>

#include "engine/component.h"
#include "engine/gameobject.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/template.h"
#include "engine/ui.h"
#include "inject/container.h"
#include "inject/signal_bus.h"
#include "tasks/routine.h"

namespace HalvixGames::Framework {

class HalvixPopup;

/// Fired on the signal bus when a popup closes (before it is destroyed). Holds the popup weakly.
class HalvixPopupOnCloseSignal {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.HalvixPopupOnCloseSignal";
    explicit HalvixPopupOnCloseSignal(HalvixPopup* popup);
    /// The popup that closed (null once it is gone: handlers run before its destruction).
    HalvixPopup* Popup() const;
    /// The popup's identity, for comparisons after it is gone; never dereference it.
    const HalvixPopup* PopupIdentity() const { return identity_; }

private:
    Engine::Ref<HalvixPopup> popup_;
    const HalvixPopup* identity_;
};

/// Base of every framework popup. Authored fields: "background" (an optional image behind the content,
/// whose opacity fades in) and "popupContent" (the optional object that is scaled in; the popup's own
/// object when unset).
class HalvixPopup : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.HalvixPopup";

    /// The container's popup factory: Create(template) gives the new popup of a template copy.
    class Factory : public Inject::PlaceholderFactory<HalvixPopup, Engine::Template*> {
    public:
        static constexpr std::string_view kTypeName = "HalvixGames.Framework.HalvixPopup.Factory";
    };

    static constexpr float kFadeDuration = 0.2f;

    /// Injection point: keeps the signal bus (not owned). A derived Construct must forward here.
    void Construct(Inject::SignalBus& signalBus) { signalBus_ = &signalBus; }

    /// Scales the content in from nothing over animationDuration (overshooting to about 1.1) and fades the
    /// background from transparent to its authored opacity over 0.2 s. Needs the popup active.
    void Show(float animationDuration);
    /// Announces the close on the signal bus, stops every animation of the popup and destroys its object
    /// now. Harmless on a popup already gone. May be called from a button or signal handler.
    void Close();
    /// Sets the background's opacity, keeping its colour.
    void OnFadeUpdate(float newAlpha);

    /// start + (end - start) * (1 + (value - 1)^2 * (1.70158 + 2.70158 * (value - 1))).
    static float EaseOutBack(float start, float end, float value);
    /// start + (end - start) * sin(value * pi / 2).
    static float EaseOutSine(float start, float end, float value);

    /// The image whose opacity fades in, or null.
    Engine::Image* background() const { return background_.get(); }
    /// The object that is scaled in, or null while unset.
    Engine::GameObject* popupContent() const { return popupContent_.get(); }
    void SetBackground(Engine::Image* image) {
        background_ = image;
        authoredAlpha_.reset();
    }
    void SetPopupContent(Engine::GameObject* content) { popupContent_ = content; }
    /// The bus given by injection, or null.
    Inject::SignalBus* signalBus() const { return signalBus_; }

    /// On waking: remembers the background's authored opacity, the target of every fade-in (the start hook
    /// zeroes the alpha, so a popup that woke before it was shown still fades to what was authored).
    void Awake() override;
    /// First frame after activation: content defaults to the own object, background alpha 0, then Init.
    void Start() final;

    static void Describe(Engine::TypeBuilder<HalvixPopup>& t);

protected:
    /// Each concrete popup fills its texts and buttons here (on its first frame).
    virtual void Init() = 0;

private:
    Engine::GameObject* Content() const;
    Tasks::Routine ScaleRoutine(Engine::Ref<Engine::GameObject> content, Engine::Vector3 from, Engine::Vector3 to,
                                float duration);
    Tasks::Routine FadeRoutine(float from, float to, float duration);

    Inject::SignalBus* signalBus_ = nullptr;
    Engine::Ref<Engine::Image> background_;
    Engine::Ref<Engine::GameObject> popupContent_;
    std::optional<float> authoredAlpha_;
};

/// The container's implementation of HalvixPopup::Factory: copies the template with injection and returns
/// the HalvixPopup at its root. Null (error logged) when the template is missing or carries no popup.
class HalvixPopupFactory : public Inject::IFactory<HalvixPopup, Engine::Template*> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.HalvixPopupFactory";
    /// Injection point: the container popups are created through.
    void Construct(Inject::Container& container) { container_ = &container; }
    HalvixPopup* Create(Engine::Template* popupTemplate) override;

private:
    Inject::Container* container_ = nullptr;
};

}  // namespace HalvixGames::Framework

HX_REGISTER(HalvixGames::Framework::HalvixPopup);
