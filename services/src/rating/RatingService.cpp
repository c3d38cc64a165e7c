/*
 * Decides when to ask the player for a rating and leaves the showing to RatingWidget. Initialize
 * reads the limits from the settings and, if the rater is enabled, configures the widget. Callers
 * report occasions through OnReadyToShowRating, which keeps a count in PlayerPrefs, compares it
 * with a limit and ends in TryToShow. The stored ShowCountKey separates the first prompt, limited
 * by firstRatingThreshold_, from later ones, limited by minimumGamesPlayed_.
 */
#include "services/rating/RatingService.h"

#include <limits>

#include "../common/SettingsReads.h"
#include "engine/application.h"
#include "engine/prefs.h"
#include "engine/text.h"
#include "framework/HalvixLog.h"
#include "services/rating/RatingWidget.h"
#include "tasks/combinators.h"
#include "tasks/waits.h"

namespace HalvixGames::Framework::Rating {

namespace {

// Counts one more occasion; the stored counter never overflows.
int RaiseCheckCount() {
    int count = Engine::PlayerPrefs::GetInt(RatingService::CheckCountKey, 0);
    if (count < std::numeric_limits<int>::max()) ++count;
    Engine::PlayerPrefs::SetInt(RatingService::CheckCountKey, count);
    return count;
}

// The address is taken by value so that the coroutine keeps its own copy across the wait.
Tasks::Task<void> RestoreAddressLater(RatingStoreAddress address) {
    auto wait = Tasks::Delay(1.0);
    co_await wait;
    RatingWidget::SetStoreAddress(address);
}

}  // namespace

int RatingService::checkToShowRatingCount() { return Engine::PlayerPrefs::GetInt(CheckCountKey, 0); }

int RatingService::showCount() { return Engine::PlayerPrefs::GetInt(ShowCountKey, 0); }

void RatingService::Initialize() {
    isEnabled_ = SettingsReads::IsAppRaterEnabled(settings_);
    minimumGamesPlayed_ = SettingsReads::AppRaterMinimumNumberOfGamesPlayed(settings_);
    firstRatingThreshold_ = SettingsReads::FirstRatingThreshold(settings_);
    if (!isEnabled_) return;

    const std::string& id = Engine::Application::identifier();
    RatingConditions conditions;
    conditions.postponeCooldownSeconds = SettingsReads::AppRaterPostponeCooldownInSeconds(settings_);
    conditions.requireInternetConnection = true;
    RatingTexts texts{"Like the game?", "Would you like to rate us?", "Rate", "Later", ""};
    RatingOptions options;
    options.useNativeReviewOnIOS = true;
    RatingWidget::Configure({id, id}, conditions, texts, options);
}

bool RatingService::OnReadyToShowRating(bool isPlayerHappy) {
    if (!isEnabled_) return false;
    if (showCount() == 0) {
        // An occasion counts even when the player is not happy. With a threshold of 3, an unhappy
        // third call returns false but leaves the count at 3, so the next happy one asks.
        const int count = RaiseCheckCount();
        if (count < firstRatingThreshold_ || !isPlayerHappy) return false;
    } else {
        // A minimum below 1 turns repeat prompts off, and such calls are not counted.
        if (minimumGamesPlayed_ < 1) {
            DebugLog("Cant Show.");
            return false;
        }
        const int count = RaiseCheckCount();
        if (count < minimumGamesPlayed_) {
            DebugLog("Cant Show.");
            return false;
        }
        if (!isPlayerHappy) {
            DebugLog("Cant Show. Not Highscore nor level complete!");
            return false;
        }
    }
    // Restarted before asking, so a refusal by the widget also starts a new round of counting.
    Engine::PlayerPrefs::SetInt(CheckCountKey, 0);
    return TryToShow();
}

void RatingService::ForceShow() { RatingWidget::ForceShow(); }

bool RatingService::WillShowFirstRating() const {
    if (!isEnabled_ || showCount() != 0) return false;
    // Widened first, so that adding one to a counter at the int maximum does not overflow.
    const long long next = static_cast<long long>(checkToShowRatingCount()) + 1;
    return next > firstRatingThreshold_;
}

void RatingService::ForceShowTesting() {
    // Has to be a copy: StoreAddress returns a reference to the state that the next call
    // overwrites.
    const RatingStoreAddress remembered = RatingWidget::StoreAddress();
    RatingWidget::SetStoreAddress({std::string(kTestApplicationId), std::string(kTestApplicationId)});
    RatingWidget::ForceShow();
    Tasks::Forget(RestoreAddressLater(remembered));
}

bool RatingService::TryToShow() {
    if (!isEnabled_) return false;
    DebugLog("Trying To Show Rating!");
    // Stored before asking: a declined prompt still counts as the first attempt.
    Engine::PlayerPrefs::SetInt(ShowCountKey, 1);
    return RatingWidget::ShowIfConditionsMet();
}

void RatingService::DebugLog(std::string_view message) const {
    HalvixLog::Log(TAG, Engine::Format("Rating Interval: {0} - Current Count: {1} -- {2}", minimumGamesPlayed_,
                                       checkToShowRatingCount(), message));
}

}  // namespace HalvixGames::Framework::Rating
