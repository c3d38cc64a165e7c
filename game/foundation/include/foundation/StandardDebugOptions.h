#pragma once
// The game foundation's page of the debug option console: jump to a level, drive the game state, reload
// the game or meta scene, edit the scores, delete the save file and step the graphics quality. An option
// that needs a service asks the locator first and does nothing (or shows 0) without it.
// RegisterStandardDebugOptions adds the page to the console; the game's start-up hooks call it.
// Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "effects/debug_console.h"
#include "foundation/GameService.h"

namespace HalvixGames {

class StandardDebugOptions final : public Effects::Debugging::OptionContainer {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.StandardDebugOptions";
    /// The save key of the force-level-pool flag (read by nothing else).
    static constexpr std::string_view ForceLevelPoolKey = "DebugOptions.ForceLevelPool";
    static constexpr int MaxLevel = 9999999;

    /// The shared page, made on first request.
    static StandardDebugOptions& Instance();

    // Game
    void LoadGameScene();
    void LoadMetaScene();
    void StartGame();
    void WinGame();
    void FailGame();
    void SkipGame();
    /// Ready without the game service.
    HalvixGames::GameState GameState() const;
    /// Sets the state directly (raises the state-change event).
    void SetGameState(HalvixGames::GameState state);
    /// The saved level number (0 without the level service).
    int Level() const;
    /// Stores the number clamped to 0..9999999, chooses the level for it and hooks its controller; the
    /// level content changes with the next game-scene load. Notifies "Level" and "LevelId".
    void SetLevel(int value);
    /// The current level's id; "" without the service or a current level.
    std::string LevelId() const;
    bool ForceLevelPool() const;
    void SetForceLevelPool(bool value);
    // Score
    double CurrentScore() const;
    void SetCurrentScore(double value);
    double BestScore() const;
    void SetBestScore(double value);

    // Currency: the first currency's amount, written without animation (0 and nothing without the service
    // or a currency).
    double Currency() const;
    void SetCurrency(double value);
    // Save
    void DeleteSave();
    // Quality
    void DecreaseQualityLevel();
    void IncreaseQualityLevel();

    void CollectOptions(std::vector<Effects::Debugging::Option>& out) override;

private:
    StandardDebugOptions() = default;
};

/// Adds the page to the process-wide console (a second call while it is listed does nothing).
void RegisterStandardDebugOptions();

}  // namespace HalvixGames
