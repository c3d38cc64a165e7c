#pragma once
// The balance walk: the runner carries a character who tilts sideways by himself; finger drags push
// against the tilt, and a tilt past 38 degrees makes the carrier fall and fails the level.
//
// The balance value t lives on the runner (BasePlayerController::VerticalRotate) and is never reset, so a
// second balance section starts where the first ended. The carrier's target tilt is a rotation of -2t
// degrees about its local z. The gauge (BalanceBarController, on the scene object tagged "BalanceBar")
// shows the tilt while a section runs. Main thread only.

#include <string_view>

#include "engine/component.h"
#include "engine/gameobject.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "runner/BaseCharacterState.h"

namespace HalvixGames {

/// The on-screen balance gauge.
class BalanceBarController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.BalanceBarController";
    static constexpr std::string_view kTag = "BalanceBar";
    static constexpr float DegreeToRadian = 0.017453292f;
    static constexpr float kShowHideDuration = 0.5f;
    static constexpr float kIndicatorLerp = 0.2f;

    /// Scale 0 and the object hidden.
    void Initialize();
    /// Shown from scale 0, scaled to 1 in 0.5 s (OutBack).
    void ActivateBalanceBar();
    /// Scaled to 0 in 0.5 s (InBack), then hidden.
    void DeactivateBalanceBar();
    /// Turns the indicator towards -2 x value x multiplier / 3 degrees about z, by 0.2 per call.
    void RotateIndicator(float value);

    Engine::Quaternion TargetRotation() const { return _targetRotation; }
    Engine::GameObject* IndicatorParent() const { return _indicatorParentImage.get(); }

    static void Describe(Engine::TypeBuilder<BalanceBarController>& t);

private:
    Engine::Quaternion _targetRotation = Engine::Quaternion::identity;
    float _indicatorRotationMultiplier = 1.0f;
    Engine::Ref<Engine::GameObject> _indicatorParentImage;
};

/// The runner's state on a balance beam: half speed, fingers tilt the carrier.
class BalanceAutoRunWithVerticalRotationState : public BaseCharacterState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.BalanceAutoRunWithVerticalRotationState";
    static constexpr std::string_view kStateName = "BalanceAutoRunWithVerticalRotationState";
    static constexpr float kStraightenDuration = 0.5f;

    /// Base set-up, then the runner's gauge.
    void Initialize(::HalvixGames::BasePlayerController* basePlayerController) override;
    /// Finger value 0, sideways target 0, offset reset, gauge shown, follow speed halved at once.
    void OnEnter() override;
    /// Finger value 0, sideways target 0, offset reset, gauge hidden, follow speed doubled at once, carrier
    /// straightened in 0.5 s.
    void OnExit() override;
    /// The finger's scaled x movement (0 when lifted).
    void OnFingerUpdate(const Touch::Finger& finger) override;
    /// The tilt step, then the fall test (both on the runner).
    void StateUpdate() override;

    static void Describe(Engine::TypeBuilder<BalanceAutoRunWithVerticalRotationState>& t);

private:
    Engine::Ref<BalanceBarController> _balanceBarController;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::BalanceBarController);
HX_REGISTER(HalvixGames::BalanceAutoRunWithVerticalRotationState);
