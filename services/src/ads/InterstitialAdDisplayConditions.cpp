/*
 * Decides whether an interstitial may be shown now, from the time since start, the last ads and
 * the number of games played. The first interstitial has thresholds of its own, and later ones
 * follow a frequency combined with a rewarded-video delay or a game count. That the first one was
 * shown is kept in the player preferences and so survives a restart, while times and counts live
 * in this object. AdService asks before a show and reports the outcome afterwards, and that report
 * is what moves the pacing.
 */
#include "services/ads/InterstitialAdDisplayConditions.h"

#include <limits>

#include "../common/SettingsReads.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "engine/text.h"
#include "framework/HalvixLog.h"

namespace HalvixGames::Framework::Ads {

namespace {
// Real time since start, so slowing or pausing the game clock does not stretch the delays.
float Now() { return Engine::Time::realtimeSinceStartup(); }
}  // namespace

bool InterstitialAdDisplayConditions::IsFirstInterstitialDisplayed() {
    // A missing key reads as 0, so a new player counts as not having seen an interstitial.
    return Engine::PlayerPrefs::GetInt(IsFirstInterstitialDisplayedKey, 0) != 0;
}

void InterstitialAdDisplayConditions::SetFirstInterstitialDisplayed() {
    Engine::PlayerPrefs::SetInt(IsFirstInterstitialDisplayedKey, 1);
}

bool InterstitialAdDisplayConditions::AreConditionsMet() {
    // Read once, so the tests and the log lines refer to the same moment.
    const float now = Now();
    const int games = gamesPlayedSinceLastInterstitial_;
    const float timeBeforeFirst = SettingsReads::TimeBeforeFirstInterstitial(settings_);
    const int levelsBeforeFirst = SettingsReads::LevelsBeforeFirstInterstitial(settings_);
    const float frequency = SettingsReads::InterstitialFrequency(settings_);
    const float rewardedDelay = SettingsReads::DelayBetweenRewardedVideoAndInterstitial(settings_);
    const int maxGames = SettingsReads::MaxGameCountForInterstitial(settings_);

    if (!IsFirstInterstitialDisplayed()) {
        // Both thresholds must be reached. With 60 seconds and 3 levels required, 90 seconds and 2
        // games still refuse, because 2 is below 3.
        if (now < timeBeforeFirst || games < levelsBeforeFirst) {
            HalvixLog::Log(TAG, Engine::Format("Not showing interstitial (only played {0}s / {1}s and at level: {2} / "
                                               "{3}before first interstitial).",
                                               now, timeBeforeFirst, games, levelsBeforeFirst));
            return false;
        }
        // With a delay of 30 and a video at 100, time 120 refuses since 30 > 20, and time 130
        // passes since 30 is not above 30.
        if (rewardedDelay > now - lastRewardedVideoTime_) {
            HalvixLog::Log(TAG, "First interstitial is skipped. Player watched a Rewarded.");
            return false;
        }
        HalvixLog::Log(TAG, Engine::Format("Showing first interstitial after {0}s / {1}s", now, timeBeforeFirst));
        // Permission alone marks nothing. If the show then fails, the rules for the first
        // interstitial stay in force.
        return true;
    }

    const float sinceInterstitial = now - lastInterstitialTime_;
    const float sinceRewarded = now - lastRewardedVideoTime_;
    HalvixLog::Log(TAG, Engine::Format("Time since last interstitial ad : {0}s / {1}s", sinceInterstitial, frequency));
    HalvixLog::Log(TAG, Engine::Format("Time since last rewarded video ad : {0}s / {1}s", sinceRewarded, rewardedDelay));
    HalvixLog::Log(TAG, Engine::Format("Games played since last interstitial ad : {0} / {1}", games, maxGames));
    // The frequency is mandatory; after it, either the rewarded delay or the game count is enough.
    // With frequency 60, delay 90 and 3 games, a video 70 seconds ago still allows an ad after 3
    // games but not after 2.
    if (frequency <= sinceInterstitial) {
        HalvixLog::Log(TAG, "Time since last interstitial is OK to display a new one.");
        if (rewardedDelay <= sinceRewarded || games >= maxGames) {
            HalvixLog::Log(TAG,
                           "Time since last rewarded video or Games played since last interstitial is OK to display an "
                           "interstitial.");
            return true;
        }
        HalvixLog::Log(TAG, "A rewarded video was played recently...");
    }
    HalvixLog::Log(TAG, "Conditions are not met, not showing an interstitial.");
    return false;
}

void InterstitialAdDisplayConditions::InterstitialDisplayed(bool isShown) {
    // An ad that never reached the screen leaves the pacing as it was.
    if (!isShown) return;
    // From here on AreConditionsMet takes the branch for later interstitials, also in later
    // sessions.
    SetFirstInterstitialDisplayed();
    gamesPlayedSinceLastInterstitial_ = 0;
    lastInterstitialTime_ = Now();
}

void InterstitialAdDisplayConditions::RewardedVideoDisplayed(bool completed) {
    if (!completed) return;
    HalvixLog::Log(TAG, Engine::Format("Rewarded Videos Delay Fullscreen is enabled. Delaying the next interstitial by {0}...",
                                       SettingsReads::DelayBetweenRewardedVideoAndInterstitial(settings_)));
    const float now = Now();
    lastRewardedVideoTime_ = now;
    // A completed video also restarts the interstitial interval: with a frequency of 60, a video
    // at 200 blocks later interstitials until 260. The game count is kept.
    lastInterstitialTime_ = now;
}

void InterstitialAdDisplayConditions::IncreaseInterstitialCounter() {
    // Stops at the largest int, because overflowing a signed integer is undefined.
    if (gamesPlayedSinceLastInterstitial_ < std::numeric_limits<int>::max()) ++gamesPlayedSinceLastInterstitial_;
}

std::string InterstitialAdDisplayConditions::ToString() const {
    return Engine::Format("Interstitial display conditions = {0}s before the first interstitial, {1}s OR {2} max games "
                          "between two interstitial ads.",
                          SettingsReads::TimeBeforeFirstInterstitial(settings_), SettingsReads::InterstitialFrequency(settings_),
                          SettingsReads::MaxGameCountForInterstitial(settings_));
}

}  // namespace HalvixGames::Framework::Ads
