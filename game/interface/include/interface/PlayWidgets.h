#pragma once
// Small components of the play screen: the swipe hint that loops until the run starts, the rewarded
// carrier booster button, the switch that shows objects by rewarded-video availability, and the debug finger
// overlay (a drawn hand that follows the primary pointer) with its debug options.
//
// Tweens: the swipe hint's loop and shrink are bound to the hint; the overlay's sequences carry the
// overlay as their id, are killed before each new one and when it is disabled.
// Main thread only; every member is callback-safe.

#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "foundation/PersistentSingleton.h"
#include "tween/tween.h"

namespace HalvixGames {

class GameEventSO;
class GameManager;
class LevelService;

/// A hand that swipes left and right until the run starts (the game manager then calls KillSequence).
class SwipeToPlayController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UI.SwipeToPlayController";

    /// Grows the hint in (scale 1 over 0.5 s, OutBack), then starts the swipe loop. Without a hint
    /// object or a hand: one error line, no animation.
    void Awake() override;
    /// Kills the loop.
    void OnDestroy() override;
    /// Kills the loop and shrinks the hint away (scale 0 over 0.5 s, InBack), then destroys the hint's
    /// object. A second call while it shrinks does nothing.
    void KillSequence();

    /// The swipe loop (empty before it is built and once killed).
    Tweening::Sequence SwipeSequence() const { return swipeSequence; }

    static void Describe(Engine::TypeBuilder<SwipeToPlayController>& t);

private:
    void StartSwipeLoop();

    Engine::Ref<GameEventSO> _gameEventSO;
    Engine::Ref<Engine::GameObject> _parent;
    Engine::Ref<Engine::Transform> _handLeft;
    Engine::Ref<Engine::Transform> _handRight;
    Engine::Ref<Engine::Transform> _handMiddle;
    Engine::Ref<Engine::Transform> _handTransform;
    Tweening::Sequence swipeSequence;
    bool _isKilled = false;
};

/// A rewarded offer that gives the runner a carried character at once. Absent on the first two levels.
class CarrierBoosterButtonController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UI.CarrierBoosterButtonController";
    static constexpr std::string_view kPlacement = "claim_carrier_booster_rewarded";

    /// Saved level number 0 or 1: the button's object is destroyed. Otherwise the click handler is added.
    void Awake() override;
    /// While the button component is enabled: the rewarded video of "claim_carrier_booster_rewarded".
    void OnCarrierBoosterButtonClick();
    /// Watched: the runner (when the game manager has one) gets its booster carrier, and the button is
    /// disabled, deactivated and destroyed. Not watched, or granted already: nothing.
    void AfterCarrierBoosterButtonClick(bool isWatched);

    Engine::Button* Button() const { return button.get(); }
    void SetButton(Engine::Button* value) { button = value; }
    /// Looked up through the locator on every read.
    ::HalvixGames::GameManager* GameManager() const;
    ::HalvixGames::LevelService* LevelService() const;

    static void Describe(Engine::TypeBuilder<CarrierBoosterButtonController>& t);

private:
    Engine::Ref<Engine::Button> button;
    Engine::EventHandle _clickHandle;
};

/// Shows onRewardedObjects only while a rewarded video is ready and offRewardedObjects only while none is.
class RewardedAvailabilityChecker : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UI.RewardedAvailabilityChecker";

    /// Applies the facade's current availability once, then follows its availability event.
    void OnEnable() override;
    /// Stops following the event.
    void OnDisable() override;
    /// Activates the on-objects and deactivates the off-objects when hasRewarded, the reverse otherwise
    /// (destroyed entries skipped).
    void OnRewardedAvailabilityChanged(bool hasRewarded);

    std::vector<Engine::Ref<Engine::GameObject>> onRewardedObjects;
    std::vector<Engine::Ref<Engine::GameObject>> offRewardedObjects;

    static void Describe(Engine::TypeBuilder<RewardedAvailabilityChecker>& t);

private:
    Engine::Connection _availability;
};

/// The debug finger overlay: a drawn hand (and its shadow) that follows the primary pointer, with its
/// settings stored in the save store under "Halvix.FingerController" + suffix. Every setter stores and then
/// applies all settings. The overlay's object is inactive while IsActive is false, and the overlay destroys
/// its own object in the first frame that object is active (it is kept a debug-only aid that removes itself).
class FingerController : public SingletonMonobehavior<FingerController> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UI.FingerController";
    static constexpr std::string_view kSaveKeyPrefix = "Halvix.FingerController";
    static constexpr float kShadowAlpha = 0.25f;
    static constexpr float kPressedScale = 0.9f;
    static constexpr float kShadowOffset = 0.045f;

    float Scale() const;
    void SetScale(float value);
    float Rotation() const;
    void SetRotation(float value);
    bool IsActive() const;
    void SetIsActive(bool value);
    bool IsAlwaysActive() const;
    void SetIsAlwaysActive(bool value);
    /// The stored index, non-negative modulo the number of hand sprites (0 without sprites).
    int ImageIndex() const;
    /// Stores the value non-negative modulo the number of hand sprites (0 without sprites).
    void SetImageIndex(int value);

    /// Applies the settings, then shows the hand when IsActive and IsAlwaysActive.
    void Init() override;
    /// Destroys the overlay's own object.
    void Start() override;
    /// Follows the primary pointer (pressed / released animations by IsAlwaysActive).
    void Update() override;
    /// Kills the overlay's tweens.
    void OnDisable() override;

    /// Object active exactly when IsActive; alphas, sprite, scale, rotation and pivots from the settings.
    void OnSettingsChanged();
    void ShowHand();
    void HideHand();
    void DownAnim();
    void UpAnim();

    Engine::Image* HandImage() const { return handImage.get(); }
    Engine::Image* ShadowImage() const { return shadowImage.get(); }
    const std::vector<Engine::Sprite>& HandSprites() const { return handSprites; }

    static void Describe(Engine::TypeBuilder<FingerController>& t);

private:
    Tweening::Sequence NewOverlaySequence();
    /// The hand sequences: optionally the hand's scale reset to Scale, a fade in (0.15 s), then hand and
    /// shadow scaled to scaleFactor x Scale (0.2 s), optionally a fade out (0.15 s).
    void PlayHandSequence(bool resetScale, bool fadeInFirst, float scaleFactor, bool fadeOutAfter);
    void FollowPointer();

    std::vector<Engine::Sprite> handSprites;
    Engine::Ref<Engine::Image> handImage;
    Engine::Ref<Engine::Image> shadowImage;
    Engine::Ref<Engine::Transform> screenPosBottomLeft;
    Engine::Ref<Engine::Transform> screenPosTopRight;
};

/// Debug options of the finger overlay. Each property reads and writes the overlay's matching setting
/// while the overlay has an instance; without one the reads give false, false, 1, 0, 0 and the writes are
/// dropped. Nothing registers the container with the debug console.
class SROptionsFingerController {
public:
    static void Initialize() {}

    bool IsHandActive() const;
    void SetIsHandActive(bool value);
    bool IsHandAlwaysActive() const;
    void SetIsHandAlwaysActive(bool value);
    float Scale() const;
    void SetScale(float value);
    int ImageIndex() const;
    void SetImageIndex(int value);
    float HandRotation() const;
    void SetHandRotation(float value);
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::SwipeToPlayController);
HX_REGISTER(HalvixGames::CarrierBoosterButtonController);
HX_REGISTER(HalvixGames::RewardedAvailabilityChecker);
HX_REGISTER(HalvixGames::FingerController);
