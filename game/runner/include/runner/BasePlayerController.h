#pragma once
// The runner: the engine component on the root of the runner's hierarchy. It moves along the level's track
// through the path follower on its own object, turns finger drags into a sideways offset and a yaw through
// the current character state, owns its character states (its own copies of the designer's state assets,
// addressed by name) and the slot of the current track game state, and hands every trigger contact of its
// collider to the touched track item (PlayerCollisionController).
//
// Life: after the wake set-up it stands still (follow speed 0, no current state) until OnLevelStart enters
// the run state and ToggleTouchEvents(true) subscribes the finger updates. Mini-game sections switch its
// character state and its game-state slot. Once BalanceFallState is current no further state change is
// accepted.
//
// Frame order: the runner's Update runs the current character state's StateUpdate, the held game state's
// StateUpdate, then moves the camera rig sideways. Main thread only; every member may be called from inside
// callbacks (finger events, trigger contacts, tween callbacks) unless its line says otherwise.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/template.h"
#include "minigames/CarrierBooster.h"
#include "minigames/GameStateSlot.h"
#include "spline/spline_computer.h"
#include "spline/spline_follower.h"
#include "touch/finger.h"
#include "tween/ease.h"
#include "tween/tween.h"

namespace HalvixGames {

class BalanceBarController;
class BaseCharacterState;
class BaseGameState;
class CharacterNodeController;
class CameraFollower;
class CarrierController;
class CharacterSettings;
class PlayerHairController;
class PlayerParticleController;
class PlayerUpgradeManager;
class ProgressBarController;

class BasePlayerController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.BasePlayerController";
    /// Degrees to radians, for the balance maths.
    static constexpr float DegreeToRadian = 0.017453292f;
    /// Name of the state OnLevelStart enters.
    static constexpr std::string_view kRunStateName = "AutoRunWhileHorizontalMovementState";
    /// Yaw target per scaled unit of finger movement, degrees.
    static constexpr float kRotationPerDelta = 20.0f;
    /// Yaw smoothing factor, applied once per frame (not scaled by frame time).
    static constexpr float kRotationLerp = 0.15f;
    /// Balance walk: clamp of the balance value, drift floor, carrier smoothing, fall angle and push.
    static constexpr float kBalanceClamp = 30.0f;
    static constexpr float kBalanceDrift = 0.05f;
    static constexpr float kBalanceLerp = 0.1f;
    static constexpr float kBalanceFallAngle = 38.0f;
    static constexpr float kBalanceFallForce = 5.0f;

    BasePlayerController();
    ~BasePlayerController() override;

    // --- lifecycle ---

    /// The wake set-up (camera rig, state copies, follower, speeds from the framework settings, clamp).
    void Awake() override { Initialize(); }
    /// One frame: the current character state, the held game state, the camera rig's sideways follow.
    void Update() override;
    /// Ends the finger subscriptions, stops the speed tween and frees the state copies.
    void OnDestroy() override;

    // --- virtual operations ---

    /// Enters the run state ("AutoRunWhileHorizontalMovementState").
    virtual void OnLevelStart();
    /// true: subscribes OnFingerUpdate to the touch library's finger updates (a second call subscribes a
    /// second time); false: removes one subscription.
    virtual void ToggleTouchEvents(bool bind);
    /// Hands the finger to the current state; nothing without one.
    virtual void OnFingerUpdate(const Touch::Finger& finger);
    /// Places the follower additionalDistance world units further along its path in that direction, from
    /// its present percent, without path triggers or junctions.
    virtual void SetDistance(float additionalDistance, Splines::Direction direction);

    // --- states ---

    /// Switches the character state by exact name (ordinal, case-sensitive). Refused while BalanceFallState
    /// is current; a name matching no state, or the current state's name, is ignored without a message.
    /// Otherwise the current state's OnExit, then the target's OnEnter (which may change state again).
    void ChangeState(std::string_view targetStateName);
    /// The first of the runner's state copies whose name equals the text; null when none.
    BaseCharacterState* NameToCharacterStateBase(std::string_view name) const;
    /// Switches the track game state slot (see GameStateSlot): none leaves the held state; the held state
    /// changes nothing; another state is entered with this runner.
    void ChangeBaseGameState(BaseGameState* selectedState);

    // --- movement ---

