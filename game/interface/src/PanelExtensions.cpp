/*
 * Animates panels in and out through components attached to them, either by tweening one property
 * or by a fixed timeline of several images. The tween-based extensions share one flow: Initialize
 * fetches the components and applies the start value, then Appear and Disappear go through Play,
 * which asks the subclass for its tween and wraps it in a sequence. The mask extension builds its
 * own sequence instead. Sequences carry the component's instance id, so a new animation first
 * kills the one in progress, and a callback in the sequence clears the appearing or disappearing
 * flag.
 */
#include "interface/PanelExtensions.h"

#include <string>

#include "engine/gameobject.h"
#include "tween/shortcuts.h"
#include "tween/ui_shortcuts.h"

namespace HalvixGames {

// An explicitly given panel wins; otherwise the search goes through the extension's parents. The
// result is null when neither yields one.
IPanel* FindExtensionPanel(const Engine::Component& extension, IPanel* given) {
    if (given != nullptr) return given;
    return extension.GetComponentInParent<IPanel>();
}

// --- TweenPanelExtension ---

TweenPanelExtension::TweenPanelExtension() {
    SetAppearDuration(0.25f);
    SetDisappearDuration(0.25f);
}

// Runs its body once; later calls return at the first line, even with a different panel.
void TweenPanelExtension::Initialize(IPanel* iPanel) {
    if (IsInitialized()) return;
    SetPanel(FindExtensionPanel(*this, iPanel));
    SetCanvasGroup(GetComponent<Engine::CanvasGroup>());
    SetRectTransform(GetComponent<Engine::RectTransform>());
    // Has to follow the component lookups, because the subclasses read the canvas group or rect
    // transform here and skip the start value when it is null.
    ApplyStartValue();
    SetIsInitialized(true);
}

// An omitted delay or duration falls back to the extension's own setting, each independently of
// the other.
void TweenPanelExtension::Appear(std::optional<float> delay, std::optional<float> duration) {
    Play(true, delay.value_or(AppearDelay()), duration.value_or(AppearDuration()));
}

void TweenPanelExtension::Disappear(std::optional<float> delay, std::optional<float> duration) {
    Play(false, delay.value_or(DisappearDelay()), duration.value_or(DisappearDuration()));
}

// Builds delay, tween and closing callback into one sequence. With a delay of 0.1 and a duration
// of 0.25, the flag is cleared about 0.35 seconds after the call.
void TweenPanelExtension::Play(bool appear, float delay, float duration) {
    const int id = InstanceID();
    // The old sequence must go before the new one is built, or both would drive the same property.
    Tweening::Kill(id);
    appear ? SetIsAppearing(true) : SetIsDisappearing(true);
    const Tweening::Ease ease = appear ? appearEase : disappearEase;
    // A subclass can ask for the easing to shape the whole disappear sequence. The tween itself is
    // then left without this ease, so the curve is not applied twice.
    const bool easeSequence = !appear && EasesDisappearSequence();

    Tweening::Sequence sequence = Tweening::NewSequence().SetId(id).SetTarget(this).SetDelay(delay);
    // MakeTween returns an inactive tween when its component is missing. The sequence then holds
    // only the callback, so the flag is still cleared after the delay.
    if (Tweening::Tween tween = MakeTween(appear, duration); tween.IsActive()) {
        tween.SetId(id);
        if (!easeSequence) tween.SetEase(ease);
        sequence.Append(tween);
    }
    if (easeSequence) sequence.SetEase(ease);
    // The component may be destroyed while the sequence is running, so the callback goes through a
    // weak reference.
    Engine::Ref<TweenPanelExtension> self(this);
    sequence.AppendCallback([self, appear] {
        if (TweenPanelExtension* me = self.get()) appear ? me->SetIsAppearing(false) : me->SetIsDisappearing(false);
    });
}

void TweenPanelExtension::Describe(Engine::TypeBuilder<TweenPanelExtension>& t) {
    t.Name("HalvixGames.PanelSystem.TweenPanelExtension")
        .Base<BasePanelExtension>()
        .Field("appearEase", &TweenPanelExtension::appearEase)
        .Field("disappearEase", &TweenPanelExtension::disappearEase);
}

// --- FadePanelExtension ---

void FadePanelExtension::ApplyStartValue() {
    // Uses the same two alpha values as the animation, so a panel that starts hidden already
    // stands where Disappear would leave it.
    if (Engine::CanvasGroup* group = CanvasGroup()) group->SetAlpha(isVisibleAtStart ? appearFade : disappearFade);
}

Tweening::Tween FadePanelExtension::MakeTween(bool appear, float duration) {
    Engine::CanvasGroup* group = CanvasGroup();
    // Play treats the empty tween as having nothing to animate.
    if (group == nullptr) return {};
    return Tweening::Fade(group, appear ? appearFade : disappearFade, duration);
}

void FadePanelExtension::Describe(Engine::TypeBuilder<FadePanelExtension>& t) {
    t.Name(std::string(kTypeName))
        .Base<TweenPanelExtension>()
        .Field("appearFade", &FadePanelExtension::appearFade)
        .Field("disappearFade", &FadePanelExtension::disappearFade)
        .Field("isVisibleAtStart", &FadePanelExtension::isVisibleAtStart);
}

// --- ScalePanelExtension ---

void ScalePanelExtension::ApplyStartValue() {
    transform()->SetLocalScale(isVisibleAtStart ? appearScale : disappearScale);
}

// Works on the transform itself, so it needs neither the canvas group nor the rect transform.
Tweening::Tween ScalePanelExtension::MakeTween(bool appear, float duration) {
    return Tweening::Scale(transform(), appear ? appearScale : disappearScale, duration);
}

void ScalePanelExtension::Describe(Engine::TypeBuilder<ScalePanelExtension>& t) {
    t.Name(std::string(kTypeName))
        .Base<TweenPanelExtension>()
        .Field("appearScale", &ScalePanelExtension::appearScale)
        .Field("disappearScale", &ScalePanelExtension::disappearScale)
        .Field("isVisibleAtStart", &ScalePanelExtension::isVisibleAtStart);
}

// --- RectSizePanelExtension ---

void RectSizePanelExtension::ApplyStartValue() {
    Engine::RectTransform* rect = RectTransform();
    if (rect == nullptr) return;
    const float side = isActiveAtStart ? appearSize : disappearSize;
    // Set through a tween of zero length. One number serves both sides: a size of 100 gives a size
    // delta of 100 by 100.
    Tweening::SizeDelta(rect, {side, side}, 0.0f);
}

// Animates toward a square, as in the start value, and returns an empty tween without a rect
// transform.
Tweening::Tween RectSizePanelExtension::MakeTween(bool appear, float duration) {
    Engine::RectTransform* rect = RectTransform();
    if (rect == nullptr) return {};
    const float side = appear ? appearSize : disappearSize;
    return Tweening::SizeDelta(rect, {side, side}, duration);
}

void RectSizePanelExtension::Describe(Engine::TypeBuilder<RectSizePanelExtension>& t) {
    t.Name(std::string(kTypeName))
        .Base<TweenPanelExtension>()
        .Field("appearSize", &RectSizePanelExtension::appearSize)
        .Field("disappearSize", &RectSizePanelExtension::disappearSize)
        .Field("isActiveAtStart", &RectSizePanelExtension::isActiveAtStart);
}

// --- MaskFadePanelExtension ---

MaskFadePanelExtension::MaskFadePanelExtension() {
    SetDisappearDelay(0.3f);
    SetAppearDuration(0.75f);
    SetDisappearDuration(1.0f);
}

// Replaces the shared start-value step with a fixed starting pose: both loading images at normal
// scale and the rect at its anchored origin. Images that are not assigned are skipped.
void MaskFadePanelExtension::Initialize(IPanel* iPanel) {
    if (IsInitialized()) return;
    SetPanel(FindExtensionPanel(*this, iPanel));
    SetCanvasGroup(GetComponent<Engine::CanvasGroup>());
    SetRectTransform(GetComponent<Engine::RectTransform>());
    if (Engine::Image* image = loadingImage.get()) image->transform()->SetLocalScale({1, 1, 1});
    if (Engine::Image* image = coloredLoadingImage.get()) image->transform()->SetLocalScale({1, 1, 1});
    if (Engine::RectTransform* rect = RectTransform()) rect->SetAnchoredPosition({0.0f, 0.0f});
    SetIsInitialized(true);
}

namespace {

// Places a tween keyed by the extension at a time of the sequence; a missing image adds nothing.
void Place(Tweening::Sequence& sequence, int id, float at, Tweening::Tween tween, std::optional<Tweening::Ease> ease) {
    if (!tween.IsActive()) return;
    // The shared id lets a later Kill by instance id reach the inserted tweens as well as the
    // sequence.
    tween.SetId(id);
    // Without a given ease the tween keeps its default.
    if (ease) tween.SetEase(*ease);
    sequence.Insert(at, tween);
}

// A missing image gives an inactive tween, which Place then drops, so the timeline works with only
// some of the images assigned.
Tweening::Tween ScaleOf(Engine::Image* image, float uniform, float duration) {
    return image ? Tweening::Scale(image->transform(), uniform, duration) : Tweening::Tween();
}

Tweening::Tween FadeOf(Engine::Image* image, float alpha, float duration) {
    return image ? Tweening::Fade(image, alpha, duration) : Tweening::Tween();
}

}  // namespace

// The delay and duration passed in are ignored; the times are fixed. Both loading images shrink or
// grow to scale 1 during the first 0.4 seconds, while the background becomes opaque within 0.2.
void MaskFadePanelExtension::Appear(std::optional<float>, std::optional<float>) {
    const int id = InstanceID();
    Tweening::Kill(id);
    SetIsAppearing(true);
    Tweening::Sequence sequence = Tweening::NewSequence().SetId(id).SetTarget(this);
    Place(sequence, id, 0.0f, ScaleOf(loadingImage.get(), 1.0f, 0.4f), Tweening::Ease::OutSine);
    Place(sequence, id, 0.0f, ScaleOf(coloredLoadingImage.get(), 1.0f, 0.4f), Tweening::Ease::OutSine);
    Place(sequence, id, 0.0f, FadeOf(backgroundImage.get(), 1.0f, 0.2f), std::nullopt);
    // Starts shortly before the scaling ends and runs from 0.3 to 0.55 seconds, which makes it the
    // last tween to finish.
    Place(sequence, id, 0.3f, FadeOf(coloredLoadingImage.get(), 1.0f, 0.25f), std::nullopt);
    Engine::Ref<MaskFadePanelExtension> self(this);
    // Placed at a fixed time rather than after the last tween, so the flag is cleared at the same
    // moment whichever images exist.
    sequence.InsertCallback(kAppearLength, [self] {
        if (MaskFadePanelExtension* me = self.get()) me->SetIsAppearing(false);
    });
}

// Fixed timeline, again ignoring the arguments. The coloured image grows from 0 to 0.6 seconds and
// the other follows from 0.2 to 0.8, both to 40 times their normal scale. A change to these times
// has to be weighed against kDisappearLength, which decides when the panel stops counting as
// disappearing.
void MaskFadePanelExtension::Disappear(std::optional<float>, std::optional<float>) {
    const int id = InstanceID();
    Tweening::Kill(id);
    SetIsDisappearing(true);
    Tweening::Sequence sequence = Tweening::NewSequence().SetId(id).SetTarget(this);
    Place(sequence, id, 0.2f, ScaleOf(loadingImage.get(), 40.0f, 0.6f), Tweening::Ease::InSine);
    Place(sequence, id, 0.0f, ScaleOf(coloredLoadingImage.get(), 40.0f, 0.6f), Tweening::Ease::InSine);
    // Fully transparent at 0.35 seconds, while the image is still growing.
    Place(sequence, id, 0.1f, FadeOf(coloredLoadingImage.get(), 0.0f, 0.25f), std::nullopt);
    // The background fades from 0.4 to 0.6 seconds, after the coloured image has gone.
    Place(sequence, id, 0.4f, FadeOf(backgroundImage.get(), 0.0f, 0.2f), std::nullopt);
    Engine::Ref<MaskFadePanelExtension> self(this);
    sequence.InsertCallback(kDisappearLength, [self] {
        if (MaskFadePanelExtension* me = self.get()) me->SetIsDisappearing(false);
    });
}

void MaskFadePanelExtension::Describe(Engine::TypeBuilder<MaskFadePanelExtension>& t) {
    t.Name(std::string(kTypeName))
        .Base<BasePanelExtension>()
        .Field("loadingImage", &MaskFadePanelExtension::loadingImage)
        .Field("coloredLoadingImage", &MaskFadePanelExtension::coloredLoadingImage)
        .Field("backgroundImage", &MaskFadePanelExtension::backgroundImage);
}

}  // namespace HalvixGames
