#pragma once
// The default ending's finish: the runner crossing the finish line stops, hands its hair to the finish
// character, the hair length picks the scoring platform, runner and character walk onto it, the characters
// of the passed platforms kneel, and the level is won with the hair length (truncated) as its score.
//
// The platform whose score lies within half a hair step of the length wins (the highest index when several
// do); with none in the band the nearest score wins (ties: the higher index) with a warning, so a level
// always ends. The sequence runs once, on scaled game time, as routines of this state (they end with the
// level). The won menu is reached through WonMenuInit (set by the interface; nothing when unset).
// Main thread only.

#include <functional>
#include <string_view>
#include <vector>

#include "camera/virtual_camera.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "minigames/BaseGameState.h"
#include "minigames/CarrierController.h"
#include "minigames/EndGame.h"
#include "tasks/routine.h"

namespace HalvixGames {

class FinishGameState : public BaseGameState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.EndGame.FinishGameState";
    static constexpr std::string_view kFinishTweenId = "Finish";
    static constexpr int kEndDelayMs = 1100;
    static constexpr float kWalkSpeed = 13.0f;

    /// The index of the platform for that hair length among the scores (see above); -1 for no scores or a
    /// non-finite length. outsideBand tells whether the nearest-score fallback chose it.
    static int ChoosePlatformIndex(const std::vector<float>& scores, float hairLength, float lengthPerCollectable,
                                   bool* outsideBand = nullptr);
    /// Chooses the platform, selects it, the one before it and, for the last platform, the one two before.
    /// Null without platforms.
    BaseEndGamePlatform* GetCalculatedEndGamePlatform(float hairLength);

    void OnEnter() override;
    /// GameService.WinGame, then the won menu with the runner's hair length truncated.
    void WinGame();
    /// The score handed to the won menu for a hair length: truncated, 0 for non-finite or negative.
    static int ScoreFor(float hairLength);

    /// The won menu's entry (score); the interface sets it. Cleared by the process reset.
    static void SetWonMenuInit(std::function<void(int)> init);

    ::HalvixGames::EndGamePlatformGenerator* EndGamePlatformGenerator() const { return endGamePlatformGenerator.get(); }
    ::HalvixGames::CarrierController* CarrierController() const { return _carrierController.get(); }
    BaseEndGamePlatform* CurrentSelectedEndGamePlatform() const { return currentSelectedEndGamePlatform.get(); }
    /// Set once the level was won by this state.
    bool HasWon() const { return won; }

    static void Describe(Engine::TypeBuilder<FinishGameState>& t);

private:
    Tasks::Routine EndMiniGame(int delayMs);
    void SeatTheHairToTheCharacter();
    void WalkTheCharacterToThePlatform();
    void OnArrived();
    Tasks::Routine DelayedCall(float seconds, std::function<void()> action);
    float HairLength() const;

    Engine::Ref<Cameras::VirtualCamera> _finishCamera;
    Engine::Ref<::HalvixGames::CarrierController> _carrierController;
    Engine::Ref<::HalvixGames::EndGamePlatformGenerator> endGamePlatformGenerator;
    Engine::Ref<Engine::GameObject> finalEndGamePlatformCamera;
    Engine::Ref<BaseEndGamePlatform> currentSelectedEndGamePlatform;
    bool entered = false;
    bool won = false;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::FinishGameState);