    /// Sets the follower's follow speed at once (a running speed tween is not stopped).
    void SetSplineSpeed(float speed);
    /// Tweens the follow speed to speed. forceThisValue false takes the duration and ease of the character
    /// settings instead of the arguments. Kills the running speed tween; a duration of 0 lands on the next
    /// tween update. The tween is bound to the runner.
    void SetSplineSpeed(float speed, bool forceThisValue, float accelerationTime, Tweening::Ease accelerationEase);
    /// Tweens the motion offset to (0, 0) with a duration of 0 (lands on the next tween update); the
    /// sideways target is 0 at once.
    void ResetSplineOffset();
    /// Tweens the motion offset to (motionXValue, present y) over duration (default ease); the sideways
    /// target is motionXValue at once.
    void SetSplineMotionOffset(float motionXValue, float duration);
    /// One frame of sideways steering from a scaled finger movement (called by the run state).
    void HorizontalMovement(float screenDeltaX);
    /// One frame of yaw steering from a scaled finger movement (called by the run state).
    void RotatePlayer(float screenDeltaX);
    /// One frame of the balance walk (called by the balance state): the tilt step, then the fall test.
    /// Nothing while the hair carries no character. The balance value t takes the finger, is clamped to
    /// [-30, 30], then drifts by sign(t) x (t^2 x AutoRotateSpeed + 0.05); the carrier turns towards -2t
    /// degrees about its local z by 0.1 a frame. Past 38 degrees (strictly) the carrier falls: the runner
    /// enters BalanceFallState (which fails the game) and the carrier falls away with a sideways push of 5.
    void VerticalRotate(float screenDeltaX);

    // --- properties ---

    CarrierBooster& GetCarrierBooster() { return _carrierBooster; }
    /// The character carried now (null when none).
    ::HalvixGames::CarrierController* CarrierController() const { return _carrierController.get(); }
    void SetCarrierController(::HalvixGames::CarrierController* carrier);
    /// The level camera rig found at wake (null when the scene has none).
    ::HalvixGames::CameraFollower* CameraFollower() const { return _cameraFollower.get(); }
    void SetCameraFollower(::HalvixGames::CameraFollower* follower);
    /// The accumulated sideways target, path-space units.
    float CurrentHorizontalValue() const { return _currentHorizontalValue; }
    void SetCurrentHorizontalValue(float value) { _currentHorizontalValue = value; }
    /// Target of the follower's motion offset (x the clamped sideways value).
    Engine::Vector2 CurrentMotionOffset() const { return _currentMotionOffset; }
    /// The sideways clamp (x = min, y = max); copied from the character settings at wake.
    Engine::Vector2 LimitedMotionPositionX() const { return limitedMotionPositionX; }
    void SetLimitedMotionPositionX(Engine::Vector2 value) { limitedMotionPositionX = value; }
    /// Last yaw target of the run state, degrees.
    float TargetRotation() const { return _targetRotation; }
    /// The balance value, degrees.
    float TargetBalanceRotation() const { return _targetBalanceRotation; }
    void SetTargetBalanceRotation(float value) { _targetBalanceRotation = value; }
    /// Balance drift factor and finger sensitivity (designer data).
    float AutoRotateSpeed() const { return _autoRotateSpeed; }
    float RotateSensitivity() const { return _rotateSensitivity; }
    /// The runner's tuning asset (shared with the state copies; null when unset). Set before the wake.
    ::HalvixGames::CharacterSettings* CharacterSettings() const { return _characterSettings.get(); }
    void SetCharacterSettings(::HalvixGames::CharacterSettings* settings);
    /// The runner's hair, on its own object (found at wake; null when none).
    ::HalvixGames::PlayerHairController* PlayerHairController() const { return _playerHairController.get(); }
    /// The runner's hair effects, on its own object (found at wake; null when none).
    ::HalvixGames::PlayerParticleController* PlayerParticleController() const { return _playerParticleController.get(); }
    /// The hair-length label: the copy of the label template made at wake (under the camera rig), which the
    /// runner hands to its hair; without a template, the label the hair was given directly; null when none.
    /// The label follows the runner in its own late update.
    ::HalvixGames::ProgressBarController* ProgressBarController() const;
    /// The balance gauge on the scene object tagged "BalanceBar", found and hidden at wake (null when none).
    ::HalvixGames::BalanceBarController* BalanceBarController() const { return _balanceBarController.get(); }
    /// The runner's own copy of its junction handler, made at wake (null when none was authored).
    ::HalvixGames::CharacterNodeController* NodeController() const { return _nodeController.get(); }
    /// The junction handler asset (copied at wake: set before it).
    void SetNodeController(::HalvixGames::CharacterNodeController* asset);
    /// The designer's label template (null when unset: the runner makes no label).
    Engine::Template* ProgressBarTemplate() const { return _progressBarTemplate.get(); }
    void SetProgressBarTemplate(Engine::Template* value) { _progressBarTemplate = value; }
    /// The worn-cosmetics manager on the runner's object, looked up on first use (null when none).
    ::HalvixGames::PlayerUpgradeManager* PlayerUpgradeManager();
    /// The current character state (null before the first change).
    BaseCharacterState* CurrentState() const { return _currentState.get(); }
    /// Sets the current state directly, without exit or entry hooks.
    void SetCurrentState(BaseCharacterState* state);
    /// The held track game state (null outside mini-game sections).
    BaseGameState* CurrentGameState() const { return _gameStateSlot.Current(); }
    /// The slot's entry and exit notices (see GameStateSlot::Changed).
    Engine::Event<BaseGameState*, bool>& GameStateChanged() { return _gameStateSlot.Changed(); }
    /// The running follow-speed sequence.
    Tweening::Sequence FollowSpeedSequence() const { return _followSpeedSequence; }
    /// The runner's path follower (null when its object has none).
    Splines::SplineFollower* SplineFollower() const { return _splineFollower.get(); }
    /// The level's main path (optional designer data). Set before the wake.
    Splines::SplineComputer* MainWayComputer() const { return _mainWayComputer.get(); }
    void SetMainWayComputer(Splines::SplineComputer* path) { _mainWayComputer = path; }
    /// The designer's state assets (copied at wake: set before it), and the runner's own copies of them in
    /// the same order.
    const std::vector<Engine::Ref<BaseCharacterState>>& BaseCharacterStateList() const { return _baseCharacterStateList; }
    void SetBaseCharacterStateList(std::vector<Engine::Ref<BaseCharacterState>> assets) {
        _baseCharacterStateList = std::move(assets);
    }
    const std::vector<Engine::Ref<BaseCharacterState>>& InitializedBaseCharacterStateList() const {
        return _initializedBaseCharacterStateList;
    }

