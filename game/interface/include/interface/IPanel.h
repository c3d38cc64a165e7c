#pragma once
// The two interfaces of the panel model: IPanel (every screen element) and IPanelExtension (a component
// that animates a panel when it appears and disappears). Both are implemented by engine components, so
// they can be held through weak handles (Engine::Ref<IPanel>): a destroyed panel reads as absent.
// Main thread only.

#include <optional>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace HalvixGames {

class IPanelExtension;

/// Every screen element: appears and disappears through a multi-frame sequence and reports its state.
class IPanel {
public:
    virtual ~IPanel() = default;

    /// True once the panel has set itself up (when it woke).
    virtual bool IsInitialized() const = 0;
    /// True from the end of an appear sequence to the end of the next disappear sequence.
    virtual bool IsVisible() const = 0;
    /// True while an appear sequence runs.
    virtual bool IsAppearing() const = 0;
    /// True while a disappear sequence runs.
    virtual bool IsDisappearing() const = 0;
    /// The canvas on the panel's own object, or null.
    virtual Engine::Canvas* Canvas() const = 0;
    /// The canvas group on the panel's own object, or null.
    virtual Engine::CanvasGroup* CanvasGroup() const = 0;
    /// The rectangle of the panel's own object, or null.
    virtual Engine::RectTransform* RectTransform() const = 0;
    /// The child panels (weak; destroyed ones read null), built once at initialisation.
    virtual const std::vector<Engine::Ref<IPanel>>& Panels() const = 0;
    /// The extensions (weak), built once at initialisation; an extension may appear twice.
    virtual const std::vector<Engine::Ref<IPanelExtension>>& Extensions() const = 0;

    /// Raised at the start of an appear sequence (after the PreAppear hook). Subscribe from anywhere.
    virtual Engine::Event<>& OnPreAppear() = 0;
    /// Raised at the end of an appear sequence (before the PostAppear hook).
    virtual Engine::Event<>& OnPostAppear() = 0;
    /// Raised at the start of a disappear sequence (after the PreDisappear hook).
    virtual Engine::Event<>& OnPreDisappear() = 0;
    /// Raised at the end of a disappear sequence (before the PostDisappear hook).
    virtual Engine::Event<>& OnPostDisappear() = 0;

    /// Starts the appear sequence with the panel's own timings; nothing while one runs. Callback-safe.
    virtual void Appear() = 0;
    /// Appear with a duration handed to the children and extensions.
    virtual void Appear(float duration) = 0;
    /// Appear with a delay handed to the children and extensions.
    virtual void AppearDelayed(float delay) = 0;
    /// Appear with an optional delay and duration, handed on unchanged (absent means "their own").
    virtual void Appear(std::optional<float> delay, std::optional<float> duration) = 0;
    /// Starts the disappear sequence with the panel's own timings; nothing while one runs. Callback-safe.
    virtual void Disappear() = 0;
    virtual void Disappear(float duration) = 0;
    virtual void DisappearDelayed(float delay) = 0;
    virtual void Disappear(std::optional<float> delay, std::optional<float> duration) = 0;
    /// Activates or deactivates the panel's object.
    virtual void SetActive(bool isActive) = 0;
    /// The canvas group's interactable switch; nothing without a canvas group.
    virtual void SetInteractable(bool isInteractable) = 0;
};

/// A component that animates a panel. The panel relies on: Initialize runs its set-up once; Appear sets
/// IsAppearing before it returns and clears it when its animation ends (Disappear likewise with
/// IsDisappearing); an absent delay or duration means the extension's own value.
class IPanelExtension {
public:
    virtual ~IPanelExtension() = default;

    /// The panel it serves (null before Initialize).
    virtual IPanel* Panel() const = 0;
    virtual Engine::CanvasGroup* CanvasGroup() const = 0;
    virtual Engine::RectTransform* RectTransform() const = 0;
    /// The engine instance id of the extension component; its tweens are keyed by it.
    virtual int InstanceID() const = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsAppearing() const = 0;
    virtual bool IsDisappearing() const = 0;
    /// Own timings in seconds.
    virtual float AppearDuration() const = 0;
    virtual float DisappearDuration() const = 0;
    virtual float AppearDelay() const = 0;
    virtual float DisappearDelay() const = 0;
    /// Set-up, once; later calls do nothing. iPanel null: the nearest panel on its object or its parents.
    virtual void Initialize(IPanel* iPanel) = 0;
    /// Starts the appear animation. Callback-safe.
    virtual void Appear(std::optional<float> delay, std::optional<float> duration) = 0;
    /// Starts the disappear animation. Callback-safe.
    virtual void Disappear(std::optional<float> delay, std::optional<float> duration) = 0;
};

}  // namespace HalvixGames
