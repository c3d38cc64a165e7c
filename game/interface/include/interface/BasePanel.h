#pragma once
// BasePanel: the base component of every screen element, and BasePanelExtension, the base of the
// components that animate panels.
//
// A panel wakes, initialises itself and registers with the panel service; it is shown and hidden any
// number of times; when destroyed it unregisters. Appearing and disappearing run as routines of the panel
// (they end with it) in a fixed order of steps over several frames:
//   appear:    canvas on, PreAppear hook, OnPreAppear, IsAppearing, children and extensions told, one frame,
//              CRAppearProgress, wait for extensions then children, input blocking on, IsVisible,
//              OnPostAppear, PostAppear hook;
//   disappear: PreDisappear hook, OnPreDisappear, IsDisappearing, children and extensions told, input
//              blocking off, one frame, CRDisappearProgress, wait for extensions then children, not visible,
//              OnPostDisappear, PostDisappear hook, canvas off.
// The panel never applies a delay or duration itself; it hands them, possibly absent, to every child
// panel and extension. A call of one direction while the other runs starts the second sequence beside the
// first. Extensions stop a running tween of the other direction without completing it, so the waiting
// sequence of an interrupted direction stops waiting as soon as the other direction starts (it still runs
// its end steps; the sequence that ends last decides IsVisible and the canvas switch).
// Main thread only.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "interface/IPanel.h"
#include "tasks/routine.h"

namespace HalvixGames {

class BasePanelExtension;

class BasePanel : public Engine::Component, public virtual IPanel {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.BasePanel";

    BasePanel() = default;

    // --- IPanel ---
    bool IsInitialized() const override { return _isInitialized; }
    bool IsVisible() const override { return _isVisible; }
    bool IsAppearing() const override { return _isAppearing; }
    bool IsDisappearing() const override { return _isDisappearing; }
    Engine::Canvas* Canvas() const override { return _canvas.get(); }
    Engine::CanvasGroup* CanvasGroup() const override { return _canvasGroup.get(); }
    Engine::RectTransform* RectTransform() const override { return _rectTransform.get(); }
    const std::vector<Engine::Ref<IPanel>>& Panels() const override { return _childPanels; }
    const std::vector<Engine::Ref<IPanelExtension>>& Extensions() const override { return _allExtensions; }
    Engine::Event<>& OnPreAppear() override { return _onPreAppear; }
    Engine::Event<>& OnPostAppear() override { return _onPostAppear; }
    Engine::Event<>& OnPreDisappear() override { return _onPreDisappear; }
    Engine::Event<>& OnPostDisappear() override { return _onPostDisappear; }

    void Appear() override { Appear(std::nullopt, std::nullopt); }
    void Appear(float duration) override { Appear(std::nullopt, duration); }
    void AppearDelayed(float delay) override { Appear(delay, std::nullopt); }
    /// Refused while an appear sequence runs; otherwise starts it (its first steps run inside this call).
    void Appear(std::optional<float> delay, std::optional<float> duration) override;
    void Disappear() override { Disappear(std::nullopt, std::nullopt); }
    void Disappear(float duration) override { Disappear(std::nullopt, duration); }
    void DisappearDelayed(float delay) override { Disappear(delay, std::nullopt); }
    /// Refused while a disappear sequence runs; otherwise starts it (its first steps run inside this call).
    void Disappear(std::optional<float> delay, std::optional<float> duration) override;
    void SetActive(bool isActive) override;
    void SetInteractable(bool isInteractable) override;

    /// Enables or disables the canvas; nothing without one.
    void SetCanvasState(bool isEnabled);
    /// The canvas group's input-blocking switch; nothing without a canvas group.
    void SetBlocksRaycasts(bool blocksRaycasts);

    /// Editor lists (the child panels; extensions that sit on other objects) and the centring switch.
    /// Read at initialisation only.
    std::vector<Engine::Ref<BasePanel>>& panels() { return _panels; }
    std::vector<Engine::Ref<BasePanelExtension>>& extensions() { return _extensions; }
    bool centerOnCamera() const { return _centerOnCamera; }
    void SetCenterOnCamera(bool value) { _centerOnCamera = value; }

    /// Wake handler: initialises, then registers with the panel service (a missing service is logged by
    /// the locator; the panel still works). Subclasses that override it call the base first.
    void Awake() override;
    /// Unregisters from a registered panel service (none is looked up or created). Subclasses that
    /// override it call the base first.
    void OnDestroy() override;

    static void Describe(Engine::TypeBuilder<BasePanel>& t);

protected:
    /// Set-up hook, once, at the end of the internal initialisation.
    virtual void Initialize() {}
    virtual void PreAppear() {}
    /// Runs inside the appear sequence and is waited for; the base waits one frame.
    virtual Tasks::Routine CRAppearProgress();
    virtual void PostAppear() {}
    virtual void PreDisappear() {}
    /// Runs inside the disappear sequence and is waited for; the base waits one frame.
    virtual Tasks::Routine CRDisappearProgress();
    virtual void PostDisappear() {}

