/*
 * Shows animated hand hints and text bubbles. PreAppear places the panel and fades it in, then
 * PlayHandAnimation builds one round of the gesture; rounds that end call it again, while the
 * ping-pong slide and the figure-eight loop by themselves. PreDisappear fades the panel out,
 * restores the defaults and destroys the object. The hand's sequences carry the hand container as
 * their id, which is how the reset, spawn and teardown steps find and kill them. TextTutorial
 * replaces the appear and disappear steps with a scale effect, and TutorialService collects the
 * tutorials known to the panel service.
 */
#include "interface/HandTutorials.h"
#include "engine/text.h"

#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "tween/shortcuts.h"
#include "tween/tweening.h"
#include "tween/ui_shortcuts.h"

namespace HalvixGames {

namespace {
constexpr float kPressFactor = 0.8f;
// Half the released offset, so the shadow draws closer to the hand during a press.
const Engine::Vector2 kShadowPressed{-5, -5};
const Engine::Vector2 kShadowReleased{-10, -10};
}  // namespace

// In the tap gestures PingPong keeps the hand visible between rounds, while Restart fades it in at
// the start and out at the end. The slide goes further: its PingPong plays the same sequence
// backwards and forwards.
void DescribeEnum(Engine::EnumBuilder<RepeatType>& e) {
    e.Name("HalvixGames.TutorialSystem.RepeatType").Value("PingPong", RepeatType::PingPong).Value("Restart", RepeatType::Restart);
}

// --- BaseHandTutorial ---

Engine::Vector2 BaseHandTutorial::AppearPosition() {
    // An empty list gives the origin and also keeps the modulo below from dividing by zero.
    if (appearPositions.empty()) return {0, 0};
    const int count = static_cast<int>(appearPositions.size());
    if (appearInOrder) {
        // Non-negative modulo: the index may have been left anywhere by an earlier, longer list.
        currentPositionIndex = ((currentPositionIndex + 1) % count + count) % count;
        return appearPositions[static_cast<std::size_t>(currentPositionIndex)];
    }
    // Relies on the integer Range leaving out its upper bound, since count itself would index past
    // the end.
    return appearPositions[static_cast<std::size_t>(Engine::Random::Range(0, count))];
}

// Common starting values without the image refresh. The hand variants call this first in
// SetDefaults, override what differs and then refresh the images once.
void BaseHandTutorial::SetBaseDefaults() {
    duration = 1.0f;
    scale = 1.0f;
    rotation = 0.0f;
    delayBetweenLoops = 0.5f;
    repeatType = HalvixGames::RepeatType::PingPong;
    text.clear();
    textOffset = {0, -150};
    ease = Tweening::Ease::InOutSine;
    appearPositions = {Engine::Vector2{0, 0}};
    appearInOrder = true;
}

void BaseHandTutorial::SetDefaults() {
    SetBaseDefaults();
    RefreshHandImage();
}

// Gives hand and shadow the pivot of the hand's sprite, so that scaling and turning happen around
// the same point in both.
void BaseHandTutorial::RefreshHandImage() {
    Engine::Image* hand = handImage.get();
    Engine::Image* shadow = shadowImage.get();
    if (hand == nullptr || shadow == nullptr) return;
    // Has to come before the size is read, because the pivot is a share of the rect at its native
    // size.
    hand->SetNativeSize();
    shadow->SetNativeSize();
    Engine::RectTransform* handRect = hand->GetComponent<Engine::RectTransform>();
    if (handRect == nullptr) return;
    const Engine::Vector2 size = handRect->size();
    const Engine::Vector2 pivotPixels = hand->sprite().pivot;
    // A hand without a size keeps its pivot (no division by zero).
    if (size.x == 0.0f || size.y == 0.0f) return;
    // Turns the sprite's pivot from pixels into a share of the rect: 32 pixels on a width of 128
    // give 0.25.
    const Engine::Vector2 pivot{pivotPixels.x / size.x, pivotPixels.y / size.y};
    handRect->SetPivot(pivot);
    if (Engine::RectTransform* shadowRect = shadow->GetComponent<Engine::RectTransform>()) shadowRect->SetPivot(pivot);
}

void BaseHandTutorial::OnSpawn() {
    // Kills the running hand sequence through its id. The defaults that follow overwrite text,
    // positions and timing, so a tutorial has to be configured after it is spawned and before it
    // appears.
    Tweening::Kill(handContainer.get());
    SetDefaults();
    RefreshHandImage();
}

// Leaves the object in the same state as a fresh spawn, so settings from one use do not reach the
// next.
void BaseHandTutorial::OnDespawn() { OnSpawn(); }

Engine::Vector2 BaseHandTutorial::AnchoredPosition() const {
    const Engine::RectTransform* rect = RectTransform();
    return rect ? rect->anchoredPosition() : Engine::Vector2{0, 0};
}

void BaseHandTutorial::SetAnchoredPosition(const Engine::Vector2& p) {
    if (Engine::RectTransform* rect = RectTransform()) rect->SetAnchoredPosition(p);
}

void BaseHandTutorial::PreAppear() {
    if (Engine::RectTransform* c = handContainer.get()) c->transform()->SetLocalScale({scale, scale, scale});
    const Engine::Quaternion turn = Engine::Quaternion::Euler({0, 0, rotation});
    if (Engine::Image* hand = handImage.get()) hand->transform()->SetLocalRotation(turn);
    if (Engine::Image* shadow = shadowImage.get()) shadow->transform()->SetLocalRotation(turn);
    // Picks the place for the first round; the gestures skip their move step on that round because
    // the panel is already here.
    SetAnchoredPosition(AppearPosition());
    if (Engine::CanvasGroup* group = CanvasGroup()) {
        Tweening::Kill(group);
        Engine::Ref<BaseHandTutorial> self(this);
        // The gesture starts once the fade-in has ended. Without a canvas group there is nothing
        // to wait for and it starts at once.
        Tweening::Fade(group, 1.0f, 0.15f).OnComplete([self] {
            if (BaseHandTutorial* t = self.get()) t->PlayHandAnimation(true);
        });
    } else {
        PlayHandAnimation(true);
    }
    if (Engine::Image* bubble = textArea.get()) {
        // Blank text hides the bubble, so a hint without words does not show an empty frame.
        if (Engine::IsBlank(text))
            bubble->gameObject()->SetActive(false);
        else
            SetText(text, false);
    }
}

void BaseHandTutorial::PreDisappear() {
    Tweening::Kill(handContainer.get());
    Engine::CanvasGroup* group = CanvasGroup();
    Engine::Ref<BaseHandTutorial> self(this);
    // Shared by both ways out. The Ref is checked because the object can be destroyed by something
    // else during the fade.
    auto finish = [self] {
        BaseHandTutorial* t = self.get();
        if (t == nullptr) return;
        t->SetDefaults();
        t->RefreshHandImage();
        Engine::Destroy(t->gameObject());
    };
    if (group == nullptr) {
        finish();
        return;
    }
    // The fade-in may still be running; it must not work on the same alpha as the fade-out.
    Tweening::Kill(group);
    Tweening::Fade(group, 0.0f, 0.15f).OnComplete(finish);
}

void BaseHandTutorial::OnDestroy() {
    BasePanel::OnDestroy();
    // The sequence loops or restarts itself, so it must not be left running on a destroyed
    // container.
    Tweening::Kill(handContainer.get());
}

void BaseHandTutorial::SetText(const std::string& targetText, bool withAnimation) {
    if (Engine::Image* bubble = textArea.get()) bubble->gameObject()->SetActive(!Engine::IsBlank(targetText));
    Tasks::StartRoutine(this, CRUpdateText(targetText, withAnimation));
}

// The text comes by value: PreAppear passes the member text itself, and the routine also needs its
// own copy while it is suspended.
Tasks::Routine BaseHandTutorial::CRUpdateText(std::string targetText, bool withAnimation) {
    text = std::move(targetText);
    if (Engine::TextLabel* label = textMesh.get()) label->SetText(text);
    Engine::Image* bubble = textArea.get();
    Engine::RectTransform* bubbleRect = bubble ? bubble->GetComponent<Engine::RectTransform>() : nullptr;
    if (bubbleRect != nullptr) bubbleRect->SetAnchoredPosition(textOffset);
    // The label's preferred size is read a frame after the text was set, so that it can reflect
    // the new text.
    co_await Tasks::NextFrame();
    // Looked up again after the wait: the bubble or label may be gone.
    bubble = textArea.get();
    bubbleRect = bubble ? bubble->GetComponent<Engine::RectTransform>() : nullptr;
    const Engine::TextLabel* label = textMesh.get();
    if (bubbleRect == nullptr) co_return;
    // The bubble is 1.35 times the label's preferred size, which leaves a margin: 200 by 40
    // becomes 270 by 54.
    if (label != nullptr) bubbleRect->SetSizeDelta({label->preferredWidth() * 1.35f, label->preferredHeight() * 1.35f});
    if (withAnimation) {
        Engine::Transform* t = bubbleRect->transform();
        // The punch is a tenth of the current scale, so it looks equally strong on large and small
        // bubbles.
        Tweening::PunchScale(t, t->localScale() * 0.1f, 0.1f, 10, 1.0f);
    }
}

void BaseHandTutorial::ResetHand() {
    Engine::RectTransform* c = handContainer.get();
    if (c == nullptr) return;
    // A sequence killed in mid-press leaves the container at a reduced scale, so the scale is put
    // back right after the kill. The order matters, as a running tween would overwrite the value.
    Tweening::Kill(c);
    c->transform()->SetLocalScale({scale, scale, scale});
}

// Sets the visible alphas directly, full for the hand and a quarter for the shadow. The Restart
// fades aim at the same values, so both modes look alike once visible.
void BaseHandTutorial::ShowHand() {
    auto setAlpha = [](Engine::Image* image, float a) {
        if (image == nullptr) return;
        Engine::Color c = image->color();
        c.a = a;
        image->SetColor(c);
    };
    setAlpha(handImage.get(), 1.0f);
    setAlpha(shadowImage.get(), 0.25f);
}

// The id must stay the container pointer, because ResetHand, OnSpawn, PreDisappear and OnDestroy
// kill by it.
Tweening::Sequence BaseHandTutorial::NewHandSequence() { return Tweening::NewSequence().SetId(handContainer.get()).SetTarget(this); }

Tweening::Tween BaseHandTutorial::MoveTutorial(const Engine::Vector2& p, float seconds) {
    return Tweening::AnchorPos(RectTransform(), p, seconds);
}

Tweening::Tween BaseHandTutorial::ScaleHand(float value, float seconds) {
    Engine::RectTransform* c = handContainer.get();
    return Tweening::Scale(c ? c->transform() : nullptr, value, seconds);
}

Tweening::Tween BaseHandTutorial::MoveShadow(const Engine::Vector2& p, float seconds) {
    Engine::Image* shadow = shadowImage.get();
    return Tweening::AnchorPos(shadow ? shadow->GetComponent<Engine::RectTransform>() : nullptr, p, seconds);
}

Tweening::Tween BaseHandTutorial::FadeImage(Engine::Image* image, float alpha, float seconds) {
    return Tweening::Fade(image, alpha, seconds);
}

void BaseHandTutorial::Describe(Engine::TypeBuilder<BaseHandTutorial>& t) {
    t.Name(std::string(kTypeName))
        .Base<BasePanel>()
        .Field("handImage", &BaseHandTutorial::handImage)
        .Field("shadowImage", &BaseHandTutorial::shadowImage)
        .Field("handContainer", &BaseHandTutorial::handContainer)
        .Field("textArea", &BaseHandTutorial::textArea)
        .Field("textMesh", &BaseHandTutorial::textMesh)
        .Field("duration", &BaseHandTutorial::duration)
        .Field("scale", &BaseHandTutorial::scale)
        .Field("rotation", &BaseHandTutorial::rotation)
        .Field("delayBetweenLoops", &BaseHandTutorial::delayBetweenLoops)
        .Field("repeatType", &BaseHandTutorial::repeatType)
        .Field("text", &BaseHandTutorial::text)
        .Field("textOffset", &BaseHandTutorial::textOffset)
        .Field("appearPositions", &BaseHandTutorial::appearPositions)
        .Field("appearInOrder", &BaseHandTutorial::appearInOrder);
}

// --- tap ---

void TapHandTutorial::SetDefaults() {
    SetBaseDefaults();
    repeatType = HalvixGames::RepeatType::PingPong;
    ease = Tweening::Ease::InOutSine;
    duration = 0.3f;
    scale = 1.0f;
    rotation = 0.0f;
    delayBetweenLoops = 0.3f;
    RefreshHandImage();
}

// Builds one round as a sequence: appended steps follow one another and joined ones run beside the
// step before. With the default timing a PingPong press and release take 0.6 s, and later rounds
// add a 0.3 s move to the next position in front.
void TapHandTutorial::PlayHandAnimation(bool isFirst) {
    ResetHand();
    if (!handContainer) return;
    const Engine::Vector2 next = AppearPosition();
    Tweening::Sequence seq = NewHandSequence();
    // The move comes before the fade-in, so in Restart mode the hand travels while it is
    // invisible.
    if (!isFirst) seq.Append(MoveTutorial(next, delayBetweenLoops));
    if (repeatType == HalvixGames::RepeatType::PingPong) {
        ShowHand();
    } else {
        seq.Append(FadeImage(handImage.get(), 1.0f, 0.15f));
        seq.Join(FadeImage(shadowImage.get(), 0.25f, 0.15f));
    }
    seq.Append(ScaleHand(scale * kPressFactor, duration).SetEase(ease));
    seq.Join(MoveShadow(kShadowPressed, 0.25f));
    seq.Append(ScaleHand(scale, duration).SetEase(ease));
    seq.Join(MoveShadow(kShadowReleased, 0.25f));
    if (repeatType == HalvixGames::RepeatType::Restart) {
        seq.Append(FadeImage(handImage.get(), 0.0f, 0.15f));
        seq.Join(FadeImage(shadowImage.get(), 0.0f, 0.15f));
    }
    Engine::Ref<TapHandTutorial> self(this);
    // Starts the next round with isFirst false, which is what adds the move. The Ref ends the
    // chain once the tutorial is gone.
    seq.OnComplete([self] {
        if (TapHandTutorial* t = self.get()) t->PlayHandAnimation(false);
    });
}

void TapHandTutorial::Describe(Engine::TypeBuilder<TapHandTutorial>& t) {
    t.Name(std::string(kTypeName)).Base<BaseHandTutorial>();
}

// --- tap and hold ---

void TapAndHoldHandTutorial::SetDefaults() {
    SetBaseDefaults();
    repeatType = HalvixGames::RepeatType::PingPong;
    duration = 2.0f;
    scale = 1.0f;
    rotation = 0.0f;
    delayBetweenLoops = 0.5f;
    RefreshHandImage();
}

void TapAndHoldHandTutorial::PlayHandAnimation(bool isFirst) {
    // The sequence keyed by the hand container is left running: only the image tweens are killed.
    Engine::RectTransform* c = handContainer.get();
    if (c == nullptr) return;
    Tweening::Kill(handImage.get());
    Tweening::Kill(circleImage.get());
    c->transform()->SetLocalScale({scale, scale, scale});
    Engine::RectTransform* circle = circleImage ? circleImage->GetComponent<Engine::RectTransform>() : nullptr;
    // The circle starts each round from nothing, even if the last round was cut off while it was
    // still open.
    if (circle != nullptr) circle->SetSizeDelta({0, 0});
    Engine::Vector2 next{0, 0};
    // Picks at random whatever appearInOrder says, and leaves currentPositionIndex untouched.
    if (!appearPositions.empty())
        next = appearPositions[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(appearPositions.size())))];

    Engine::Transform* hand = handImage ? handImage->transform() : nullptr;
    Engine::Transform* shadow = shadowImage ? shadowImage->transform() : nullptr;
    const bool pingPong = repeatType == HalvixGames::RepeatType::PingPong;
    Tweening::Sequence seq = NewHandSequence();
    if (!isFirst) seq.Append(MoveTutorial(next, delayBetweenLoops));
    if (pingPong) {
        ShowHand();
    } else {
        seq.Append(FadeImage(handImage.get(), 1.0f, 0.15f));
        seq.Join(FadeImage(shadowImage.get(), 0.25f, 0.15f));
    }
    // Scales the hand and shadow images and not the container, which is left free for the shake
    // that follows.
    seq.Append(Tweening::Scale(hand, scale * kPressFactor, 0.25f));
    seq.Join(Tweening::Scale(shadow, scale * kPressFactor, 0.25f));
    seq.Join(MoveShadow(kShadowPressed, 0.25f));
    seq.Append(Tweening::ShakeRotation(c->transform(), duration, Engine::Vector3{0, 0, 30}, 4, 90.0f, true));
    // The circle opens during the hold, over 4 s in PingPong and 2 s in Restart. This time is
    // fixed and does not follow duration, which sets the shake.
    seq.Join(Tweening::SizeDelta(circle, {60, 60}, pingPong ? 4.0f : 2.0f).SetEase(Tweening::Ease::OutQuad));
    seq.Append(Tweening::Scale(hand, scale, 0.25f));
    seq.Join(Tweening::Scale(shadow, scale, 0.25f));
    seq.Join(Tweening::SizeDelta(circle, {0, 0}, 0.25f));
    seq.Join(MoveShadow(kShadowReleased, 0.25f));
    if (!pingPong) {
        seq.Append(FadeImage(handImage.get(), 0.0f, 0.15f));
        seq.Join(FadeImage(shadowImage.get(), 0.0f, 0.15f));
    }
    Engine::Ref<TapAndHoldHandTutorial> self(this);
    seq.OnComplete([self] {
        if (TapAndHoldHandTutorial* t = self.get()) t->PlayHandAnimation(false);
    });
}

