/*
 * Runs the balancing stretch of a level and the gauge that shows the lean. While the state is
 * current, it stores the latest finger delta and passes it to the runner's VerticalRotate each
 * update; the runner works out the lean and sends it back to the gauge through RotateIndicator.
 * Entering shows the gauge and halves the follow speed, and leaving undoes both. The state takes
 * the gauge from the runner once, in Initialize, so the runner must have found it by then.
 */
#include "runner/Balance.h"

#include <cmath>
#include <string>

#include "engine/runtime.h"
#include "minigames/CarrierController.h"
#include "runner/BasePlayerController.h"
#include "runner/CharacterSettings.h"
#include "tween/shortcuts.h"

namespace HalvixGames {

// --- BalanceBarController ---

void BalanceBarController::Initialize() {
    transform()->SetLocalScale(Engine::Vector3(0.0f, 0.0f, 0.0f));
    gameObject()->SetActive(false);
}

void BalanceBarController::ActivateBalanceBar() {
    // Starts from zero so the bar grows in full even when a hide tween left it part way.
    transform()->SetLocalScale(Engine::Vector3(0.0f, 0.0f, 0.0f));
    gameObject()->SetActive(true);
    Tweening::Scale(transform(), Engine::Vector3(1.0f, 1.0f, 1.0f), kShowHideDuration).SetEase(Tweening::Ease::OutBack);
}

void BalanceBarController::DeactivateBalanceBar() {
    // The callback runs after this method has returned, so it holds a Ref and checks that the
    // object still exists.
    const Engine::Ref<Engine::GameObject> object(gameObject());
    Tweening::Scale(transform(), Engine::Vector3(0.0f, 0.0f, 0.0f), kShowHideDuration)
        .SetEase(Tweening::Ease::InBack)
        .OnComplete([object]() {
            if (Engine::GameObject* o = object.get()) o->SetActive(false);
        });
}

void BalanceBarController::RotateIndicator(float value) {
    // Half the turn: (0, 0, sin a, cos a) rotates by 2a about z. With a multiplier of 3, a is
    // -value * DegreeToRadian, the same half angle VerticalRotate uses for the carrier.
    const float a = value * -DegreeToRadian * _indicatorRotationMultiplier / 3.0f;
    _targetRotation = Engine::Quaternion(0.0f, 0.0f, std::sin(a), std::cos(a));
    if (Engine::GameObject* indicator = _indicatorParentImage.get()) {
        Engine::Transform* t = indicator->transform();
        // Covers a fixed fraction of the remaining gap per call, so the needle eases toward the
        // target over several calls.
        t->SetRotation(Engine::Quaternion::Lerp(t->rotation(), _targetRotation, kIndicatorLerp));
    }
}

void BalanceBarController::Describe(Engine::TypeBuilder<BalanceBarController>& t) {
    t.Name(std::string(kTypeName))
        .Field("_indicatorRotationMultiplier", &BalanceBarController::_indicatorRotationMultiplier)
        .Field("_indicatorParentImage", &BalanceBarController::_indicatorParentImage);
}

// --- BalanceAutoRunWithVerticalRotationState ---

void BalanceAutoRunWithVerticalRotationState::Initialize(::HalvixGames::BasePlayerController* basePlayerController) {
    BaseCharacterState::Initialize(basePlayerController);
    _balanceBarController = basePlayerController ? basePlayerController->BalanceBarController() : nullptr;
}

void BalanceAutoRunWithVerticalRotationState::OnEnter() {
    _screenDeltaX = 0.0f;
    if (::HalvixGames::BasePlayerController* runner = BasePlayerController()) {
        runner->SetCurrentHorizontalValue(0.0f);
        runner->ResetSplineOffset();
    }
    if (BalanceBarController* gauge = _balanceBarController.get()) gauge->ActivateBalanceBar();
    // OnExit doubles the speed it finds, so 8 becomes 4 here and 8 again there, provided nothing
    // else sets the speed in between.
    if (Splines::SplineFollower* follower = SplineFollower()) follower->SetFollowSpeed(follower->followSpeed() / 2.0f);
}

void BalanceAutoRunWithVerticalRotationState::OnExit() {
    _screenDeltaX = 0.0f;
    if (::HalvixGames::BasePlayerController* runner = BasePlayerController()) {
        runner->SetCurrentHorizontalValue(0.0f);
        runner->ResetSplineOffset();
    }
    if (BalanceBarController* gauge = _balanceBarController.get()) gauge->DeactivateBalanceBar();
    if (Splines::SplineFollower* follower = SplineFollower()) follower->SetFollowSpeed(follower->followSpeed() * 2.0f);
    // Also runs when the runner leaves for the fall state, because ChangeState calls OnExit before
    // the fall begins.
    if (::HalvixGames::CarrierController* carrier = PlayerHumanController())
        Tweening::LocalRotateQuaternion(carrier->transform(), Engine::Quaternion::identity, kStraightenDuration);
}

void BalanceAutoRunWithVerticalRotationState::OnFingerUpdate(const Touch::Finger& finger) {
    _screenDeltaX = FingerDeltaX(finger);
}

void BalanceAutoRunWithVerticalRotationState::StateUpdate() {
    // Called without finger movement too, since the lean grows by itself. The call may end in
    // ChangeState, so this state's OnExit can run before it returns.
    if (::HalvixGames::BasePlayerController* runner = BasePlayerController()) runner->VerticalRotate(_screenDeltaX);
}

void BalanceAutoRunWithVerticalRotationState::Describe(Engine::TypeBuilder<BalanceAutoRunWithVerticalRotationState>& t) {
    t.Name(std::string(kTypeName)).Base<BaseCharacterState>();
}

}  // namespace HalvixGames