    /// Builds the cached components and lists, initialises the extensions, runs Initialize; once.
    void InternalInitialize();
    Tasks::Routine CRAppear(std::optional<float> delay, std::optional<float> duration);
    Tasks::Routine CRDisappear(std::optional<float> delay, std::optional<float> duration);

    void SetIsVisible(bool value) {
        if (_isVisible != value) NoteStateChanged();
        _isVisible = value;
    }
    void SetIsAppearing(bool value) {
        if (_isAppearing != value) NoteStateChanged();
        _isAppearing = value;
    }
    void SetIsDisappearing(bool value) { _isDisappearing = value; }

public:
    /// Moves (process-wide) whenever a panel's visible or appearing flag changes or a panel service's list
    /// changes, so a watcher of those flags over a panel list need look again only once it moved.
    static std::uint64_t StateRevision() { return s_stateRevision; }
    static void NoteStateChanged() { ++s_stateRevision; }

private:
    static inline std::uint64_t s_stateRevision = 0;

    bool AnyExtension(bool appearing) const;
    bool AnyChild(bool appearing) const;

    // Editor fields.
    std::vector<Engine::Ref<BasePanel>> _panels;
    std::vector<Engine::Ref<BasePanelExtension>> _extensions;
    bool _centerOnCamera = false;

    // State.
    bool _isInitialized = false;
    bool _isVisible = false;
    bool _isAppearing = false;
    bool _isDisappearing = false;
    Engine::Ref<Engine::Canvas> _canvas;
    Engine::Ref<Engine::CanvasGroup> _canvasGroup;
    Engine::Ref<Engine::RectTransform> _rectTransform;
    std::vector<Engine::Ref<IPanel>> _childPanels;
    std::vector<Engine::Ref<IPanelExtension>> _allExtensions;
    Engine::Event<> _onPreAppear;
    Engine::Event<> _onPostAppear;
    Engine::Event<> _onPreDisappear;
    Engine::Event<> _onPostDisappear;
    // Sequence bookkeeping: the routines running, and how many sequences of each direction have started
    // (a sequence of one direction stops waiting once the other direction starts after it).
    Tasks::RoutineHandle _appearRoutine;
    Tasks::RoutineHandle _disappearRoutine;
    std::uint64_t _appearCount = 0;
    std::uint64_t _disappearCount = 0;
};

/// Base of the panel animation components. Flags and references are set by the concrete kinds; the four
/// timings are stored values (0 unless set) that the kinds may report from their own fields instead.
class BasePanelExtension : public Engine::Component, public IPanelExtension {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.BasePanelExtension";

    IPanel* Panel() const override { return _panel.get(); }
    Engine::CanvasGroup* CanvasGroup() const override { return _canvasGroup.get(); }
    Engine::RectTransform* RectTransform() const override { return _rectTransform.get(); }
    int InstanceID() const override { return GetInstanceID(); }
    bool IsInitialized() const override { return _isInitialized; }
    bool IsAppearing() const override { return _isAppearing; }
    bool IsDisappearing() const override { return _isDisappearing; }

    float AppearDelay() const override { return _appearDelayValue; }
    virtual void SetAppearDelay(float value) { _appearDelayValue = value; }
    float DisappearDelay() const override { return _disappearDelayValue; }
    virtual void SetDisappearDelay(float value) { _disappearDelayValue = value; }
    float AppearDuration() const override { return _appearDurationValue; }
    virtual void SetAppearDuration(float value) { _appearDurationValue = value; }
    float DisappearDuration() const override { return _disappearDurationValue; }
    virtual void SetDisappearDuration(float value) { _disappearDurationValue = value; }

    static void Describe(Engine::TypeBuilder<BasePanelExtension>& t);

protected:
    void SetPanel(IPanel* panel) { _panel = panel; }
    void SetCanvasGroup(Engine::CanvasGroup* group) { _canvasGroup = group; }
    void SetRectTransform(Engine::RectTransform* rect) { _rectTransform = rect; }
    void SetIsInitialized(bool value) { _isInitialized = value; }
    void SetIsAppearing(bool value) { _isAppearing = value; }
    void SetIsDisappearing(bool value) { _isDisappearing = value; }

private:
    Engine::Ref<IPanel> _panel;
    Engine::Ref<Engine::CanvasGroup> _canvasGroup;
    Engine::Ref<Engine::RectTransform> _rectTransform;
    bool _isInitialized = false;
    bool _isAppearing = false;
    bool _isDisappearing = false;
    float _appearDelayValue = 0.0f;
    float _disappearDelayValue = 0.0f;
    float _appearDurationValue = 0.0f;
    float _disappearDurationValue = 0.0f;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::BasePanel);
HX_REGISTER(HalvixGames::BasePanelExtension);