void TapAndHoldHandTutorial::Describe(Engine::TypeBuilder<TapAndHoldHandTutorial>& t) {
    t.Name(std::string(kTypeName)).Base<BaseHandTutorial>().Field("circleImage", &TapAndHoldHandTutorial::circleImage);
}

// --- slide ---

void SlideHandTutorial::SetDefaults() {
    SetBaseDefaults();
    repeatType = HalvixGames::RepeatType::PingPong;
    duration = 0.5f;
    scale = 1.0f;
    rotation = 0.0f;
    delayBetweenLoops = 0.5f;
    HasTapAnimation = true;
    ease = Tweening::Ease::InOutSine;
    To = {200, 0};
    RefreshHandImage();
}

// The flag for the first round is not needed, because a slide starts again from the panel's own
// position. The panel stays where it is and only the hand container inside it moves.
void SlideHandTutorial::PlayHandAnimation(bool) {
    ResetHand();
    Engine::RectTransform* c = handContainer.get();
    if (c == nullptr) return;
    const Engine::Vector2 own = AnchoredPosition();
    // Puts the hand back at the start; in Restart mode the previous round left it at the far end.
    c->SetAnchoredPosition({0, 0});
    if (Engine::Image* bubble = textArea.get())
        if (auto* rect = bubble->GetComponent<Engine::RectTransform>())
            rect->SetAnchoredPosition({textOffset.x + (To.x - own.x) * 0.5f, textOffset.y});
    if (Engine::Image* shadow = shadowImage.get())
        if (auto* rect = shadow->GetComponent<Engine::RectTransform>()) rect->SetAnchoredPosition(kShadowReleased);

    const bool pingPong = repeatType == HalvixGames::RepeatType::PingPong;
    Tweening::Sequence seq = NewHandSequence();
    if (pingPong) {
        ShowHand();
    } else {
        seq.Append(FadeImage(handImage.get(), 1.0f, 0.15f));
        seq.Join(FadeImage(shadowImage.get(), 0.25f, 0.15f));
    }
    if (HasTapAnimation) {
        Tweening::Tween press = ScaleHand(scale * kPressFactor, 0.25f);
        if (pingPong) press.SetEase(ease);
        seq.Append(press);
        seq.Join(MoveShadow(kShadowPressed, 0.25f));
    }
    // To is given in the panel's space, while the container moves relative to the panel, so the
    // panel's position is taken off. A panel at {50, 0} and To at {200, 0} give a slide of {150,
    // 0}.
    seq.Append(Tweening::AnchorPos(c, To - own, duration).SetEase(ease));
    if (pingPong) {
        if (HasTapAnimation) {
            seq.Append(ScaleHand(scale, 0.25f).SetEase(ease));
            seq.Join(MoveShadow(kShadowReleased, 0.25f));
        }
        // An endless yoyo does not complete, so this mode needs no callback for a next round;
        // playing backwards returns the hand to its start.
        seq.SetLoops(-1, Tweening::LoopType::Yoyo);
        return;
    }
    // Holds the hand at the end for a moment before it fades. There is no release step in this
    // mode: the next round restores scale and shadow while the hand is invisible.
    seq.AppendInterval(0.2f);
    seq.Append(FadeImage(handImage.get(), 0.0f, 0.15f));
    seq.Join(FadeImage(shadowImage.get(), 0.0f, 0.15f));
    Engine::Ref<SlideHandTutorial> self(this);
    seq.OnComplete([self] {
        if (SlideHandTutorial* t = self.get()) t->PlayHandAnimation(false);
    });
}