    /// Raised after every character state change with (previous, new); previous may be null. For
    /// observers (the command line's account, tests); handlers must not change the state.
    Engine::Event<BaseCharacterState*, BaseCharacterState*>& StateChanged() { return _stateChanged; }

    static void Describe(Engine::TypeBuilder<BasePlayerController>& t);

protected:
    /// The wake set-up; runs once from Awake.
    virtual void Initialize();

private:
    CarrierBooster _carrierBooster;
    float _targetRotation = 0.0f;
    float _targetBalanceRotation = 0.0f;
    float _currentHorizontalValue = 0.0f;
    Engine::Vector2 _currentMotionOffset;
    Engine::Ref<::HalvixGames::CameraFollower> _cameraFollower;
    Engine::Ref<::HalvixGames::CarrierController> _carrierController;
    float _autoRotateSpeed = 0.0f;
    float _rotateSensitivity = 0.0f;
    Engine::Ref<::HalvixGames::BalanceBarController> _balanceBarController;
    Engine::Ref<::HalvixGames::CharacterSettings> _characterSettings;
    Engine::Ref<::HalvixGames::CharacterNodeController> _nodeController;
    Engine::Ref<::HalvixGames::ProgressBarController> _progressBarController;
    Engine::Ref<Engine::Template> _progressBarTemplate;
    Engine::Ref<BaseCharacterState> _currentState;
    GameStateSlot _gameStateSlot;
    std::vector<Engine::Ref<BaseCharacterState>> _baseCharacterStateList;
    std::vector<Engine::Ref<BaseCharacterState>> _initializedBaseCharacterStateList;
    Engine::Ref<::HalvixGames::PlayerHairController> _playerHairController;
    Engine::Ref<::HalvixGames::PlayerParticleController> _playerParticleController;
    Engine::Ref<::HalvixGames::PlayerUpgradeManager> _playerUpgradeManager;
    Tweening::Sequence _followSpeedSequence;
    Engine::Ref<Splines::SplineFollower> _splineFollower;
    Engine::Ref<Splines::SplineComputer> _mainWayComputer;
    Engine::Vector2 limitedMotionPositionX{-3.5f, 3.5f};
    std::vector<Engine::Connection> _fingerConnections;
    Engine::Event<BaseCharacterState*, BaseCharacterState*> _stateChanged;
};

/// The runner placed in a level; game code finds the runner by this type.
class PlayerController : public BasePlayerController {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PlayerController";
    static void Describe(Engine::TypeBuilder<PlayerController>& t);
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::BasePlayerController);
HX_REGISTER(HalvixGames::PlayerController);
