#pragma once
// The level camera rig: keeps the level's virtual cameras by kind, switches among them for the run and the
// finish, moves the follow camera when the runner carries a character, and keeps a path projector under
// the runner's sideways offset so the rig follows the track.
//
// Cameras are switched by their component's enabled flag. The rig disables its own previous camera itself
// (the camera service only disables its four phase cameras) and enables the new one through the camera
// service. Main thread only; every member is callback-safe.

#include <cstdint>
#include <string_view>
#include <vector>

#include "camera/virtual_camera.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "spline/spline_computer.h"
#include "spline/spline_follower.h"
#include "spline/spline_projector.h"
#include "tween/ease.h"

namespace HalvixGames {

/// Kinds of the rig's cameras. Follow frames the run; Finish, Final, FinalTwo and SlapEndGame the level
/// endings; MiniGame is declared for scenes.
enum class CamType : std::int32_t { Follow = 0, Finish = 1, Final = 2, MiniGame = 3, FinalTwo = 4, SlapEndGame = 5 };
inline constexpr std::string_view kCamTypeTypeName = "HalvixGames.CameraSystem.CamType";
void DescribeEnum(Engine::EnumBuilder<CamType>& e);

/// One entry of the rig's camera list.
struct CameraData {
    static constexpr std::string_view kTypeName = "HalvixGames.CameraSystem.CameraData";

    ::HalvixGames::CamType CamType = ::HalvixGames::CamType::Follow;
    Engine::Ref<Cameras::VirtualCamera> VirtualCamera;

    static void Describe(Engine::TypeBuilder<CameraData>& t);
};

class CameraFollower : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.CameraSystem.CameraFollower";
    /// Seconds of the follow camera's move for a carried character.
    static constexpr float kCameraTransformDuration = 0.5f;
    /// Rate of the sideways follow per second of frame time.
    static constexpr float kHorizontalFollowRate = 10.0f;

    /// The virtual camera of the first entry of that kind, or null.
    Cameras::VirtualCamera* GetCamera(::HalvixGames::CamType kind) const;
    /// Disables the active camera, takes the kind's camera as active and enables it through the camera
    /// service. A kind not in the list leaves no rig camera enabled.
    void ChangeCamera(::HalvixGames::CamType kind);
    /// ChangeCamera(Follow): the run's camera.
    void ActivateStartCamera();
    /// The first entry of that kind gets the camera; nothing when the list has no entry of the kind.
    void SetNewCamera(::HalvixGames::CamType kind, Cameras::VirtualCamera* virtualCamera);
    /// The kind's camera follows `follow` and looks at `lookAt` (either may be null). Nothing without one.
    void SetCameraFollowAndLookAt(::HalvixGames::CamType kind, Engine::Transform* follow, Engine::Transform* lookAt);
    /// The kind's camera keeps followOffset from its follow target and aims at its look-at target shifted by
    /// lookOffset. Nothing without one.
    void SetCameraOffset(::HalvixGames::CamType kind, const Engine::Vector3& followOffset, const Engine::Vector3& lookOffset);
    /// Tweens the Follow camera's local position and rotation over 0.5 s (default ease) to the authored
    /// placement with a carried character (true) or without one (false). Nothing without a Follow camera.
    void UpdateCameraTransform(bool isHumanActive);
    /// Sets the projector's mode; nothing without a projector.
    void ChangeProjectorMode(Splines::ProjectionMode mode);
    /// The path projector on the rig's own object, found on first use and cached (null when none).
    Splines::SplineProjector* SplineProjector();
    /// One frame of the sideways follow: the projector's motion offset moves towards the follower's offset
    /// scaled per axis by FollowOffset, by clamp01(frame time x 10); when the follower's path differs from the
    /// path adopted last, the projector moves onto it. Allocates nothing. Nothing for a null follower.
    void SetHorizontalPosition(const Splines::SplineFollower* follower);
    /// Shakes the active camera's position (10 vibrations, randomness 90, no snapping, fading out).
    void ShakeCamera(float duration, float strength, Tweening::Ease ease);

    /// The camera the rig switched to last (null when none).
    Cameras::VirtualCamera* ActiveCamera() const { return _activeCamera.get(); }
    const std::vector<CameraData>& CameraList() const { return _cameraList; }
    std::vector<CameraData>& CameraList() { return _cameraList; }
    Engine::Vector2 FollowOffset() const { return _followOffset; }
    void SetFollowOffset(Engine::Vector2 value) { _followOffset = value; }
    /// The path the projector was last moved to (null when none).
    Splines::SplineComputer* OldPath() const { return _oldPath.get(); }
    Engine::Vector3 FollowCameraOffsetWithHuman() const { return _followCameraOffsetWithHuman; }
    Engine::Vector3 FollowCameraRotationOffsetWithHuman() const { return _followCameraRotationOffsetWithHuman; }
    Engine::Vector3 FollowCameraOffsetWithoutHuman() const { return _followCameraOffsetWithoutHuman; }
    Engine::Vector3 FollowCameraRotationOffsetWithoutHuman() const { return _followCameraRotationOffsetWithoutHuman; }

    static void Describe(Engine::TypeBuilder<CameraFollower>& t);

private:
    std::vector<CameraData> _cameraList;
    Engine::Ref<Cameras::VirtualCamera> _activeCamera;
    Engine::Vector3 _followCameraOffsetWithHuman;
    Engine::Vector3 _followCameraRotationOffsetWithHuman;
    Engine::Vector3 _followCameraOffsetWithoutHuman;
    Engine::Vector3 _followCameraRotationOffsetWithoutHuman;
    Engine::Vector2 _followOffset;
    Engine::Ref<Splines::SplineProjector> _splineProjector;
    Engine::Ref<Splines::SplineComputer> _oldPath;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::CamType);
HX_REGISTER(HalvixGames::CameraData);
HX_REGISTER(HalvixGames::CameraFollower);