void SlideHandTutorial::Describe(Engine::TypeBuilder<SlideHandTutorial>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseHandTutorial>()
        .Field("To", &SlideHandTutorial::To)
        .Field("HasTapAnimation", &SlideHandTutorial::HasTapAnimation);
}

// --- figure-eight ---

void EightSlideHandTutorial::SetDefaults() {
    SetBaseDefaults();
    duration = 1.5f;
    scale = 1.0f;
    rotation = 0.0f;
    delayBetweenLoops = 0.5f;
    textOffset = {0, -250};
    RefreshHandImage();
}

Effects::Animator* EightSlideHandTutorial::HandAnimator() {
    // Looked up on first use and kept; the search is repeated only while the reference is empty.
    if (!animator_) animator_ = GetComponentInChildren<Effects::Animator>(true);
    return animator_.get();
}

// Hands the motion to an animator instead of a sequence, so there is no next round to schedule
// here.
void EightSlideHandTutorial::PlayHandAnimation(bool) {
    ResetHand();
    SetAnchoredPosition(AppearPosition());
    ShowHand();
    Effects::Animator* animator = HandAnimator();
    if (animator == nullptr) {
        Engine::Debug::LogError(std::string(kTypeName) + " \"" + name() + "\": no animator among its children");
        return;
    }
    animator->Play("");
    // A zero or broken duration keeps the animator's speed (no division by zero).
    if (std::isfinite(duration) && duration > 0.0f) animator->SetSpeed(1.0f / duration);
}

