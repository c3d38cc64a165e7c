/*
 * Holds the current and previous scores in memory and the final and best scores in the save,
 * raising events from Add and Reset.
 */
#include "foundation/ScoreService.h"

#include "foundation/SaveService.h"

namespace HalvixGames {

namespace {
double NotNegative(double v) { return v > 0.0 ? v : 0.0; }  // NaN fails the test too
}  // namespace

void ScoreService::SetCurrentScore(double value) { currentScore_ = NotNegative(value); }

double ScoreService::FinalScore() const { return SaveService::Get<double>(FinalScoreKey(), 0.0); }
void ScoreService::SetFinalScore(double value) { SaveService::Set<double>(FinalScoreKey(), value); }
double ScoreService::BestScore() const { return SaveService::Get<double>(BestScoreKey(), 0.0); }
void ScoreService::SetBestScore(double value) { SaveService::Set<double>(BestScoreKey(), value); }

// A negative amount lowers the score to zero at most: 5 with -8 gives 0. The final score is saved
// first because the best score test reads it back.
void ScoreService::Add(int amount) {
    previousScore_ = currentScore_;
    currentScore_ = NotNegative(currentScore_ + amount);
    SetFinalScore(currentScore_);
    if (FinalScore() > BestScore()) SetBestScore(FinalScore());
    OnScoreAdded.Raise();
}

void ScoreService::Reset() {
    currentScore_ = 0.0;
    previousScore_ = 0.0;
    SetFinalScore(0.0);
    SetBestScore(0.0);
    OnScoreReset.Raise();
}

}  // namespace HalvixGames
