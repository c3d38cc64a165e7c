#pragma once
// A character state: what the runner does with fingers and frames (run and steer, stand, only move, walk
// the carrier, stop). Each state is a designer data asset; the runner keeps its own copy of every asset and
// selects a copy by the asset's name (BasePlayerController::ChangeState). One state is current at a time:
// the runner's per-frame update calls its StateUpdate and every finger update reaches its OnFingerUpdate.
//
// A copy lives as long as its runner, and its fields persist between entries.

#include <string_view>

#include "engine/asset.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "spline/spline_follower.h"
#include "touch/finger.h"

namespace HalvixGames {

class BasePlayerController;
class CameraFollower;
class CarrierController;
class CharacterSettings;
class PlayerHairController;

class BaseCharacterState : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.BaseCharacterState";

    /// Stores the runner, its path follower and its CharacterSettings; for a PlayerController also its camera
    /// rig. Called once, right after the runner made this copy.
    virtual void Initialize(::HalvixGames::BasePlayerController* basePlayerController);
    /// Entry hook; nothing in the base. May call the runner's ChangeState (the nested change completes first).
    virtual void OnEnter() {}
    /// Exit hook; nothing in the base.
    virtual void OnExit() {}
    /// Finger update of the touch library while current; ignored in the base.
    virtual void OnFingerUpdate(const Touch::Finger& finger) { (void)finger; }
    /// One frame while current (called by the runner's update).
    virtual void StateUpdate() = 0;

    /// Horizontal finger movement of the last finger update in scaled units; 0 without a finger.
    float ScreenDeltaX() const { return _screenDeltaX; }
    void SetScreenDeltaX(float value) { _screenDeltaX = value; }
    /// The runner's camera rig (null when the runner is not a PlayerController, has none, or it is gone).
    ::HalvixGames::CameraFollower* CameraFollower() const { return _cameraFollower.get(); }
    /// The runner's tuning asset (the same object the runner holds; null when unset).
    ::HalvixGames::CharacterSettings* CharacterSettings() const { return _characterSettings.get(); }
    /// The runner's path follower (null when it has none).
    Splines::SplineFollower* SplineFollower() const { return _splineFollower.get(); }
    /// The runner that owns this copy (null before Initialize or once the runner is gone).
    ::HalvixGames::BasePlayerController* BasePlayerController() const { return _basePlayerController.get(); }
    void SetBasePlayerController(::HalvixGames::BasePlayerController* value);
    /// The runner's current carrier (null when none).
    ::HalvixGames::CarrierController* PlayerHumanController() const;
    /// The runner's hair controller (null when none).
    ::HalvixGames::PlayerHairController* PlayerHairController() const;

    static void Describe(Engine::TypeBuilder<BaseCharacterState>& t);

protected:
    /// The horizontal finger value of an update: its scaled x movement, 0 in the update it is lifted.
    static float FingerDeltaX(const Touch::Finger& finger) { return finger.up ? 0.0f : finger.ScaledScreenDelta().x; }
    /// Sets the carrier's bool animation parameter Run, when the runner has a carrier.
    void SetCarrierRunFlag(bool isRunning) const;

    float _screenDeltaX = 0.0f;
    Engine::Ref<::HalvixGames::CameraFollower> _cameraFollower;
    Engine::Ref<Splines::SplineFollower> _splineFollower;
    Engine::Ref<::HalvixGames::CharacterSettings> _characterSettings;
    Engine::Ref<::HalvixGames::BasePlayerController> _basePlayerController;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::BaseCharacterState);
