#pragma once
// The runner's own character states. Each is authored as a data asset whose name is the state's name
// (kStateName); the runner selects its copy by that name. What each state does:
//   AutoRunWhileHorizontalMovementState  the run: full speed, finger steering sideways and in yaw
//   AutoRun                              keeps speed and offset, ignores fingers
//   OnlyMoveState                        keeps speed, ignores fingers, nothing per frame
//   IdleState                            stops (zero-length speed change), carrier's Run flag off
//   SlapState                            decelerates to 0 over 0.1 s, carrier's Run flag off
//   FinishState                          stops, zeroes the offsets and takes the runner and the camera rig
//                                        off their paths
//   LocalHorizontalMovementState         the runner stands; the finger walks the carrier sideways
//   BalanceFallState                     terminal: stops the runner, hides the label, fails the game
// Steps that name the carrier are skipped when the runner has none.

#include <string_view>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "runner/BaseCharacterState.h"

namespace HalvixGames {

/// The run state.
class AutoRunWhileHorizontalMovementState : public BaseCharacterState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.AutoRunWhileHorizontalMovementState";
    static constexpr std::string_view kStateName = "AutoRunWhileHorizontalMovementState";

    /// Finger value 0; the hair's auto-growth when the hair sits on a carrier; follow speed at once to
    /// verticalSpeed; carrier's Run flag on; the start camera after CharacterViewTime (a delayed call on the
    /// scene's helper); IsGameStarted true.
    void OnEnter() override;
    /// Finger value 0.
    void OnExit() override;
    /// Ignored until the first entry; then the finger's scaled x movement (0 when lifted).
    void OnFingerUpdate(const Touch::Finger& finger) override;
    /// The runner's HorizontalMovement, then its RotatePlayer, with the finger value.
    void StateUpdate() override;

    /// Forwards to the runner's HorizontalMovement.
    void HorizontalMovement();
    /// Forwards to the runner's RotatePlayer.
    void RotateMovingDirection();

    /// False in a new copy; set by the first entry and never cleared.
    bool IsGameStarted() const { return _isGameStarted; }
    /// Seconds from entry until the start camera is activated (designer data).
    float CharacterViewTime() const { return _characterViewTime; }

    static void Describe(Engine::TypeBuilder<AutoRunWhileHorizontalMovementState>& t);

private:
    bool _isGameStarted = false;
    float _characterViewTime = 0.0f;
};

/// Keeps running at the present speed and offset; fingers ignored.
class AutoRun : public BaseCharacterState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.AutoRun";
    static constexpr std::string_view kStateName = "AutoRun";

    /// Finger value 0.
    void OnEnter() override;
    /// Finger value 0.
    void OnExit() override;
    void StateUpdate() override {}

    static void Describe(Engine::TypeBuilder<AutoRun>& t);
};

/// Nothing on entry, exit or per frame; the finger value is left as it was.
class OnlyMoveState : public BaseCharacterState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.OnlyMoveState";
    static constexpr std::string_view kStateName = "OnlyMoveState";

    void StateUpdate() override {}

    static void Describe(Engine::TypeBuilder<OnlyMoveState>& t);
};

/// Stops the runner on the next tween update; carrier's Run flag off.
class IdleState : public BaseCharacterState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.IdleState";
    static constexpr std::string_view kStateName = "IdleState";

    /// Follow-speed change to 0 (forced, 0 s, linear); carrier's Run flag off.
    void OnEnter() override;
    void StateUpdate() override {}

    static void Describe(Engine::TypeBuilder<IdleState>& t);
};

/// Slows to a stop over 0.1 s; carrier's Run flag off.
class SlapState : public BaseCharacterState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.SlapState";
    static constexpr std::string_view kStateName = "SlapState";
    static constexpr float kStopDuration = 0.1f;

    /// Follow-speed change to 0 (forced, 0.1 s, linear); carrier's Run flag off.
    void OnEnter() override;
    void StateUpdate() override {}

    static void Describe(Engine::TypeBuilder<SlapState>& t);
};

/// The finish stop: the runner and the camera rig leave their paths.
class FinishState : public BaseCharacterState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.FinishState";
    static constexpr std::string_view kStateName = "FinishState";

    /// Follow-speed change to 0 (forced, 0 s, linear); carrier's Run flag off; the follower's and the rig
    /// projector's motion offset (0, 0) and rotation offset (0, 0, 0); both disabled.
    void OnEnter() override;
    void StateUpdate() override {}

    static void Describe(Engine::TypeBuilder<FinishState>& t);
};

/// The runner stands; finger drags walk the carrier sideways on the spot, clamped to +-3.5 (its own clamp,
/// not the runner's).
class LocalHorizontalMovementState : public BaseCharacterState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.LocalHorizontalMovementState";
    static constexpr std::string_view kStateName = "LocalHorizontalMovementState";
    static constexpr float kCarrierClamp = 3.5f;

    /// Finger value 0; takes the runner's carrier of this moment.
    void OnEnter() override;
    /// Finger value 0.
    void OnExit() override;
    /// The finger's scaled x movement, 0 when lifted.
    void OnFingerUpdate(const Touch::Finger& finger) override;
    /// Moves and turns the carrier taken at entry (nothing without one).
    void StateUpdate() override;

    /// The carrier's sideways target; survives exit and re-entry.
    float CurrentHorizontalValue() const { return currentHorizontalValue; }
    /// The carrier's local target position of the last frame.
    Engine::Vector3 CurrentBasePlayerControllerPosition() const { return currentBasePlayerControllerPosition; }
    /// The yaw target of the last frame, degrees.
    float TargetRotation() const { return targetRotation; }
    /// The carrier taken at entry (null when none or gone).
    ::HalvixGames::CarrierController* TakenCarrier() const { return carrierController.get(); }

    static void Describe(Engine::TypeBuilder<LocalHorizontalMovementState>& t);

private:
    Engine::Vector3 currentBasePlayerControllerPosition;
    float targetRotation = 0.0f;
    float currentHorizontalValue = 0.0f;
    Engine::Ref<::HalvixGames::CarrierController> carrierController;
};

/// The balance walk's fall: terminal for the level. Stops the runner, switches the carrier's Run flag off
/// and fails the game; while it is current the runner refuses every state change.
class BalanceFallState : public BaseCharacterState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.BalanceFallState";
    static constexpr std::string_view kStateName = "BalanceFallState";

    /// Follow-speed change to 0 (forced, 0 s, linear); carrier's Run flag off; the hair-length label hidden;
    /// the game service's FailGame.
    void OnEnter() override;
    void StateUpdate() override {}

    static void Describe(Engine::TypeBuilder<BalanceFallState>& t);
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::AutoRunWhileHorizontalMovementState);
HX_REGISTER(HalvixGames::AutoRun);
HX_REGISTER(HalvixGames::OnlyMoveState);
HX_REGISTER(HalvixGames::IdleState);
HX_REGISTER(HalvixGames::SlapState);
HX_REGISTER(HalvixGames::FinishState);
HX_REGISTER(HalvixGames::LocalHorizontalMovementState);
HX_REGISTER(HalvixGames::BalanceFallState);
