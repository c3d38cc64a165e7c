#pragma once
// The state of the current level (Ready, Playing, Paused, Won, Failed, Skipped), raised on every change,
// and the level start and end reports to the framework. A won or skipped level advances the saved level
// number. Lives in the game scene, so every level begins in Ready.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/event.h"
#include "engine/registry.h"
#include "foundation/BaseService.h"
#include "services/analytics/LevelTypes.h"

namespace HalvixGames {

enum class GameState : std::int32_t { Ready = 0, Playing = 1, Paused = 2, Won = 3, Failed = 4, Skipped = 5 };
inline constexpr std::string_view kGameStateTypeName = "HalvixGames.GameState";
void DescribeEnum(Engine::EnumBuilder<GameState>& e);
/// The member name of a state ("Playing"); "" for a value that names none.
std::string_view GameStateName(GameState state);

/// Where the game's level reports go. The default forwards to the framework facade.
class IGameReports {
public:
    using StartType = Framework::Analytics::StartType;
    using EndType = Framework::Analytics::EndType;
    virtual ~IGameReports() = default;
    virtual void GameStarted(int levelIndex, std::string_view levelId, StartType startType) = 0;
    virtual void GamePlayed(int levelIndex, std::string_view levelId, EndType endType, bool canShowAd) = 0;
    virtual void ReadyToShowRating(bool isPlayerHappy) = 0;
};

class GameService : public BaseService<GameService> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GameService";

    /// Raised with the new state on every assignment, also when it does not change. Subscribe at any time;
    /// a handler may change the state again (it re-enters the setter).
    Engine::Event<GameState> OnGameStateChanged;

    std::string SaveKeyPrefix() const override { return "Halvix.GameService."; }

    GameState CurrentGameState() const { return currentGameState_; }
    /// Stores the state, then raises OnGameStateChanged with it. No transition checks.
    void SetCurrentGameState(GameState state);
    bool IsGamePlaying() const { return currentGameState_ == GameState::Playing; }
    bool IsGamePaused() const { return currentGameState_ == GameState::Paused; }
    bool IsGameWon() const { return currentGameState_ == GameState::Won; }
    bool IsGameFailed() const { return currentGameState_ == GameState::Failed; }
    bool IsGameSkipped() const { return currentGameState_ == GameState::Skipped; }

    /// Ready; reports nothing.
    void InitGame() { SetCurrentGameState(GameState::Ready); }
    /// Start report, new-user flag cleared, then Playing.
    void StartGame();
    /// End report (Success), level number + 1, rating offer, then Won.
    void WinGame();
    /// End report (Fail), then Failed; the level number stays.
    void FailGame();
    /// Start report when not Playing, end report (Skip), level number + 1, then Skipped.
    void SkipGame();
    void PauseGame() { SetCurrentGameState(GameState::Paused); }
    void ResumeGame() { SetCurrentGameState(GameState::Playing); }

    /// Base first, then Ready.
    void Initialize() override;
    /// Base first, then kills every running tween without completing it.
    void DeInitialize() override;

    /// Replaces where reports go (null restores the facade). Process-wide; not owned.
    static void SetReports(IGameReports* reports);

    static void Describe(Engine::TypeBuilder<GameService>& t) { t.Name(std::string(kTypeName)); }

private:
    struct LevelFacts {
        int number = 0;
        std::string id;
    };
    /// The level service's number and current level id; 0 and "" without them.
    static LevelFacts ReadLevel();
    static void AdvanceLevelNumber();

    GameState currentGameState_ = GameState::Ready;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::GameService);