void EightSlideHandTutorial::Describe(Engine::TypeBuilder<EightSlideHandTutorial>& t) {
    t.Name(std::string(kTypeName)).Base<BaseHandTutorial>();
}

// Phase counts in full turns, and y swings twice for each swing of x, which draws the lying eight.
// With a size of {200, 100}, phase 0.125 gives about {70.7, 50} and phase 0.25 gives {100, 0}; the
// offsets stay within half the size on both sides.
Engine::Vector2 HandEightPath::OffsetAt(double phase) const {
    const double a = 2.0 * std::numbers::pi * phase;
    return {static_cast<float>(0.5 * size.x * std::sin(a)), static_cast<float>(0.5 * size.y * std::sin(2.0 * a))};
}

void HandEightPath::Update() {
    // The animator is taken from this same object, so the component has to sit beside the one
    // whose speed is set.
    if (!animator_) animator_ = GetComponent<Effects::Animator>();
    const Effects::Animator* animator = animator_.get();
    Engine::RectTransform* rect = target.get();
    Engine::Runtime* rt = Engine::Runtime::Current();
    if (animator == nullptr || rect == nullptr || rt == nullptr) return;
    // The target keeps its place until the animator has been told to play.
    if (animator->CountCalls(Effects::AnimatorCallKind::Play, "") == 0) return;
    // Adding up small steps, instead of multiplying total time by speed, lets the speed change
    // without a jump in position.
    phase_ += static_cast<double>(rt->frameTime().deltaTime) * static_cast<double>(animator->speed());
    rect->SetAnchoredPosition(OffsetAt(phase_));
}

