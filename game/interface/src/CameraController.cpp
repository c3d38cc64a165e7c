/*
 * Points the virtual camera for the ready phase at the player and describes the component's fields
 * to the engine. SetReadyCamera reads the scene references and offsets that Describe lists, so
 * they must be filled in before it is called.
 */
#include "interface/CameraController.h"

#include <string>

namespace HalvixGames {

void CameraController::SetReadyCamera() {
    Cameras::VirtualCamera* camera = _gameReadyVirtualCamera.get();
    if (camera == nullptr) return;
    Engine::Transform* player = _playerTransform.get();
    // One transform serves as both follow and look-at target; the two offsets below keep where the
    // camera stands apart from where it aims. An empty player reference is passed on as null.
    camera->SetFollow(player);
    camera->SetLookAt(player);
    camera->SetFollowOffset(_playerFollowOffset);
    camera->SetTrackedObjectOffset(_playerAimOffset);
}

void CameraController::Describe(Engine::TypeBuilder<CameraController>& t) {
    t.Name(std::string(kTypeName))
        .Field("_playerTransform", &CameraController::_playerTransform)
        .Field("_hairParentTransform", &CameraController::_hairParentTransform)
        .Field("_playerAimOffset", &CameraController::_playerAimOffset)
        .Field("_playerFollowOffset", &CameraController::_playerFollowOffset)
        .Field("_hairParentAimOffset", &CameraController::_hairParentAimOffset)
        .Field("_hairParentFollowOffset", &CameraController::_hairParentFollowOffset)
        .Field("_gameWonVirtualCamera", &CameraController::_gameWonVirtualCamera)
        .Field("_gameReadyVirtualCamera", &CameraController::_gameReadyVirtualCamera)
        .Field("_gameFailedVirtualCamera", &CameraController::_gameFailedVirtualCamera)
        .Field("_gamePlayingVirtualCamera", &CameraController::_gamePlayingVirtualCamera);
}

}  // namespace HalvixGames
