#pragma once
// A score keeper: the current score and the one before the last addition in memory, the final and the
// best score in the save store ("Halvix.ScoreService.FinalScore" / ".BestScore", 0 when absent). In this
// game only the debug options read and write it. Main thread; callback-safe.

#include <string>
#include <string_view>

#include "engine/event.h"
#include "engine/registry.h"
#include "foundation/BaseService.h"

namespace HalvixGames {

class ScoreService : public BaseService<ScoreService> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ScoreService";

    Engine::Event<> OnScoreAdded;
    Engine::Event<> OnScoreReset;

    std::string SaveKeyPrefix() const override { return "Halvix.ScoreService"; }

    double CurrentScore() const { return currentScore_; }
    /// Negative values (and NaN) are stored as 0.
    void SetCurrentScore(double value);
    double PreviousScore() const { return previousScore_; }
    double FinalScore() const;
    void SetFinalScore(double value);
    double BestScore() const;
    void SetBestScore(double value);
    /// True when the final score is above the best score.
    bool HasNewBestScore() const { return FinalScore() > BestScore(); }

    /// previous := current; current += amount (0 when negative); final := current; best := max(best, final);
    /// then OnScoreAdded.
    void Add(int amount);
    /// Every score back to 0 (stored ones too), then OnScoreReset.
    void Reset();

    static void Describe(Engine::TypeBuilder<ScoreService>& t) { t.Name(std::string(kTypeName)); }

private:
    std::string FinalScoreKey() const { return SaveKeyPrefix() + ".FinalScore"; }
    std::string BestScoreKey() const { return SaveKeyPrefix() + ".BestScore"; }

    double currentScore_ = 0.0;
    double previousScore_ = 0.0;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::ScoreService);
