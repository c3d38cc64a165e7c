#pragma once
// An alternative ready-camera set-up of the level cameras that the game never runs: its hooks do nothing,
// and SetReadyCamera (never called) would point the ready camera at the player. Kept for scenes authored
// with it. Main thread only.

#include <string_view>

#include "camera/virtual_camera.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/transform.h"

namespace HalvixGames {

class CameraController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.CameraSystem.CameraController";

    /// The wake and destroy handlers and the three set-up hooks do nothing.
    void Awake() override {}
    void OnDestroy() override {}
    void Initialize() {}
    void SubscribeEvents() {}
    void UnSubscribeEvents() {}
    /// The ready camera follows and looks at the player, with the player's follow and aim offsets. Nothing
    /// without a ready camera.
    void SetReadyCamera();

    Engine::Transform* PlayerTransform() const { return _playerTransform.get(); }
    void SetPlayerTransform(Engine::Transform* value) { _playerTransform = value; }
    Cameras::VirtualCamera* GameReadyVirtualCamera() const { return _gameReadyVirtualCamera.get(); }
    void SetGameReadyVirtualCamera(Cameras::VirtualCamera* value) { _gameReadyVirtualCamera = value; }
    void SetPlayerOffsets(Engine::Vector3 aim, Engine::Vector3 follow) {
        _playerAimOffset = aim;
        _playerFollowOffset = follow;
    }

    static void Describe(Engine::TypeBuilder<CameraController>& t);

private:
    Engine::Ref<Engine::Transform> _playerTransform;
    Engine::Ref<Engine::Transform> _hairParentTransform;
    Engine::Vector3 _playerAimOffset;
    Engine::Vector3 _playerFollowOffset;
    Engine::Vector3 _hairParentAimOffset;
    Engine::Vector3 _hairParentFollowOffset;
    Engine::Ref<Cameras::VirtualCamera> _gameWonVirtualCamera;
    Engine::Ref<Cameras::VirtualCamera> _gameReadyVirtualCamera;
    Engine::Ref<Cameras::VirtualCamera> _gameFailedVirtualCamera;
    Engine::Ref<Cameras::VirtualCamera> _gamePlayingVirtualCamera;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::CameraController);
