#pragma once
// The camera service: owns the four phase cameras (Ready, Playing, Won, Failed), enables the one of the
// game state (Ready, Won and Failed switch; Playing, Paused and Skipped change nothing), puts the interface
// camera into the main camera's overlay stack and offers noise shakes. During play the runner's camera rig
// (CameraFollower) switches its own cameras through SetVirtualCamera.
//
// Cameras are switched by their component's enabled flag; SetVirtualCamera touches only the four phase
// cameras and the target. Main thread only; every member is callback-safe.

#include <optional>
#include <string_view>

#include "camera/brain.h"
#include "camera/camera.h"
#include "camera/noise.h"
#include "camera/virtual_camera.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/event.h"
#include "foundation/BaseService.h"
#include "foundation/GameService.h"
#include "tasks/routine.h"

namespace HalvixGames {

class CameraService : public BaseService<CameraService> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.CameraSystem.CameraService";
    /// Logged (and the shake settings refused) when no continuous shake runs.
    static constexpr std::string_view kNoShakingCamMessage = "There is no active shaking cam";

    /// Enables the Ready camera (setGameReadyCamAtStart), adds the interface camera to the overlay stack
    /// (setUICameraAsOverlay), then applies the game service's current state.
    void Initialize() override;
    /// Follows the game service's state changes (listenForGameStates).
    void OnEnable() override;
    /// Stops following them.
    void OnDisable() override;
    /// Ready, Won and Failed enable their phase camera; the other states change nothing.
    void OnGameStateChanged(GameState state);

    /// Nothing for a null target. Otherwise disables each phase camera that exists, enables the target and
    /// remembers it as ActiveVirtualCamera.
    void SetVirtualCamera(Cameras::VirtualCamera* target);
    /// Adds the camera (null: UICamera) to the main camera's overlay stack unless it is there, after
    /// clearing the stack when asked. Nothing without a main camera.
    void SetOverlayCamera(Cameras::Camera* camera, bool clearOverlayCameras);

    /// Mini-game level hooks: Ready camera; the step's camera (null: the Playing camera); Won; Failed.
    void LevelLoaded();
    void StepStarted(Cameras::VirtualCamera* virtualCamera);
    void LevelWon();
    void LevelFailed();

    /// A shake that fades linearly from full to nothing over duration on cam (null: the brain's active
    /// camera), with noise (null: noiseSettings). The routine is bound to this service.
    void Punch(float duration, Cameras::VirtualCamera* cam, Cameras::NoiseProfile* noise);
    /// A continuous shake at full gain (stops a running one first); cam and noise default as for Punch.
    void StartShake(Cameras::VirtualCamera* cam, Cameras::NoiseProfile* noise);
    /// Ends the continuous shake (its profile cleared; the gains stay). Without one: the log line.
    void StopShake();
    /// Replaces the given gains of the continuous shake; absent ones stay. Without one: an error line and
    /// nothing changes.
    void SetShakeSettings(std::optional<float> amplitudeGain, std::optional<float> frequencyGain);

    /// The camera of the object tagged "UICamera", found on first use and cached.
    Cameras::Camera* UICamera();
    void SetUICamera(Cameras::Camera* camera) { uiCamera = camera; }
    /// The camera of the LAST object tagged "MainCamera", found on first use and cached.
    Cameras::Camera* MainCamera();
    void SetMainCamera(Cameras::Camera* camera) { mainCamera = camera; }
    /// The brain on the main camera, found on first use and cached.
    Cameras::CameraBrain* MainCameraBrain();
    void SetMainCameraBrain(Cameras::CameraBrain* brain) { mainCameraBrain = brain; }

    Cameras::VirtualCamera* GameReadyVirtualCamera() const { return gameReadyVirtualCamera.get(); }
    Cameras::VirtualCamera* GameWonVirtualCamera() const { return gameWonVirtualCamera.get(); }
    Cameras::VirtualCamera* GamePlayingVirtualCamera() const { return gamePlayingVirtualCamera.get(); }
    Cameras::VirtualCamera* GameFailedVirtualCamera() const { return gameFailedVirtualCamera.get(); }
    /// The camera the service enabled last (null when none).
    Cameras::VirtualCamera* ActiveVirtualCamera() const { return activeVirtualCamera.get(); }
    /// The camera of the running continuous shake (null when none).
    Cameras::VirtualCamera* CurrentlyShakingCam() const { return currentlyShakingCam.get(); }

    static void Describe(Engine::TypeBuilder<CameraService>& t);

private:
    /// cam, else the brain's active camera; noise, else noiseSettings.
    Cameras::VirtualCamera* ShakeCamera(Cameras::VirtualCamera* cam);
    Cameras::NoiseProfile* ShakeProfile(Cameras::NoiseProfile* noise) const;
    Tasks::Routine PunchRoutine(Engine::Ref<Cameras::MultiChannelNoise> channel, float duration);

    Engine::Ref<Cameras::VirtualCamera> gameReadyVirtualCamera;
    Engine::Ref<Cameras::VirtualCamera> gameWonVirtualCamera;
    Engine::Ref<Cameras::VirtualCamera> gamePlayingVirtualCamera;
    Engine::Ref<Cameras::VirtualCamera> gameFailedVirtualCamera;
    Engine::Ref<Cameras::NoiseProfile> noiseSettings;
    bool setUICameraAsOverlay = true;
    bool listenForGameStates = true;
    bool setGameReadyCamAtStart = true;
    Engine::Ref<Cameras::Camera> uiCamera;
    Engine::Ref<Cameras::Camera> mainCamera;
    Engine::Ref<Cameras::VirtualCamera> activeVirtualCamera;
    Engine::Ref<Cameras::VirtualCamera> currentlyShakingCam;
    Engine::Ref<Cameras::MultiChannelNoise> currentShakeChannel;
    Engine::Ref<Cameras::CameraBrain> mainCameraBrain;
    Engine::Connection gameStateConnection;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::CameraService);