void HandEightPath::Describe(Engine::TypeBuilder<HandEightPath>& t) {
    t.Name(std::string(kTypeName)).Field("target", &HandEightPath::target).Field("size", &HandEightPath::size);
}

// --- text ---

void TextTutorial::SetDefaults() {
    duration = 0.15f;
    scale = 1.0f;
    rotation = 0.0f;
    text.clear();
    textOffset = {0, 0};
    ease = Tweening::Ease::OutBack;
    SetAppearPosition({0, 0});
}

void TextTutorial::SetAnchor(Engine::RectTransform* anchor) {
    if (anchor == nullptr) return;
    anchorRT = anchor;
    // The anchor's position is read once here. If the anchor moves later, Reposition has to be
    // called to follow it.
    const Engine::Vector3 p = anchor->transform()->localPosition();
    SetAppearPosition({p.x, p.y});
}

void TextTutorial::Reposition() {
    // Without an anchor the panel stays where it is, so a position set by other means is not lost.
    Engine::RectTransform* anchor = anchorRT.get();
    if (anchor == nullptr) return;
    const Engine::Vector3 p = anchor->transform()->localPosition();
    SetAppearPosition({p.x, p.y});
    SetAnchoredPosition(AppearPosition());
}

void TextTutorial::PreAppear() {
    if (Engine::Image* bubble = textArea.get())
        bubble->transform()->SetLocalRotation(Engine::Quaternion::Euler({0, 0, rotation}));
    SetAnchoredPosition(AppearPosition());
    if (Engine::RectTransform* rect = RectTransform()) {
        // The scale tween is filed under the rect as its id, so this call and the one in
        // PreDisappear can find it.
        Tweening::Kill(rect);
        // Starts from zero so that the bubble pops up to its scale; the OutBack ease overshoots
        // slightly before it settles.
        rect->transform()->SetLocalScale({0, 0, 0});
        Tweening::Scale(rect->transform(), scale, duration).SetEase(ease).SetId(rect);
    }
    if (textArea) {
        if (Engine::IsBlank(text)) {
            Engine::Debug::Log("Text is null!");
            textArea->gameObject()->SetActive(false);
        } else {
            SetText(text, false);
        }
    }
}

