#pragma once
// The three bases a mini-game level is built from: the level handler (one per level scene, it plays the
// level's mini-games in the order of the level asset), the mini-game (plays its steps in hierarchy order)
// and the step (what the player does; a concrete step says when it is done and whether it failed).
//
// Cameras: each step may carry a camera (else the first one below it); the level handler switches to the
// step's camera, else the mini-game's, else the playing camera, through the camera service, and to the
// ready, won and failed cameras at the level's load and end. Interstitials are requested after steps,
// mini-games and levels under the framework settings (MiniGames::AdAllowedInThisLevel and the three
// hasAdOn... switches); they never hold up the flow.
// Main thread only; every member is callback-safe.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "camera/virtual_camera.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "foundation/GameService.h"
#include "minigames/MiniGameLevel.h"
#include "tasks/routine.h"

namespace HalvixGames {

class BaseMiniGameHandler;

/// One step of a mini-game.
class BaseStepHandler : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.MiniGameSystem.BaseStepHandler";

    /// Raised once with failed when the step is done; its subscribers are removed afterwards.
    Engine::Event<bool> OnStepComplete;
    /// True from the step's activation on (it stays true after completion).
    bool isActiveAndPlaying = false;
    std::string headerText;
    Engine::Vector2 headerTextPosition{0.0f, 500.0f};

    /// Stores the mini-game, takes the first camera on or below the step when none is set, switches that
    /// camera off, then Init().
    void Initialize(BaseMiniGameHandler* miniGameHandler);
    template <class T>
    T* GetMiniGameHandler() const {
        return dynamic_cast<T*>(miniGameHandler_.get());
    }
    /// Enables the step, marks it playing, StepStarted(), then resolves the header text.
    void Activate();
    /// Called by the concrete step when it is done (after StepStarted has returned, never inside it): StepCompleted(isFail), camera off, OnStepComplete(isFail),
    /// subscribers removed, step disabled. A second call does nothing.
    void StepComplete(bool isFail);

    Cameras::VirtualCamera* VirtualCamera() const { return virtualCamera_.get(); }
    void SetVirtualCamera(Cameras::VirtualCamera* camera) { virtualCamera_ = camera; }
    /// The header shown for the step: its own text when set, else the mini-game's (with its position).
    const std::string& ResolvedHeaderText() const { return resolvedHeaderText_; }
    Engine::Vector2 ResolvedHeaderTextPosition() const { return resolvedHeaderTextPosition_; }

    static void Describe(Engine::TypeBuilder<BaseStepHandler>& t);

protected:
    virtual void Init() = 0;
    virtual void StepStarted() = 0;
    virtual void StepCompleted(bool isFail) = 0;

private:
    Engine::Ref<Cameras::VirtualCamera> virtualCamera_;
    Engine::Ref<BaseMiniGameHandler> miniGameHandler_;
    std::string resolvedHeaderText_;
    Engine::Vector2 resolvedHeaderTextPosition_;
    bool completed_ = false;
};

/// One mini-game of a level: its steps, played in hierarchy order.
class BaseMiniGameHandler : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.MiniGameSystem.BaseMiniGameHandler";
    ~BaseMiniGameHandler() override = 0;

    /// The id the level's order refers to.
    int MiniGameId = 0;
    std::string HeaderText;
    Engine::Vector2 HeaderTextPosition{0.0f, 500.0f};

    /// (step index)
    Engine::Event<int> OnStepStart;
    /// (step index, failed)
    Engine::Event<int, bool> OnStepComplete;
    /// (mini-game id, failed)
    Engine::Event<int, bool> OnMiniGameComplete;

    /// Stores the level handler (weak), switches the mini-game's camera off and fetches the steps: the
    /// step components on and below the object in active objects, in hierarchy order; each is initialised
    /// and all but the first are disabled. False, with an error line, when there is no step.
    virtual bool Init(IMiniGameLevelHandlerBase* levelHandler);
    template <class T>
    T* GetLevelHandler() const {
        return levelHandlerObject_ ? dynamic_cast<T*>(levelHandler_) : nullptr;
    }
    /// MiniGameStarted().
    void Activate();
    /// Starts the first step.
    virtual void MiniGameStarted();
    /// Raises OnMiniGameComplete(MiniGameId, isFail).
    virtual void MiniGameCompleted(bool isFail);

    /// The current step's camera when it has one, else the mini-game's own.
    Cameras::VirtualCamera* GetVirtualCamera() const;
    void SetVirtualCamera(Cameras::VirtualCamera* camera) { virtualCamera_ = camera; }

    const std::vector<Engine::Ref<BaseStepHandler>>& steps() const { return steps_; }
    BaseStepHandler* currentStep() const { return currentStep_.get(); }
    int stepIndex() const { return stepIndex_; }
    int stepCountInMiniGame() const { return static_cast<int>(steps_.size()); }

    static void Describe(Engine::TypeBuilder<BaseMiniGameHandler>& t);

