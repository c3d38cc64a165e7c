/*
 * Holds small widgets used around play: a swipe hint, a button that trades a rewarded video for a
 * booster, a switch that shows objects by video availability, and a pointer-following hand with
 * its options facade. The widgets do not call each other, apart from the facade, which forwards to
 * the live hand overlay. Work that finishes later, such as the hint's tweens, the video answer and
 * the availability signal, comes back through weak references, because the widget may be destroyed
 * meanwhile. The hand keeps its settings in saved data, and each setter writes there and then
 * reapplies the whole look.
 */
#include "interface/PlayWidgets.h"

#include <string>

#include "engine/application.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/math.h"
#include "foundation/GameManager.h"
#include "foundation/CollectionExtensions.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "foundation/SaveService.h"
#include "framework/HalvixFramework.h"
#include "minigames/GameEventSO.h"
#include "runner/BasePlayerController.h"
#include "touch/input.h"
#include "tween/ease.h"
#include "tween/shortcuts.h"
#include "tween/tweening.h"
#include "tween/ui_shortcuts.h"

namespace HalvixGames {

namespace {
// Also the time the hint takes to shrink away.
constexpr float kHintGrowSeconds = 0.5f;

}  // namespace

// --- SwipeToPlayController ---

void SwipeToPlayController::Awake() {
    Engine::GameObject* parent = _parent.get();
    if (parent == nullptr || !_handTransform) {
        Engine::Debug::LogError(std::string(kTypeName) + ": \"" + name() + "\" has no hint object or hand; the swipe hint does not play.");
        return;
    }
    const Engine::Ref<SwipeToPlayController> self(this);
    Tweening::Scale(parent->transform(), 1.0f, kHintGrowSeconds)
        .SetEase(Tweening::Ease::OutBack)
        .SetTarget(this)
        .OnComplete([self] {
            if (SwipeToPlayController* me = self.get()) me->StartSwipeLoop();
        });
}

// Builds one endless cycle: press, left, right, middle, release, rest. The steps last 0.3, 0.5,
// 0.8, 0.5, 0.3 and 0.5 seconds, so a cycle takes 2.9 seconds.
void SwipeToPlayController::StartSwipeLoop() {
    Engine::Transform* hand = _handTransform.get();
    // KillSequence may have been called while the hint was still growing; the flag then keeps the
    // loop from starting.
    if (hand == nullptr || _isKilled) return;
    // Targets are where the markers are now; a missing marker keeps the hand where it is for that step.
    const auto at = [hand](const Engine::Ref<Engine::Transform>& marker) {
        const Engine::Transform* t = marker.get();
        return t != nullptr ? t->position() : hand->position();
    };
    swipeSequence = Tweening::NewSequence().SetTarget(this);
    swipeSequence.Append(Tweening::Scale(hand, 0.8f, 0.3f).SetEase(Tweening::Ease::InSine))
        .Append(Tweening::Move(hand, at(_handLeft), 0.5f).SetEase(Tweening::Ease::OutSine))
        .Append(Tweening::Move(hand, at(_handRight), 0.8f).SetEase(Tweening::Ease::Linear))
        .Append(Tweening::Move(hand, at(_handMiddle), 0.5f).SetEase(Tweening::Ease::OutSine))
        .Append(Tweening::Scale(hand, 1.0f, 0.3f).SetEase(Tweening::Ease::InSine))
        .AppendInterval(0.5f)
        .SetLoops(-1, Tweening::LoopType::Restart);
}

// Ends the hint once, however often it is called: stops the hand, shrinks the hint to nothing,
// then destroys this object.
void SwipeToPlayController::KillSequence() {
    if (_isKilled) return;
    _isKilled = true;
    swipeSequence.Kill();
    swipeSequence = {};
    Engine::GameObject* parent = _parent.get();
    // Nothing to shrink, so the object goes right away.
    if (parent == nullptr) {
        Engine::Destroy(gameObject());
        return;
    }
    Tweening::Kill(parent->transform());
    const Engine::Ref<SwipeToPlayController> self(this);
    Tweening::Scale(parent->transform(), 0.0f, kHintGrowSeconds)
        .SetEase(Tweening::Ease::InBack)
        .OnComplete([self] {
            if (SwipeToPlayController* me = self.get()) Engine::Destroy(me->gameObject());
        });
}

// The loop has no end of its own, so it is killed with the component. The handle may already be
// empty if KillSequence ran first or the loop never started.
void SwipeToPlayController::OnDestroy() {
    swipeSequence.Kill();
    swipeSequence = {};
}

void SwipeToPlayController::Describe(Engine::TypeBuilder<SwipeToPlayController>& t) {
    t.Name(std::string(kTypeName))
        .Field("_gameEventSO", &SwipeToPlayController::_gameEventSO)
        .Field("_parent", &SwipeToPlayController::_parent)
        .Field("_handLeft", &SwipeToPlayController::_handLeft)
        .Field("_handRight", &SwipeToPlayController::_handRight)
        .Field("_handMiddle", &SwipeToPlayController::_handMiddle)
        .Field("_handTransform", &SwipeToPlayController::_handTransform);
}

// --- CarrierBoosterButtonController ---

GameManager* CarrierBoosterButtonController::GameManager() const { return Halvix::GetService<::HalvixGames::GameManager>(); }
// Inside this class the name LevelService means this accessor, so the type has to be written with
// its full namespace; the same goes for GameManager.
LevelService* CarrierBoosterButtonController::LevelService() const { return Halvix::GetService<::HalvixGames::LevelService>(); }

// Offers the button from level 2 on. Without a level service the number counts as 0, and the
// button is removed just as in level 1.
void CarrierBoosterButtonController::Awake() {
    const ::HalvixGames::LevelService* levels = LevelService();
    const int levelNumber = levels != nullptr ? levels->CurrentLevelNumber() : 0;
    if (levelNumber == 0 || levelNumber == 1) {
        Engine::Destroy(gameObject());
        return;
    }
    Engine::Button* b = button.get();
    if (b == nullptr) {
        Engine::Debug::LogError(std::string(kTypeName) + ": \"" + name() + "\" has no button; the carrier booster cannot be claimed.");
        return;
    }
    const Engine::Ref<CarrierBoosterButtonController> self(this);
    // The returned handle is kept in a member so that the subscription stays tied to this
    // component.
    _clickHandle = b->onClick().Subscribe([self] {
        if (CarrierBoosterButtonController* me = self.get()) me->OnCarrierBoosterButtonClick();
    });
}

// Only asks for the video; the booster is given in AfterCarrierBoosterButtonClick once the answer
// arrives. A disabled button or a missing game manager ends the attempt here.
void CarrierBoosterButtonController::OnCarrierBoosterButtonClick() {
    const Engine::Button* b = button.get();
    if (b == nullptr || !b->enabled()) return;
    ::HalvixGames::GameManager* manager = GameManager();
    if (manager == nullptr) {
        Engine::Debug::LogError(std::string(kTypeName) + ": no game manager; the carrier booster advertisement is not shown.");
        return;
    }
    const Engine::Ref<CarrierBoosterButtonController> self(this);
    // Before a scope operator the compiler ignores function names, so GameManager here is the
    // class even though the accessor hides it elsewhere.
    manager->ShowRewarded(kPlacement, GameManager::PlacementParameters(kPlacement), [self](bool isWatched) {
        if (CarrierBoosterButtonController* me = self.get()) me->AfterCarrierBoosterButtonClick(isWatched);
    });
}

void CarrierBoosterButtonController::AfterCarrierBoosterButtonClick(bool isWatched) {
    // An unfinished video leaves the button as it was, so the player can try again.
    if (!isWatched) return;
    Engine::Button* b = button.get();
    // A second watched answer (two taps before the first answer came) must not give a second carrier.
    if (b != nullptr && !b->enabled()) return;
    if (::HalvixGames::GameManager* manager = GameManager())
        if (PlayerController* runner = manager->PlayerController()) runner->GetCarrierBooster().ActivateBoosterCarrier();
    // Disabling the button is what the check above looks for, so it marks the reward as given even
    // if the object lives a little longer. The object is hidden first and then destroyed.
    if (b != nullptr) b->SetEnabled(false);
    gameObject()->SetActive(false);
    Engine::Destroy(gameObject());
}

void CarrierBoosterButtonController::Describe(Engine::TypeBuilder<CarrierBoosterButtonController>& t) {
    t.Name(std::string(kTypeName)).Field("button", &CarrierBoosterButtonController::button);
}

// --- RewardedAvailabilityChecker ---

void RewardedAvailabilityChecker::OnEnable() {
    // Applies the current state straight away, since the signal reports only later changes.
    OnRewardedAvailabilityChanged(Framework::HalvixFramework::HasRewardedVideo());
    // Drops an earlier connection first, so that being enabled again does not leave two handlers.
    _availability.Disconnect();
    const Engine::Ref<RewardedAvailabilityChecker> self(this);
    _availability = Framework::HalvixFramework::OnRewardedAvailabilityChanged().Connect([self](bool hasRewarded) {
        if (RewardedAvailabilityChecker* me = self.get()) me->OnRewardedAvailabilityChanged(hasRewarded);
    });
}

// While disabled the objects keep their last state; OnEnable brings them up to date.
void RewardedAvailabilityChecker::OnDisable() { _availability.Disconnect(); }

// Drives the two lists in opposite directions: with a video available the first is shown and the
// second hidden, and the other way round without one. Entries whose object is gone are skipped.
void RewardedAvailabilityChecker::OnRewardedAvailabilityChanged(bool hasRewarded) {
    for (const Engine::Ref<Engine::GameObject>& entry : onRewardedObjects)
        if (Engine::GameObject* go = entry.get()) go->SetActive(hasRewarded);
    for (const Engine::Ref<Engine::GameObject>& entry : offRewardedObjects)
        if (Engine::GameObject* go = entry.get()) go->SetActive(!hasRewarded);
}

void RewardedAvailabilityChecker::Describe(Engine::TypeBuilder<RewardedAvailabilityChecker>& t) {
    t.Name(std::string(kTypeName))
        .Field("onRewardedObjects", &RewardedAvailabilityChecker::onRewardedObjects)
        .Field("offRewardedObjects", &RewardedAvailabilityChecker::offRewardedObjects);
}

// --- FingerController ---

namespace {
// Puts the shared prefix before the setting's suffix, so getter and setter must pass the same
// suffix to meet at one saved value.
std::string FingerKey(std::string_view suffix) { return std::string(FingerController::kSaveKeyPrefix) + std::string(suffix); }
}  // namespace

// Read from saved data on each call, with 1 as the value when nothing has been stored; no copy is
// kept in the component.
float FingerController::Scale() const { return SaveService::Get<float>(FingerKey(".Scale"), 1.0f); }
void FingerController::SetScale(float value) {
    SaveService::Set<float>(FingerKey(".Scale"), value);
    OnSettingsChanged();
}
float FingerController::Rotation() const { return SaveService::Get<float>(FingerKey(".Rotation"), 0.0f); }
void FingerController::SetRotation(float value) {
    SaveService::Set<float>(FingerKey(".Rotation"), value);
    OnSettingsChanged();
}
bool FingerController::IsActive() const { return SaveService::Get<bool>(FingerKey(".IsActive"), false); }
void FingerController::SetIsActive(bool value) {
    SaveService::Set<bool>(FingerKey(".IsActive"), value);
    OnSettingsChanged();
}
bool FingerController::IsAlwaysActive() const { return SaveService::Get<bool>(FingerKey(".IsAlwaysActive"), false); }
void FingerController::SetIsAlwaysActive(bool value) {
    SaveService::Set<bool>(FingerKey(".IsAlwaysActive"), value);
    OnSettingsChanged();
}
// Wrapped on reading as well as on writing, because the saved number may come from a time when the
// sprite list had a different length.
int FingerController::ImageIndex() const {
    return CollectionExtensions::WrapIndex(SaveService::Get<std::int32_t>(FingerKey(".ImageIndex"), 0), static_cast<int>(handSprites.size()));
}
void FingerController::SetImageIndex(int value) {
    SaveService::Set<std::int32_t>(FingerKey(".ImageIndex"), CollectionExtensions::WrapIndex(value, static_cast<int>(handSprites.size())));
    OnSettingsChanged();
}

// Applies the saved look first, so that ShowHand starts from the right sprite and scale.
void FingerController::Init() {
    OnSettingsChanged();
    if (IsActive() && IsAlwaysActive()) ShowHand();
}

void FingerController::Start() { Engine::Destroy(gameObject()); }

// Tweens of the overlay use this component as their id, so one call ends them all.
void FingerController::OnDisable() { Tweening::Kill(this); }

// Brings the whole overlay in line with the saved settings: active state, visibility, sprite,
// scale, rotation and pivot. It can be called repeatedly, since values are set outright and not
// added to.
void FingerController::OnSettingsChanged() {
    const bool active = IsActive();
    gameObject()->SetActive(active);
    Tweening::Kill(this);
    // A hand that is active but not always active stays transparent until a press shows it.
    const bool visible = active && IsAlwaysActive();
    Engine::Image* hand = handImage.get();
    Engine::Image* shadow = shadowImage.get();
    // Zero-length fades set the transparency; running animations were killed just before, so they
    // cannot pull it back.
    if (hand != nullptr) Tweening::Fade(hand, visible ? 1.0f : 0.0f, 0.0f).SetId(this);
    if (shadow != nullptr) Tweening::Fade(shadow, visible ? kShadowAlpha : 0.0f, 0.0f).SetId(this);
    if (hand == nullptr) return;

    const float scale = Scale();
    const Engine::Vector3 scales(scale, scale, scale);
    // The empty list is checked before indexing; the sprite's own look is then left untouched.
    const Engine::Sprite* sprite = handSprites.empty() ? nullptr : &handSprites[static_cast<size_t>(ImageIndex())];
    for (Engine::Image* image : {hand, shadow}) {
        if (image == nullptr) continue;
        if (sprite != nullptr) {
            image->SetSprite(*sprite);
            // Must come before the pivot is worked out below, which divides by the rect's size.
            image->SetNativeSize();
        }
        image->transform()->SetLocalScale(scales);
    }
    hand->transform()->SetLocalEulerAngles(Engine::Vector3(0, 0, Rotation()));
    // Copies the world rotation, so the shadow matches the hand even if their parents are turned
    // differently.
    if (shadow != nullptr) shadow->transform()->SetRotation(hand->transform()->rotation());

    Engine::RectTransform* handRect = hand->GetComponent<Engine::RectTransform>();
    const Engine::Vector2 size = handRect != nullptr ? handRect->size() : Engine::Vector2(0, 0);
    // A nonzero size also proves that handRect exists, since a missing rect gives (0, 0). It keeps
    // the division below from dividing by zero.
    if (sprite != nullptr && size.x != 0.0f && size.y != 0.0f) {
        // Turns the sprite's pivot into a fraction of the rect: a pivot of (32, 96) on a 128 by
        // 128 rect becomes (0.25, 0.75). Scaling and rotation then happen around that point of the
        // picture.
        const Engine::Vector2 pivot(sprite->pivot.x / size.x, sprite->pivot.y / size.y);
        handRect->SetPivot(pivot);
        if (Engine::RectTransform* shadowRect = shadow != nullptr ? shadow->GetComponent<Engine::RectTransform>() : nullptr)
            shadowRect->SetPivot(pivot);
    }
}

// Kills the previous animation before starting a new one, so at most one hand sequence is running
// at a time.
Tweening::Sequence FingerController::NewOverlaySequence() {
    Tweening::Kill(this);
    return Tweening::NewSequence().SetId(this);
}

// Builds the four hand animations from one pattern: an optional fade in of 0.15 seconds, a scaling
// of 0.2, and an optional fade out of 0.15. ShowHand therefore takes 0.35 seconds. Needs both
// images; with one missing nothing plays.
void FingerController::PlayHandSequence(bool resetScale, bool fadeInFirst, float scaleFactor, bool fadeOutAfter) {
    Engine::Image* hand = handImage.get();
    Engine::Image* shadow = shadowImage.get();
    if (hand == nullptr || shadow == nullptr) return;
    const float scale = Scale();
    // Puts the hand back to its full configured size, so a press always shrinks from there even if
    // it interrupts a release.
    if (resetScale) hand->transform()->SetLocalScale(Engine::Vector3(scale, scale, scale));
    Tweening::Sequence sequence = NewOverlaySequence();
    if (fadeInFirst) sequence.Append(Tweening::Fade(hand, 1.0f, 0.15f)).Join(Tweening::Fade(shadow, kShadowAlpha, 0.15f));
    // The factor multiplies the saved scale: with a saved scale of 1.5, a factor of 1 ends at 1.5
    // and not at 1. Join runs the shadow alongside the hand.
    sequence.Append(Tweening::Scale(hand->transform(), scaleFactor * scale, 0.2f))
        .Join(Tweening::Scale(shadow->transform(), scaleFactor * scale, 0.2f));
    if (fadeOutAfter) sequence.Append(Tweening::Fade(hand, 0.0f, 0.15f)).Join(Tweening::Fade(shadow, 0.0f, 0.15f));
}

// ShowHand and HideHand include the fades and serve the mode where the hand appears only on touch;
// DownAnim and UpAnim scale alone, for a hand that is already visible.
void FingerController::ShowHand() { PlayHandSequence(true, true, kPressedScale, false); }
void FingerController::HideHand() { PlayHandSequence(false, false, 1.0f, true); }
void FingerController::DownAnim() { PlayHandSequence(true, false, kPressedScale, false); }
void FingerController::UpAnim() { PlayHandSequence(false, false, 1.0f, false); }

// An always-active hand follows the pointer even when nothing is pressed. Otherwise it is shown on
// press, hidden on release and moved only while held. If press and release fall in the same frame,
// the release animation runs second and replaces the first.
void FingerController::Update() {
    if (IsAlwaysActive()) {
        if (Touch::Input::PrimaryPressedThisFrame()) DownAnim();
        if (Touch::Input::PrimaryReleasedThisFrame()) UpAnim();
    } else {
        if (Touch::Input::PrimaryPressedThisFrame()) ShowHand();
        if (Touch::Input::PrimaryReleasedThisFrame()) HideHand();
        // Without this the hand would go on following the pointer while it fades out after
        // release.
        if (!Touch::Input::PrimaryHeld()) return;
    }
    FollowPointer();
}

// Maps the pointer's place on the screen onto the rectangle between the two corner markers. A
// pointer at x 540 on a screen 1080 wide gives 0.5, which is halfway between the markers; with
// markers at -4 and 4 the hand lands at 0.
void FingerController::FollowPointer() {
    Engine::Image* hand = handImage.get();
    const Engine::Transform* bottomLeft = screenPosBottomLeft.get();
    const Engine::Transform* topRight = screenPosTopRight.get();
    if (hand == nullptr || bottomLeft == nullptr || topRight == nullptr) return;
    const Engine::Vector2 pointer = Touch::Input::PrimaryPosition();
    const int width = Engine::Screen::width();
    const int height = Engine::Screen::height();
    // Clamped so that the hand stays between the markers when the pointer leaves the screen; a
    // width of zero gives 0 instead of a division by zero.
    const float fx = width > 0 ? Engine::Mathf::Clamp01(pointer.x / static_cast<float>(width)) : 0.0f;
    const float fy = height > 0 ? Engine::Mathf::Clamp01(pointer.y / static_cast<float>(height)) : 0.0f;
    const Engine::Vector3 at(Engine::Mathf::Lerp(bottomLeft->position().x, topRight->position().x, fx),
                             Engine::Mathf::Lerp(bottomLeft->position().y, topRight->position().y, fy), 0.0f);
    hand->transform()->SetPosition(at);
    Engine::Image* shadow = shadowImage.get();
    if (shadow == nullptr) return;
    // Reset to the hand's place each frame, because the offset below is added to the current
    // position and would otherwise pile up.
    shadow->transform()->SetPosition(at);
    const Engine::RectTransform* handRect = hand->GetComponent<Engine::RectTransform>();
    const Engine::Vector2 size = handRect != nullptr ? handRect->size() : Engine::Vector2(0, 0);
    const float scale = Scale();
    // The offset grows with the hand's size and the saved scale, so the shadow keeps the same
    // relative distance for a small or a large hand.
    shadow->transform()->SetLocalPosition(shadow->transform()->localPosition() +
                                          Engine::Vector3(-kShadowOffset * size.x * scale, -kShadowOffset * size.y * scale, 0.0f));
}

// Scale, rotation, image index and the two switches are missing here because they live in saved
// data.
void FingerController::Describe(Engine::TypeBuilder<FingerController>& t) {
    t.Name(std::string(kTypeName))
        .Field("handSprites", &FingerController::handSprites)
        .Field("handImage", &FingerController::handImage)
        .Field("shadowImage", &FingerController::shadowImage)
        .Field("screenPosBottomLeft", &FingerController::screenPosBottomLeft)
        .Field("screenPosTopRight", &FingerController::screenPosTopRight);
}

// --- SROptionsFingerController ---

namespace {
// Asks whether an overlay exists before fetching it, and gives null when there is none.
FingerController* LiveOverlay() { return FingerController::HasInstance() ? FingerController::Instance() : nullptr; }
}  // namespace

// Without a live overlay the getters answer with the same defaults the overlay uses when nothing
// is saved: off, scale 1, image 0, rotation 0. A stored value is not looked up in that case.
bool SROptionsFingerController::IsHandActive() const {
    const FingerController* f = LiveOverlay();
    return f != nullptr && f->IsActive();
}
// Without a live overlay the setters do nothing, so the value is not saved either.
void SROptionsFingerController::SetIsHandActive(bool value) {
    if (FingerController* f = LiveOverlay()) f->SetIsActive(value);
}
bool SROptionsFingerController::IsHandAlwaysActive() const {
    const FingerController* f = LiveOverlay();
    return f != nullptr && f->IsAlwaysActive();
}
void SROptionsFingerController::SetIsHandAlwaysActive(bool value) {
    if (FingerController* f = LiveOverlay()) f->SetIsAlwaysActive(value);
}
float SROptionsFingerController::Scale() const {
    const FingerController* f = LiveOverlay();
    return f != nullptr ? f->Scale() : 1.0f;
}
void SROptionsFingerController::SetScale(float value) {
    if (FingerController* f = LiveOverlay()) f->SetScale(value);
}
int SROptionsFingerController::ImageIndex() const {
    const FingerController* f = LiveOverlay();
    return f != nullptr ? f->ImageIndex() : 0;
}
void SROptionsFingerController::SetImageIndex(int value) {
    if (FingerController* f = LiveOverlay()) f->SetImageIndex(value);
}
float SROptionsFingerController::HandRotation() const {
    const FingerController* f = LiveOverlay();
    return f != nullptr ? f->Rotation() : 0.0f;
}
void SROptionsFingerController::SetHandRotation(float value) {
    if (FingerController* f = LiveOverlay()) f->SetRotation(value);
}

}  // namespace HalvixGames
