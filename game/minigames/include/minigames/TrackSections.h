#pragma once
// Pieces of the track sections beside their game states: the shower booth and the hole with its lids, and
// the runner's own character states of the shower and the carrier sections:
//   ShowerState       half speed on entry, double on exit, no steering
//   CarrierState      a third of the speed while the hair flies onto the new carrier; on exit the speed is
//                     tripled, the carrier runs, the hair grows by itself and the slot empties
//   CarrierDropState  the carrier falls through the hole, the hair flies back, the runner returns to its
//                     lateral offset and runs on; on exit auto-growth stops and the slot empties
// The drop's delayed end is a routine owned by the runner (it dies with it).

#include <string_view>

#include "effects/renderer.h"
#include "engine/component.h"
#include "engine/gameobject.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "runner/BaseCharacterState.h"
#include "tasks/routine.h"

namespace HalvixGames {

/// The shower booth: two curtains whose blend shape 0 is their opening.
class ShowerController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ShowerController";

    /// Nothing.
    void Initialize() {}
    /// Tweens blend shape 0 of the entry (isEnter) or exit curtain from its weight to endValue in duration
    /// seconds (OutQuint). Nothing without that curtain.
    void ControlCurtain(bool isEnter, float endValue, float duration);

    Effects::SkinnedMeshRenderer* EnterCurtain() const { return _enterCurtain.get(); }
    Effects::SkinnedMeshRenderer* ExitCurtain() const { return _exitCurtain.get(); }
    void SetCurtains(Effects::SkinnedMeshRenderer* enter, Effects::SkinnedMeshRenderer* exit) {
        _enterCurtain = enter;
        _exitCurtain = exit;
    }

    static void Describe(Engine::TypeBuilder<ShowerController>& t);

private:
    Engine::Ref<Effects::SkinnedMeshRenderer> _enterCurtain;
    Engine::Ref<Effects::SkinnedMeshRenderer> _exitCurtain;
};

/// The hole of a carrier drop: two lids that slide apart.
class HoleController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.HoleController";
    static constexpr float kOpenDuration = 1.0f;

    /// Nothing.
    void Initialize() {}
    /// LeftLid to -EndPositionValue and RightLid to +EndPositionValue (local), 1 s each, OutBack; a medium
    /// haptic. Missing lids are skipped.
    void OpenLids();

    Engine::Vector3 EndPositionValue() const { return _endPositionValue; }
    void SetLids(Engine::GameObject* left, Engine::GameObject* right, const Engine::Vector3& end) {
        _leftLid = left;
        _rightLid = right;
        _endPositionValue = end;
    }

    static void Describe(Engine::TypeBuilder<HoleController>& t);

private:
    Engine::Vector3 _endPositionValue;
    Engine::Ref<Engine::GameObject> _leftLid;
    Engine::Ref<Engine::GameObject> _rightLid;
};

/// The runner in the shower booth.
class ShowerState : public BaseCharacterState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ShowerState";
    static constexpr std::string_view kStateName = "ShowerState";
    /// Follow speed halved at once.
    void OnEnter() override;
    /// Follow speed doubled at once.
    void OnExit() override;
    void StateUpdate() override {}
    static void Describe(Engine::TypeBuilder<ShowerState>& t);
};

/// The runner while its hair flies onto a new carrier.
class CarrierState : public BaseCharacterState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.CarrierState";
    static constexpr std::string_view kStateName = "CarrierState";
    static constexpr float kHairMoveDuration = 0.5f;
    static constexpr float kSpeedDivider = 3.0f;
    /// Follow speed divided by 3; the hair moves onto the carried character in 0.5 s; the with-carrier
    /// camera framing.
    void OnEnter() override;
    /// The carrier's Run flag on; speed tripled; auto-growth on; the slot emptied.
    void OnExit() override;
    void StateUpdate() override {}
    static void Describe(Engine::TypeBuilder<CarrierState>& t);
};

/// The runner while its carrier falls into a hole.
class CarrierDropState : public BaseCharacterState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.CarrierDropState";
    static constexpr std::string_view kStateName = "CarrierDropState";
    static constexpr float kFirstWait = 0.1f;
    static constexpr float kOffsetReturnDuration = 0.5f;
    static constexpr float kLastWait = 0.2f;
    /// The drop: offset noted, label to its default material, the carrier's hair colliders removed, the
    /// carrier falls, the hair flies back; then the delayed end (a frame, 100 ms, the offset tween, 200 ms,
    /// the run state).
    void OnEnter() override;
    /// Auto-growth off; the slot emptied.
    void OnExit() override;
    void StateUpdate() override {}
    /// The runner's lateral offset at the moment of the drop.
    float OldMotionOffsetX() const { return _oldMotionOffsetX; }
    static void Describe(Engine::TypeBuilder<CarrierDropState>& t);

private:
    static Tasks::Routine DelayedEnd(Engine::Ref<::HalvixGames::BasePlayerController> runner, float offset);
    float _oldMotionOffsetX = 0.0f;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::ShowerController);
HX_REGISTER(HalvixGames::HoleController);
HX_REGISTER(HalvixGames::ShowerState);
HX_REGISTER(HalvixGames::CarrierState);
HX_REGISTER(HalvixGames::CarrierDropState);