private:
    void StartNextStep();
    void OnCurrentStepComplete(bool isFail);

    Engine::Ref<Cameras::VirtualCamera> virtualCamera_;
    std::vector<Engine::Ref<BaseStepHandler>> steps_;
    Engine::Ref<BaseStepHandler> currentStep_;
    int stepIndex_ = 0;
    Engine::Ref<Engine::Component> levelHandlerObject_;
    IMiniGameLevelHandlerBase* levelHandler_ = nullptr;
    Engine::ScopedConnection stepConnection_;
};

/// The level handler: plays the level's mini-games in the level's order. T is the level type.
template <class T>
class BaseMiniGameLevelHandler : public Engine::Component, public IMiniGameLevelHandler<T> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.MiniGameSystem.BaseMiniGameLevelHandler";
    static constexpr std::string_view kStepCompletedPlacement = "stepcompleted_interstitial";
    static constexpr std::string_view kMiniGameCompletedPlacement = "minigamecompleted_interstitial";

    Engine::Event<int>& OnLevelStart() override { return onLevelStart_; }
    Engine::Event<int, int>& OnMiniGameStart() override { return onMiniGameStart_; }
    Engine::Event<int>& OnStepStart() override { return onStepStart_; }
    Engine::Event<int, bool>& OnStepComplete() override { return onStepComplete_; }
    Engine::Event<int, int, bool>& OnMiniGameComplete() override { return onMiniGameComplete_; }
    Engine::Event<int, bool>& OnLevelComplete() override { return onLevelComplete_; }

    /// What the level's end waits for before OnLevelComplete; when empty the end waits one frame.
    std::function<bool()> WaitUntil;

    /// Takes the level, fetches the mini-games of its order and switches to the ready camera. False, with
    /// an error line, for no level, an empty order, an id with no mini-game or a mini-game with no step.
    bool Init(T* level) override;
    /// Starts mini-game 0.
    virtual void LevelStarted();
    /// The failed or won camera, then (after WaitUntil, or one frame) OnLevelComplete. Once per level.
    virtual void LevelCompleted(bool isFail);
    T* GetCurrentLevel() const { return currentLevel_.get(); }

    const std::vector<Engine::Ref<BaseMiniGameHandler>>& miniGames() const { return miniGames_; }
    BaseMiniGameHandler* currentMiniGame() const { return currentMiniGame_.get(); }
    int miniGameIndex() const { return miniGameIndex_; }
    int miniGameCountInLevel() const { return static_cast<int>(miniGames_.size()); }

    /// The authoring check of the level's layout; it only reports (one warning line each), never changes
    /// content: direct children without a mini-game, children whose name does not begin with "<id>-"
    /// (as in "3-Shower"), ids that differ from the name's, and children out of the names' order.
    std::vector<std::string> ValidateLayout() const;

    /// Registers with the level service's mini-game controller (once) and follows the game state.
    void OnEnable() override;
    /// Stops following the game state (it stays registered).
    void OnDisable() override;

protected:
    /// The level number the events carry (the level service's).
    static int CurrentLevelNumber();

private:
    bool FetchMinigames();
    void StartNextMinigame();
    void OnGameStateChanged(GameState state);
    void OnMiniGameCompleted(int id, bool isFail);
    Tasks::Routine EndRoutine(bool isFail);

    Engine::Event<int> onLevelStart_;
    Engine::Event<int, int> onMiniGameStart_;
    Engine::Event<int> onStepStart_;
    Engine::Event<int, bool> onStepComplete_;
    Engine::Event<int, int, bool> onMiniGameComplete_;
    Engine::Event<int, bool> onLevelComplete_;

    std::vector<Engine::Ref<BaseMiniGameHandler>> miniGames_;
    Engine::Ref<BaseMiniGameHandler> currentMiniGame_;
    int miniGameIndex_ = 0;
    Engine::Ref<T> currentLevel_;
    std::vector<Engine::ScopedConnection> miniGameConnections_;
    Engine::ScopedConnection gameStateConnection_;
    bool registered_ = false;
    bool initialised_ = false;
    bool started_ = false;
    bool completed_ = false;
};

extern template class BaseMiniGameLevelHandler<MiniGameLevel>;

}  // namespace HalvixGames
