/*
 * Runs the showing and hiding of a panel together with its child panels and extensions. Appear and
 * Disappear each start a routine that raises the pre hooks, starts the children and extensions,
 * waits for the panel's own progress routine and then for theirs, and ends with the post hooks.
 * Neither routine cancels the other: they share two counters, and the start of one ends the
 * other's waits for extensions and children. InternalInitialize must come first, because it fills
 * the component references and the lists both routines walk; Awake calls it before handing the
 * panel to PanelService.
 */
#include "interface/BasePanel.h"

#include <string>

#include "engine/gameobject.h"
#include "foundation/Halvix.h"
#include "interface/PanelService.h"
#include "tasks/waits.h"

namespace HalvixGames {

// --- BasePanel ---

void BasePanel::Awake() {
    InternalInitialize();
    if (PanelService* service = Halvix::GetService<PanelService>()) service->Add(this);
}

void BasePanel::OnDestroy() {
    // Only a registered service is told; none is searched for or created while scenes are torn down.
    if (Halvix::HasService<PanelService>())
        if (PanelService* service = Halvix::GetService<PanelService>()) service->Remove(this);
}

// Later calls return at once. The flag is raised only after Initialize() returns, so nothing
// called from here may call back into this method.
void BasePanel::InternalInitialize() {
    if (_isInitialized) return;
    _canvas = GetComponent<Engine::Canvas>();
    _canvasGroup = GetComponent<Engine::CanvasGroup>();
    _rectTransform = GetComponent<Engine::RectTransform>();

    _childPanels.clear();
    for (const auto& child : _panels)
        if (BasePanel* p = child.get()) _childPanels.emplace_back(static_cast<IPanel*>(p));

    // Extensions on the panel's own object come before the authored ones. The list is not checked
    // for duplicates, so one found both ways would be set up and started twice.
    _allExtensions.clear();
    for (IPanelExtension* own : GetComponents<IPanelExtension>()) _allExtensions.emplace_back(own);
    for (const auto& other : _extensions)
        if (BasePanelExtension* e = other.get()) _allExtensions.emplace_back(static_cast<IPanelExtension*>(e));

    // Copy the list: an extension's set-up must not be able to disturb the walk.
    const std::vector<Engine::Ref<IPanelExtension>> extensionsNow = _allExtensions;
    for (const auto& ext : extensionsNow)
        if (IPanelExtension* e = ext.get()) e->Initialize(this);

    if (_centerOnCamera)
        if (Engine::RectTransform* rect = _rectTransform.get()) rect->SetAnchoredPosition({0.0f, 0.0f});

    // Runs after the component references, both lists and the extensions are ready, so an override
    // may use them.
    Initialize();
    _isInitialized = true;
}

// The delay and duration are not waited for here; they go unchanged to the children and
// extensions, whose own appearing flags then hold the routine open. A call during a running appear
// is dropped, together with its timings.
void BasePanel::Appear(std::optional<float> delay, std::optional<float> duration) {
    if (_isAppearing) {
        // Only a sequence stopped from outside (its object was deactivated mid-way) leaves the flag set
        // with nothing left to clear it; such a panel may appear again.
        if (_appearRoutine.Status() != Tasks::TaskStatus::Cancelled) return;
        SetIsAppearing(false);
    }
    _appearRoutine = Tasks::StartRoutine(this, CRAppear(delay, duration));
}

// Follows the same rule as Appear: a running hide swallows the request, and only a cancelled
// routine lets a new one through.
void BasePanel::Disappear(std::optional<float> delay, std::optional<float> duration) {
    if (_isDisappearing) {
        if (_disappearRoutine.Status() != Tasks::TaskStatus::Cancelled) return;
        _isDisappearing = false;
    }
    _disappearRoutine = Tasks::StartRoutine(this, CRDisappear(delay, duration));
}

void BasePanel::SetActive(bool isActive) { gameObject()->SetActive(isActive); }

void BasePanel::SetInteractable(bool isInteractable) {
    if (Engine::CanvasGroup* group = _canvasGroup.get()) group->SetInteractable(isInteractable);
}

// Hiding switches the canvas and not the game object, since deactivating the object would stop the
// panel's routines half way.
void BasePanel::SetCanvasState(bool isEnabled) {
    if (Engine::Canvas* canvas = _canvas.get()) canvas->SetEnabled(isEnabled);
}

void BasePanel::SetBlocksRaycasts(bool blocksRaycasts) {
    if (Engine::CanvasGroup* group = _canvasGroup.get()) group->SetBlocksRaycasts(blocksRaycasts);
}

// This progress is a single frame, so with the frame CRAppear waits before it, appearing takes at
// least two frames.
Tasks::Routine BasePanel::CRAppearProgress() { co_await Tasks::NextFrame(); }

Tasks::Routine BasePanel::CRDisappearProgress() { co_await Tasks::NextFrame(); }

// References that no longer resolve are skipped, so a destroyed extension cannot hold a routine in
// its wait.
bool BasePanel::AnyExtension(bool appearing) const {
    for (const auto& ext : _allExtensions)
        if (const IPanelExtension* e = ext.get())
            if (appearing ? e->IsAppearing() : e->IsDisappearing()) return true;
    return false;
}

bool BasePanel::AnyChild(bool appearing) const {
    for (const auto& child : _childPanels)
        if (const IPanel* p = child.get())
            if (appearing ? p->IsAppearing() : p->IsDisappearing()) return true;
    return false;
}

Tasks::Routine BasePanel::CRAppear(std::optional<float> delay, std::optional<float> duration) {
    SetCanvasState(true);
    PreAppear();
    if (!_onPreAppear.empty()) _onPreAppear.Raise();
    SetIsAppearing(true);
    ++_appearCount;
    // Taken before the children start, so later hides can be told apart. If the count is 3 here
    // and a Disappear raises it to 4, both wait conditions below turn false and the routine moves
    // on.
    const std::uint64_t disappearsSoFar = _disappearCount;

    // The walks use copies because starting a child or an extension may run code that changes the
    // lists.
    const std::vector<Engine::Ref<IPanel>> children = _childPanels;
    for (const auto& child : children)
        if (IPanel* p = child.get()) p->Appear(delay, duration);
    const std::vector<Engine::Ref<IPanelExtension>> extensions = _allExtensions;
    for (const auto& ext : extensions)
        if (IPanelExtension* e = ext.get()) e->Appear(delay, duration);

    co_await Tasks::NextFrame();
    Tasks::Routine progress = CRAppearProgress();
    co_await std::move(progress);

    // A disappear started meanwhile stops the extensions' appear tweens for good: stop waiting then.
    auto extensionsDone = Tasks::WaitWhile(
        [this, disappearsSoFar] { return _disappearCount == disappearsSoFar && AnyExtension(true); });
    co_await extensionsDone;
    auto childrenDone =
        Tasks::WaitWhile([this, disappearsSoFar] { return _disappearCount == disappearsSoFar && AnyChild(true); });
    co_await childrenDone;

    // Touches are let in only now, once the waits are over. This tail also runs when a hide cut
    // the waits short, so the post event and hook follow unless the routine itself is cancelled.
    SetBlocksRaycasts(true);
    SetIsVisible(true);
    // Cleared before the event and the hook, so a listener may call Appear again without being
    // turned away.
    SetIsAppearing(false);
    if (!_onPostAppear.empty()) _onPostAppear.Raise();
    PostAppear();
}

Tasks::Routine BasePanel::CRDisappear(std::optional<float> delay, std::optional<float> duration) {
    PreDisappear();
    if (!_onPreDisappear.empty()) _onPreDisappear.Raise();
    _isDisappearing = true;
    // Releases a running CRAppear from its waits; the copy of _appearCount below lets a later
    // appear do the same to this routine.
    ++_disappearCount;
    const std::uint64_t appearsSoFar = _appearCount;

    const std::vector<Engine::Ref<IPanel>> children = _childPanels;
    for (const auto& child : children)
        if (IPanel* p = child.get()) p->Disappear(delay, duration);
    const std::vector<Engine::Ref<IPanelExtension>> extensions = _allExtensions;
    for (const auto& ext : extensions)
        if (IPanelExtension* e = ext.get()) e->Disappear(delay, duration);
    // Unlike showing, hiding changes the touch state at the start, so the panel takes no input
    // while it animates away.
    SetBlocksRaycasts(false);

    co_await Tasks::NextFrame();
    Tasks::Routine progress = CRDisappearProgress();
    co_await std::move(progress);

    auto extensionsDone =
        Tasks::WaitWhile([this, appearsSoFar] { return _appearCount == appearsSoFar && AnyExtension(false); });
    co_await extensionsDone;
    auto childrenDone =
        Tasks::WaitWhile([this, appearsSoFar] { return _appearCount == appearsSoFar && AnyChild(false); });
    co_await childrenDone;

    SetIsVisible(false);
    _isDisappearing = false;
    if (!_onPostDisappear.empty()) _onPostDisappear.Raise();
    PostDisappear();
    // The canvas goes off last, so the post event and PostDisappear still run with it enabled.
    SetCanvasState(false);
}

void BasePanel::Describe(Engine::TypeBuilder<BasePanel>& t) {
    // Only the authored members are described; _childPanels and _allExtensions are rebuilt from
    // them at set-up.
    t.Name(std::string(kTypeName))
        .Field("panels", &BasePanel::_panels)
        .Field("extensions", &BasePanel::_extensions)
        .Field("centerOnCamera", &BasePanel::_centerOnCamera);
}

// --- BasePanelExtension ---

void BasePanelExtension::Describe(Engine::TypeBuilder<BasePanelExtension>& t) {
    // The four timings every kind authors (its own constructor gives their defaults).
    t.Name(std::string(kTypeName))
        .Field("appearDelay", &BasePanelExtension::_appearDelayValue)
        .Field("disappearDelay", &BasePanelExtension::_disappearDelayValue)
        .Field("appearDuration", &BasePanelExtension::_appearDurationValue)
        .Field("disappearDuration", &BasePanelExtension::_disappearDurationValue);
}

}  // namespace HalvixGames
