#pragma once
// The default ending's finish: the runner crossing the finish line stops, hands its hair to the finish
// character, the hair length picks the scoring platform, runner and character walk onto it, the characters
// of the passed platforms kneel, and the level is won with the hair length (truncated) as its score.
// The VIP finish is this sequence with its own hooks (protected virtuals below); the slap and painting
// finishes share the hand-over and the win through the static helpers.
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
#include "engine/event.h"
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
    /// GameService.WinGame, then the won menu with Score() (once).
    void WinGame();
    /// The score handed to the won menu for a hair length or money value: truncated, 0 for non-finite or
    /// negative, the int maximum above it.
    static int ScoreFor(float hairLength);

    /// The won menu's entry (score); the interface sets it. Cleared by the process reset.
    static void SetWonMenuInit(std::function<void(int)> init);
    /// GameService.WinGame (when there is one), then the won menu's entry with the score, then LevelScored.
    /// The one way every finish wins its level; ending names the finish ("default", "VIP", "slap", ...).
    static void WinLevel(std::string_view ending, int score);
    /// The same, with the score taken after GameService.WinGame (a finish that pays into the money value first).
    static void WinLevel(std::string_view ending, const std::function<int()>& scoreAfterWin);
    /// Raised with the ending's name and the score of each won level (observers: the command line's account,
    /// tests). Cleared by the process reset.
    static Engine::Event<std::string_view, int>& LevelScored();

    /// The hand-over at every finish line: registers the finish camera (when given) on the runner's rig, hides
    /// the hair-length label, ends the hair operation's level (when levelFinished), drops a carried
    /// character (the hair first comes back to the runner), makes the finish character the carrier (logged
    /// when missing), switches the runner to "FinishState" and turns it to the rotation in 0.1 s.
    static void HandOverToFinish(::HalvixGames::BasePlayerController* runner, Cameras::VirtualCamera* finishCamera,
                                 ::HalvixGames::CarrierController* finish, bool levelFinished,
                                 const Engine::Vector3& eulerAngles, std::string_view owner);
    /// Puts the runner at the finish character and slides the hair onto its head (scale 1, 0.5 s). Nothing
    /// when either is missing.
    static void SeatHair(::HalvixGames::BasePlayerController* runner, ::HalvixGames::CarrierController* finish);
    /// The runner's shown hair length and money value (0 without a runner or label).
    static float HairLengthOf(const ::HalvixGames::BasePlayerController* runner);
    static float MoneyOf(const ::HalvixGames::BasePlayerController* runner);

    ::HalvixGames::EndGamePlatformGenerator* EndGamePlatformGenerator() const { return endGamePlatformGenerator.get(); }
    ::HalvixGames::CarrierController* CarrierController() const { return _carrierController.get(); }
    BaseEndGamePlatform* CurrentSelectedEndGamePlatform() const { return currentSelectedEndGamePlatform.get(); }
    /// Set once the level was won by this state.
    bool HasWon() const { return won; }

    static void Describe(Engine::TypeBuilder<FinishGameState>& t);

protected:
    // Hooks of the endings built on this sequence.
    /// Whether entering ends the hair operation's level.
    virtual bool EndsHairOperation() const { return true; }
    /// Whether a chosen last platform also selects the platform two before it.
    virtual bool SelectsTwoBeforeLast() const { return true; }
    virtual float WalkSpeed() const { return kWalkSpeed; }
    /// Just before the walk's move starts.
    virtual void OnWalkStarting() {}
    /// Whether the characters of the touched platforms kneel on arrival.
    virtual bool KneelsOnArrival() const { return true; }
    /// On arrival at the last platform, before its camera and the win.
    virtual void OnLastPlatformReached(BaseEndGamePlatform* platform) { (void)platform; }
    /// The won menu's score: the hair length, truncated.
    virtual int Score() const;
    virtual std::string_view EndingName() const { return "default"; }

    Tasks::Routine DelayedCall(float seconds, std::function<void()> action);
    float HairLength() const;

private:
    Tasks::Routine EndMiniGame(int delayMs);
    void SeatTheHairToTheCharacter();
    void WalkTheCharacterToThePlatform();
    void OnArrived();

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
