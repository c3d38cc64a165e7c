/*
 * Implements the states a runner can be in, from running and steering to the stops for idling, a
 * slap, the finish and a balance fall. A state is bound to its runner by Initialize, which caches
 * the spline follower, the settings and, for a player, the camera rig. On entry a state sets the
 * spline speed or the carrier's run animation where it needs to. The two steering states store the
 * finger's horizontal delta in OnFingerUpdate and turn it into sideways movement and yaw in
 * StateUpdate. Lookups are checked for null, so a step whose target is absent is left out.
 */
#include "runner/CharacterStates.h"

#include <cmath>
#include <string>

#include "engine/application.h"
#include "engine/runtime.h"
#include "foundation/GameService.h"
#include "foundation/Halvix.h"
#include "interface/CameraFollower.h"
#include "minigames/CarrierController.h"
#include "runner/BasePlayerController.h"
#include "runner/CharacterSettings.h"
#include "runner/Extensions.h"
#include "runner/PlayerHairController.h"
#include "runner/ProgressBar.h"
#include "runner/hair/BaseHairController.h"

namespace HalvixGames {

// --- BaseCharacterState ---

void BaseCharacterState::Initialize(::HalvixGames::BasePlayerController* basePlayerController) {
    _basePlayerController = basePlayerController;
    // A null controller clears the follower and the settings, which the states test before use.
    _splineFollower = basePlayerController ? basePlayerController->SplineFollower() : nullptr;
    _characterSettings = basePlayerController ? basePlayerController->CharacterSettings() : nullptr;
    // The camera rig is taken from a PlayerController only. For other runners _cameraFollower is
    // not touched here, so code that uses it has to cope with null.
    if (dynamic_cast<PlayerController*>(basePlayerController) != nullptr)
        _cameraFollower = basePlayerController->CameraFollower();
}

// Replaces the controller alone. The follower, settings and camera rig remain those cached by
// Initialize, so binding a state to a different runner takes a call to Initialize.
void BaseCharacterState::SetBasePlayerController(::HalvixGames::BasePlayerController* value) {
    _basePlayerController = value;
}

::HalvixGames::PlayerHairController* BaseCharacterState::PlayerHairController() const {
    ::HalvixGames::BasePlayerController* runner = _basePlayerController.get();
    // Asked of the controller on each call instead of being cached, so the answer follows a
    // controller set later.
    return runner ? runner->PlayerHairController() : nullptr;
}

::HalvixGames::CarrierController* BaseCharacterState::PlayerHumanController() const {
    ::HalvixGames::BasePlayerController* runner = _basePlayerController.get();
    return runner ? runner->CarrierController() : nullptr;
}

void BaseCharacterState::SetCarrierRunFlag(bool isRunning) const {
    if (::HalvixGames::CarrierController* carrier = PlayerHumanController())
        carrier->ControlAnimation(CharacterAnimType::Run, isRunning);
}

void BaseCharacterState::Describe(Engine::TypeBuilder<BaseCharacterState>& t) { t.Name(std::string(kTypeName)); }

namespace {

// The three stops share one shape: a forced speed change to 0 with the linear ease.
void StopRunner(::HalvixGames::BasePlayerController* runner, float duration) {
    if (runner) runner->SetSplineSpeed(0.0f, true, duration, Tweening::Ease::Linear);
}

}  // namespace

// --- AutoRunWhileHorizontalMovementState ---

void AutoRunWhileHorizontalMovementState::OnEnter() {
    // A delta left from an earlier run would otherwise steer the runner before the finger has
    // moved.
    _screenDeltaX = 0.0f;
    if (const ::HalvixGames::PlayerHairController* hair = PlayerHairController()) {
        // Automatic growth starts only if the hair has a carrier and there is a current hair
        // operation.
        if (hair->CarrierController() != nullptr)
            if (BaseHairController* operation = hair->CurrentIHairOperation()) operation->ActivateAutoGrow();
    }
    if (Splines::SplineFollower* follower = SplineFollower()) {
        if (const ::HalvixGames::CharacterSettings* settings = CharacterSettings())
            follower->SetFollowSpeed(settings->VerticalSpeed());
    }
    SetCarrierRunFlag(true);
    // Weak: the rig may be gone by the time the call runs.
    const Engine::Ref<::HalvixGames::CameraFollower> rig = _cameraFollower;
    // The camera call waits for _characterViewTime, while speed and animation start at once. It is
    // queued on the scene's ExtensionHelper and is dropped with an error if there is none.
    Extensions::AddDelay(
        [](const Engine::Ref<::HalvixGames::CameraFollower>& r) {
            if (::HalvixGames::CameraFollower* follower = r.get()) follower->ActivateStartCamera();
        },
        _characterViewTime, rig);
    // Opens OnFingerUpdate, which ignores input before the first entry. OnExit leaves the flag
    // set, so it does not separate one run from the next.
    _isGameStarted = true;
}

void AutoRunWhileHorizontalMovementState::OnExit() { _screenDeltaX = 0.0f; }

void AutoRunWhileHorizontalMovementState::OnFingerUpdate(const Touch::Finger& finger) {
    if (!_isGameStarted) return;
    _screenDeltaX = FingerDeltaX(finger);
}

void AutoRunWhileHorizontalMovementState::StateUpdate() {
    // Movement and rotation use the same stored delta, so the turn matches the step. The delta
    // stays in force until the next finger update, or until OnEnter or OnExit zeroes it.
    HorizontalMovement();
    RotateMovingDirection();
}

void AutoRunWhileHorizontalMovementState::HorizontalMovement() {
    if (::HalvixGames::BasePlayerController* runner = BasePlayerController()) runner->HorizontalMovement(_screenDeltaX);
}

void AutoRunWhileHorizontalMovementState::RotateMovingDirection() {
    if (::HalvixGames::BasePlayerController* runner = BasePlayerController()) runner->RotatePlayer(_screenDeltaX);
}

void AutoRunWhileHorizontalMovementState::Describe(Engine::TypeBuilder<AutoRunWhileHorizontalMovementState>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseCharacterState>()
        .Field("_characterViewTime", &AutoRunWhileHorizontalMovementState::_characterViewTime);
}

// --- AutoRun ---

void AutoRun::OnEnter() { _screenDeltaX = 0.0f; }
void AutoRun::OnExit() { _screenDeltaX = 0.0f; }
void AutoRun::Describe(Engine::TypeBuilder<AutoRun>& t) { t.Name(std::string(kTypeName)).Base<BaseCharacterState>(); }

// --- OnlyMoveState ---

void OnlyMoveState::Describe(Engine::TypeBuilder<OnlyMoveState>& t) {
    t.Name(std::string(kTypeName)).Base<BaseCharacterState>();
}

// --- IdleState ---

void IdleState::OnEnter() {
    StopRunner(BasePlayerController(), 0.0f);
    SetCarrierRunFlag(false);
}

void IdleState::Describe(Engine::TypeBuilder<IdleState>& t) { t.Name(std::string(kTypeName)).Base<BaseCharacterState>(); }

// --- SlapState ---

void SlapState::OnEnter() {
    // Unlike the stops with duration 0, a slap brings the speed down over kStopDuration.
    StopRunner(BasePlayerController(), kStopDuration);
    SetCarrierRunFlag(false);
}

void SlapState::Describe(Engine::TypeBuilder<SlapState>& t) { t.Name(std::string(kTypeName)).Base<BaseCharacterState>(); }

// --- FinishState ---

void FinishState::OnEnter() {
    StopRunner(BasePlayerController(), 0.0f);
    SetCarrierRunFlag(false);
    Splines::SplineFollower* follower = SplineFollower();
    if (follower) {
        // Offsets are zeroed while the follower and projector are still enabled, and both are
        // switched off last. Keep this order, so that neither is disabled with its sideways offset
        // or rotation still set.
        follower->SetMotionOffset(Engine::Vector2(0.0f, 0.0f));
        follower->SetRotationOffset(Engine::Vector3(0.0f, 0.0f, 0.0f));
    }
    Splines::SplineProjector* projector = nullptr;
    // The projector belongs to the camera rig, so a runner without a rig resets its follower only.
    if (::HalvixGames::CameraFollower* rig = CameraFollower()) projector = rig->SplineProjector();
    if (projector) {
        projector->SetMotionOffset(Engine::Vector2(0.0f, 0.0f));
        projector->SetRotationOffset(Engine::Vector3(0.0f, 0.0f, 0.0f));
    }
    if (follower) follower->SetEnabled(false);
    if (projector) projector->SetEnabled(false);
}

void FinishState::Describe(Engine::TypeBuilder<FinishState>& t) {
    t.Name(std::string(kTypeName)).Base<BaseCharacterState>();
}

// --- LocalHorizontalMovementState ---

void LocalHorizontalMovementState::OnEnter() {
    _screenDeltaX = 0.0f;
    // StateUpdate moves this cached carrier and does nothing if none was found on entry.
    // currentHorizontalValue is not reset here, so steering resumes from the last value.
    carrierController = PlayerHumanController();
}

void LocalHorizontalMovementState::OnExit() { _screenDeltaX = 0.0f; }

void LocalHorizontalMovementState::OnFingerUpdate(const Touch::Finger& finger) { _screenDeltaX = FingerDeltaX(finger); }

void LocalHorizontalMovementState::StateUpdate() {
    ::HalvixGames::CarrierController* carrier = carrierController.get();
    const ::HalvixGames::CharacterSettings* settings = CharacterSettings();
    if (carrier == nullptr || settings == nullptr) return;
    Engine::Transform* t = carrier->transform();

    const int screenWidth = Engine::Screen::width();
    // The drag counts as a share of the screen width, which makes it independent of resolution.
    // With a width of 1000, a delta of 50 and a speed of 10, the step is 50 / 1000 * 10 = 0.5. A
    // width of 0 would divide by zero, so the value is then kept.
    if (screenWidth > 0) {
        const float next = currentHorizontalValue +
                           _screenDeltaX / static_cast<float>(screenWidth) * settings->HorizontalSpeed();
        // A NaN stored once would spoil all later sums, so a result that is not finite is
        // discarded before clamping to plus or minus kCarrierClamp.
        if (std::isfinite(next)) currentHorizontalValue = Engine::Mathf::Clamp(next, -kCarrierClamp, kCarrierClamp);
    }
    const Engine::Vector3 local = t->localPosition();
    currentBasePlayerControllerPosition = Engine::Vector3(currentHorizontalValue, local.y, local.z);
    // The carrier covers a share of the remaining distance: a lerp speed of 10 at 0.02 seconds
    // gives 0.2, or a fifth of the way. Clamp01 keeps a long frame from overshooting, since 10 *
    // 0.5 = 5 becomes 1.
    const float factor = Engine::Mathf::Clamp01(settings->HorizontalLerpSpeed() * Engine::Time::deltaTime());
    t->SetLocalPosition(Engine::Vector3::Lerp(local, currentBasePlayerControllerPosition, factor));

    const Engine::Vector2 yawClamp = settings->LimitedMotionRotationY();
    // x is the lower yaw limit and y the upper one. With no drag the target is 0, provided the
    // limits include it, so the carrier turns back to face forward.
    targetRotation = Engine::Mathf::Clamp(_screenDeltaX * BasePlayerController::kRotationPerDelta, yawClamp.x, yawClamp.y);
    // Only the yaw survives: pitch and roll of the carrier are dropped here.
    const Engine::Quaternion from = Engine::Quaternion::AngleAxis(t->localEulerAngles().y, Engine::Vector3::up);
    const Engine::Quaternion to = Engine::Quaternion::AngleAxis(targetRotation, Engine::Vector3::up);
    t->SetLocalRotation(Engine::Quaternion::Lerp(from, to, BasePlayerController::kRotationLerp));
}

void LocalHorizontalMovementState::Describe(Engine::TypeBuilder<LocalHorizontalMovementState>& t) {
    t.Name(std::string(kTypeName)).Base<BaseCharacterState>();
}

// --- BalanceFallState ---

void BalanceFallState::OnEnter() {
    StopRunner(BasePlayerController(), 0.0f);
    SetCarrierRunFlag(false);
    if (::HalvixGames::BasePlayerController* runner = BasePlayerController())
        if (ProgressBarController* label = runner->ProgressBarController()) label->gameObject()->SetActive(false);
    // Failing the game comes last, when the runner has been told to stop and the progress label is
    // already hidden.
    if (GameService* game = Halvix::GetService<GameService>()) game->FailGame();
}

void BalanceFallState::Describe(Engine::TypeBuilder<BalanceFallState>& t) {
    t.Name(std::string(kTypeName)).Base<BaseCharacterState>();
}

}  // namespace HalvixGames
