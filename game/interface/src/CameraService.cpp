/*
 * Decides which virtual camera is live, which cameras are stacked on the main one, and which
 * camera shakes. Game state changes and the level methods all end in SetVirtualCamera, which turns
 * the phase cameras off before enabling its target. Shakes work through a noise channel on a
 * virtual camera: Punch fades out by itself in a routine, while StartShake lasts until StopShake.
 * The scene cameras are looked up by tag when first needed and then cached.
 */
#include "interface/CameraService.h"

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/runtime.h"
#include "foundation/Halvix.h"

namespace HalvixGames {

void CameraService::Initialize() {
    // The ready camera goes first so that the current game state can override it: starting in Won
    // ends on the won camera, while starting in Playing leaves the ready camera on.
    if (setGameReadyCamAtStart) SetVirtualCamera(gameReadyVirtualCamera.get());
    if (setUICameraAsOverlay) SetOverlayCamera(UICamera(), false);
    if (const GameService* game = Halvix::GetService<GameService>()) {
        OnGameStateChanged(game->CurrentGameState());
    } else {
        Engine::Debug::LogError(std::string(kTypeName) +
                                ": no GameService in the scene; the cameras do not follow the game state");
    }
}

void CameraService::OnEnable() {
    // The connected test keeps a repeated enable from attaching the handler twice, which would run
    // each state change two times.
    if (!listenForGameStates || gameStateConnection.connected()) return;
    GameService* game = Halvix::GetService<GameService>();
    if (game == nullptr) return;
    // The handler holds a reference instead of a raw this and checks it on each call, because the
    // component may be gone when the signal fires.
    const Engine::Ref<CameraService> self(this);
    gameStateConnection = game->OnGameStateChanged.Connect([self](GameState state) {
        if (CameraService* service = self.get()) service->OnGameStateChanged(state);
    });
}

// Dropping the connection also lets OnEnable pass its connected test and subscribe again later.
void CameraService::OnDisable() {
    // The game service may already be gone (scene teardown); the connection is safe either way.
    gameStateConnection.Disconnect();
}

void CameraService::OnGameStateChanged(GameState state) {
    switch (state) {
        case GameState::Ready: SetVirtualCamera(gameReadyVirtualCamera.get()); break;
        case GameState::Won: SetVirtualCamera(gameWonVirtualCamera.get()); break;
        case GameState::Failed: SetVirtualCamera(gameFailedVirtualCamera.get()); break;
        // These states keep whatever camera is live, so pausing and resuming does not cut the
        // view. The playing camera comes in through StepStarted instead.
        case GameState::Playing:
        case GameState::Paused:
        case GameState::Skipped: break;
    }
}

// A null target changes nothing, so an unassigned phase camera leaves the present view in place.
// Only the four phase cameras are disabled here; a caller that passes some other camera has to
// switch it off itself, as CameraFollower::ChangeCamera does.
void CameraService::SetVirtualCamera(Cameras::VirtualCamera* target) {
    if (target == nullptr) return;
    for (const Engine::Ref<Cameras::VirtualCamera>* phase :
         {&gameReadyVirtualCamera, &gameWonVirtualCamera, &gamePlayingVirtualCamera, &gameFailedVirtualCamera}) {
        if (Cameras::VirtualCamera* camera = phase->get()) camera->SetEnabled(false);
    }
    // Must follow the loop, since the target is often one of the four cameras just disabled.
    target->SetEnabled(true);
    activeVirtualCamera = target;
}

void CameraService::SetOverlayCamera(Cameras::Camera* camera, bool clearOverlayCameras) {
    if (camera == nullptr) camera = UICamera();
    Cameras::Camera* main = MainCamera();
    if (main == nullptr) return;
    Cameras::CameraStack& stack = main->cameraStack();
    // Clearing precedes the Contains test, so a camera that was already stacked is put back after
    // a clear. Without a clear, the test prevents a second copy in the stack.
    if (clearOverlayCameras) stack.Clear();
    if (camera != nullptr && !stack.Contains(camera)) stack.Add(camera);
}

void CameraService::LevelLoaded() { SetVirtualCamera(gameReadyVirtualCamera.get()); }

void CameraService::StepStarted(Cameras::VirtualCamera* virtualCamera) {
    SetVirtualCamera(virtualCamera ? virtualCamera : gamePlayingVirtualCamera.get());
}

void CameraService::LevelWon() { SetVirtualCamera(gameWonVirtualCamera.get()); }

void CameraService::LevelFailed() { SetVirtualCamera(gameFailedVirtualCamera.get()); }

// Only picks the camera to shake: the one given, or else the one the main camera's brain reports
// as active. Punch and StartShake both give up when this returns null.
Cameras::VirtualCamera* CameraService::ShakeCamera(Cameras::VirtualCamera* cam) {
    if (cam != nullptr) return cam;
    Cameras::CameraBrain* brain = MainCameraBrain();
    return brain ? brain->ActiveVirtualCamera() : nullptr;
}

Cameras::NoiseProfile* CameraService::ShakeProfile(Cameras::NoiseProfile* noise) const {
    return noise ? noise : noiseSettings.get();
}

void CameraService::Punch(float duration, Cameras::VirtualCamera* cam, Cameras::NoiseProfile* noise) {
    Cameras::VirtualCamera* camera = ShakeCamera(cam);
    if (camera == nullptr) return;
    Cameras::MultiChannelNoise* channel = camera->GetOrAddNoise();
    channel->SetNoiseProfile(ShakeProfile(noise));
    Tasks::StartRoutine(this, PunchRoutine(Engine::Ref<Cameras::MultiChannelNoise>(channel), duration));
}

Tasks::Routine CameraService::PunchRoutine(Engine::Ref<Cameras::MultiChannelNoise> channel, float duration) {
    float timer = 0.0f;
    while (timer < duration) {
        Cameras::MultiChannelNoise* c = channel.get();
        if (c == nullptr) co_return;
        // Time is added before the gain is worked out, so the first gain is already below 1: with
        // a duration of 0.5 and a 0.1 second frame it is 1 - 0.1 / 0.5 = 0.8. The loop condition
        // rules out a division by zero, as a duration of zero goes straight to the cleanup.
        timer += Engine::Time::deltaTime();
        const float gain = 1.0f - timer / duration;
        c->SetAmplitudeGain(gain);
        c->SetFrequencyGain(gain);
        co_yield nullptr;
    }
    // Removing the profile ends the shake; the gains return to 1 so that the next user of this
    // channel does not inherit the faded values.
    if (Cameras::MultiChannelNoise* c = channel.get()) {
        c->SetNoiseProfile(nullptr);
        c->SetAmplitudeGain(1.0f);
        c->SetFrequencyGain(1.0f);
    }
}

void CameraService::StartShake(Cameras::VirtualCamera* cam, Cameras::NoiseProfile* noise) {
    // Only one sustained shake is tracked, so the earlier one is stopped before its channel
    // reference is overwritten; otherwise nothing could stop it later.
    if (currentlyShakingCam) StopShake();
    Cameras::VirtualCamera* camera = ShakeCamera(cam);
    if (camera == nullptr) return;
    Cameras::MultiChannelNoise* channel = camera->GetOrAddNoise();
    currentShakeChannel = channel;
    channel->SetNoiseProfile(ShakeProfile(noise));
    channel->SetAmplitudeGain(1.0f);
    channel->SetFrequencyGain(1.0f);
    currentlyShakingCam = camera;
}

void CameraService::StopShake() {
    if (!currentlyShakingCam) {
        Engine::Debug::Log(kNoShakingCamMessage);
        return;
    }
    // The channel may have gone before the camera, hence its own check. Gains are left as they are
    // because StartShake sets them to 1 again.
    if (Cameras::MultiChannelNoise* channel = currentShakeChannel.get()) channel->SetNoiseProfile(nullptr);
    currentlyShakingCam.reset();
}

// Adjusts a shake begun with StartShake; Punch does not record its camera, so it cannot be tuned
// here. An empty optional leaves that gain unchanged: passing 0.5 and nothing halves a gain of 1
// and keeps the frequency.
void CameraService::SetShakeSettings(std::optional<float> amplitudeGain, std::optional<float> frequencyGain) {
    Cameras::MultiChannelNoise* channel = currentShakeChannel.get();
    if (!currentlyShakingCam || channel == nullptr) {
        Engine::Debug::LogError(kNoShakingCamMessage);
        return;
    }
    if (amplitudeGain) channel->SetAmplitudeGain(*amplitudeGain);
    if (frequencyGain) channel->SetFrequencyGain(*frequencyGain);
}

Cameras::Camera* CameraService::UICamera() {
    if (!uiCamera) uiCamera = Cameras::Camera::FindWithTag(Cameras::kUICameraTag);
    return uiCamera.get();
}

Cameras::Camera* CameraService::MainCamera() {
    if (!mainCamera) {
        const std::vector<Cameras::Camera*> tagged = Cameras::Camera::AllWithTag(Cameras::kMainCameraTag);
        // When several cameras carry the tag, the last one in the returned list is taken and kept
        // until the reference becomes empty.
        if (!tagged.empty()) mainCamera = tagged.back();
    }
    return mainCamera.get();
}

Cameras::CameraBrain* CameraService::MainCameraBrain() {
    if (!mainCameraBrain) {
        if (Cameras::Camera* main = MainCamera()) mainCameraBrain = main->GetComponent<Cameras::CameraBrain>();
    }
    return mainCameraBrain.get();
}

void CameraService::Describe(Engine::TypeBuilder<CameraService>& t) {
    t.Name(std::string(kTypeName))
        .Field("gameReadyVirtualCamera", &CameraService::gameReadyVirtualCamera)
        .Field("gameWonVirtualCamera", &CameraService::gameWonVirtualCamera)
        .Field("gamePlayingVirtualCamera", &CameraService::gamePlayingVirtualCamera)
        .Field("gameFailedVirtualCamera", &CameraService::gameFailedVirtualCamera)
        .Field("noiseSettings", &CameraService::noiseSettings)
        .Field("setUICameraAsOverlay", &CameraService::setUICameraAsOverlay)
        .Field("listenForGameStates", &CameraService::listenForGameStates)
        .Field("setGameReadyCamAtStart", &CameraService::setGameReadyCamAtStart);
}

}  // namespace HalvixGames
