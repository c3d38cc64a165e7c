/*
 * Keeps a list of virtual cameras keyed by CamType and switches between them. A switch disables
 * the camera this component enabled last and hands the new one to CameraService, which does the
 * enabling, so that service must exist by then. The setters look a camera up by kind and change
 * its targets, offsets or transform without activating it. Separately, SetHorizontalPosition eases
 * a spline projector toward the motion offset of a spline follower and keeps both on the same
 * spline.
 */
#include "interface/CameraFollower.h"

#include <string>

#include "engine/log.h"
#include "engine/runtime.h"
#include "foundation/Halvix.h"
#include "interface/CameraService.h"
#include "tween/shortcuts.h"

namespace HalvixGames {

void DescribeEnum(Engine::EnumBuilder<CamType>& e) {
    e.Name(std::string(kCamTypeTypeName))
        .Value("Follow", CamType::Follow)
        .Value("Finish", CamType::Finish)
        .Value("Final", CamType::Final)
        .Value("MiniGame", CamType::MiniGame)
        .Value("FinalTwo", CamType::FinalTwo)
        .Value("SlapEndGame", CamType::SlapEndGame);
}

void CameraData::Describe(Engine::TypeBuilder<CameraData>& t) {
    t.Name(std::string(kTypeName)).Field("CamType", &CameraData::CamType).Field("VirtualCamera", &CameraData::VirtualCamera);
}

// The first entry of a kind wins, so a second entry with the same kind is not reached. Null means
// either that no entry has the kind or that its camera reference is empty; callers have to check
// for both in one test.
Cameras::VirtualCamera* CameraFollower::GetCamera(::HalvixGames::CamType kind) const {
    for (const CameraData& entry : _cameraList)
        if (entry.CamType == kind) return entry.VirtualCamera.get();
    return nullptr;
}

void CameraFollower::ChangeCamera(::HalvixGames::CamType kind) {
    // Disabling comes before the service enables the new camera. With the order reversed, asking
    // for Follow twice in a row would turn off the camera just enabled. CameraService disables
    // only its own four phase cameras, so a camera from this list has to be switched off here.
    if (Cameras::VirtualCamera* previous = _activeCamera.get()) previous->SetEnabled(false);
    _activeCamera = GetCamera(kind);
    if (CameraService* service = Halvix::GetService<CameraService>()) {
        service->SetVirtualCamera(_activeCamera.get());
    } else {
        Engine::Debug::LogError(std::string(kTypeName) + ": no CameraService in the scene; no camera enabled");
    }
}

void CameraFollower::ActivateStartCamera() { ChangeCamera(::HalvixGames::CamType::Follow); }

// Replaces the camera in the first entry of the kind and adds nothing when the kind is absent.
// _activeCamera is left alone, so a replacement for the kind in use takes effect at the next
// ChangeCamera, which still disables the old one.
void CameraFollower::SetNewCamera(::HalvixGames::CamType kind, Cameras::VirtualCamera* virtualCamera) {
    for (CameraData& entry : _cameraList) {
        if (entry.CamType == kind) {
            entry.VirtualCamera = virtualCamera;
            return;
        }
    }
}

void CameraFollower::SetCameraFollowAndLookAt(::HalvixGames::CamType kind, Engine::Transform* follow,
                                              Engine::Transform* lookAt) {
    Cameras::VirtualCamera* camera = GetCamera(kind);
    if (camera == nullptr) return;
    camera->SetFollow(follow);
    camera->SetLookAt(lookAt);
}

void CameraFollower::SetCameraOffset(::HalvixGames::CamType kind, const Engine::Vector3& followOffset,
                                     const Engine::Vector3& lookOffset) {
    Cameras::VirtualCamera* camera = GetCamera(kind);
    if (camera == nullptr) return;
    camera->SetFollowOffset(followOffset);
    camera->SetTrackedObjectOffset(lookOffset);
}

void CameraFollower::UpdateCameraTransform(bool isHumanActive) {
    Cameras::VirtualCamera* camera = GetCamera(::HalvixGames::CamType::Follow);
    if (camera == nullptr) return;
    Engine::Transform* t = camera->transform();
    // Move and rotation share one duration so that they finish together. Both work in local space,
    // relative to the parent of the Follow camera.
    Tweening::LocalMove(t, isHumanActive ? _followCameraOffsetWithHuman : _followCameraOffsetWithoutHuman,
                        kCameraTransformDuration);
    Tweening::LocalRotate(t,
                          isHumanActive ? _followCameraRotationOffsetWithHuman : _followCameraRotationOffsetWithoutHuman,
                          kCameraTransformDuration);
}

void CameraFollower::ChangeProjectorMode(Splines::ProjectionMode mode) {
    if (Splines::SplineProjector* projector = SplineProjector()) projector->SetMode(mode);
}

Splines::SplineProjector* CameraFollower::SplineProjector() {
    // Looked up on first use and again whenever the stored reference is empty, so callers must
    // still expect null if the object has no projector.
    if (!_splineProjector) _splineProjector = GetComponent<Splines::SplineProjector>();
    return _splineProjector.get();
}

void CameraFollower::SetHorizontalPosition(const Splines::SplineFollower* follower) {
    Splines::SplineProjector* projector = SplineProjector();
    if (follower == nullptr || projector == nullptr) return;
    const Engine::Vector2 offset = follower->motionOffset();
    // _followOffset scales each axis rather than being added: an offset of (2, 1) with a
    // _followOffset of (0.5, 0) gives a target of (1, 0).
    const Engine::Vector2 target(offset.x * _followOffset.x, offset.y * _followOffset.y);
    // The clamp keeps a long frame from overshooting the target. If time step times rate is 0.25,
    // an offset of 0 with a target of 2 moves to 0.5; at 1 or more it lands on 2.
    const float t = Engine::Mathf::Clamp01(Engine::Time::deltaTime() * kHorizontalFollowRate);
    const Engine::Vector2 present = projector->motionOffset();
    projector->SetMotionOffset(present + (target - present) * t);
    Splines::SplineComputer* path = follower->spline();
    // The spline is assigned only when it differs from the last one seen, so calling this each
    // frame does not set the same path again.
    if (path != _oldPath.get()) {
        projector->SetSpline(path);
        _oldPath = path;
    }
}

// Shakes the camera chosen by the last ChangeCamera, and does nothing if that call found none.
void CameraFollower::ShakeCamera(float duration, float strength, Tweening::Ease ease) {
    Cameras::VirtualCamera* camera = _activeCamera.get();
    if (camera == nullptr) return;
    Tweening::ShakePosition(camera->transform(), duration, strength, 10, 90.0f, false, true).SetEase(ease);
}

void CameraFollower::Describe(Engine::TypeBuilder<CameraFollower>& t) {
    t.Name(std::string(kTypeName))
        .Field("_cameraList", &CameraFollower::_cameraList)
        .Field("_followCameraOffsetWithHuman", &CameraFollower::_followCameraOffsetWithHuman)
        .Field("_followCameraRotationOffsetWithHuman", &CameraFollower::_followCameraRotationOffsetWithHuman)
        .Field("_followCameraOffsetWithoutHuman", &CameraFollower::_followCameraOffsetWithoutHuman)
        .Field("_followCameraRotationOffsetWithoutHuman", &CameraFollower::_followCameraRotationOffsetWithoutHuman)
        .Field("_followOffset", &CameraFollower::_followOffset);
}

}  // namespace HalvixGames