void TextTutorial::PreDisappear() {
    Engine::RectTransform* rect = RectTransform();
    Engine::Ref<TextTutorial> self(this);
    auto finish = [self] {
        TextTutorial* t = self.get();
        if (t == nullptr) return;
        t->SetDefaults();
        Engine::Destroy(t->gameObject());
    };
    if (rect == nullptr) {
        finish();
        return;
    }
    // Ends a pop-in that is still running, so that growing and shrinking do not work on the same
    // scale. The object is destroyed once the shrink has completed.
    Tweening::Kill(rect);
    Tweening::Scale(rect->transform(), 0.0f, duration).SetEase(Tweening::Ease::InBack).SetId(rect).OnComplete(finish);
}

void TextTutorial::Describe(Engine::TypeBuilder<TextTutorial>& t) {
    t.Name(std::string(kTypeName)).Base<BaseHandTutorial>().Field("anchorRT", &TextTutorial::anchorRT);
}

// --- TutorialService ---

void TutorialService::Initialize() {
    BaseService<TutorialService>::Initialize();
    canvas_ = GetComponent<Engine::Canvas>();
}

Engine::Canvas* TutorialService::Canvas() {
    // Tries again if the canvas was not there during Initialize or the stored reference has become
    // empty.
    if (!canvas_) canvas_ = GetComponent<Engine::Canvas>();
    return canvas_.get();
}

std::vector<IHandTutorial*> TutorialService::HandTutorials() const {
    // Without a panel service the list is empty, so a caller cannot tell that case from having no
    // tutorials open.
    if (!Halvix::HasService<PanelService>()) return {};
    PanelService* panels = Halvix::GetService<PanelService>();
    return panels ? panels->GetAll<IHandTutorial>() : std::vector<IHandTutorial*>{};
}

// The member templates_ is registered as handTutorialPrefabs, so a search for the registered name
// will not lead to a member of that name.
void TutorialService::Describe(Engine::TypeBuilder<TutorialService>& t) {
    t.Name(std::string(kTypeName))
        .Field("handTutorialPrefabs", &TutorialService::templates_)
        .Field("canvas", &TutorialService::canvas_);
}

}  // namespace HalvixGames
