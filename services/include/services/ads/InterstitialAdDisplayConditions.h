#pragma once
// The interstitial pacing rule: time since start and games played before the first interstitial ever, then
// time since the last interstitial (or earned rewarded video) and games since the last interstitial. Its
// clock is the engine's unscaled time since start; only the first-interstitial flag is stored, the counter
// and the times start again with every run. Lines go to the framework log under TAG.
// Main thread only; every member is callback-safe.

#include <string>
#include <string_view>

class HalvixFrameworkSettings;

namespace HalvixGames::Framework::Ads {

class InterstitialAdDisplayConditions {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Ads.InterstitialAdDisplayConditions";
    static constexpr std::string_view TAG = "AdDisplayConditions";
    static constexpr std::string_view IsFirstInterstitialDisplayedKey =
        "HalvixGames.Framework.AdDisplaymentConditions.IsFirstInterstitialDisplayed";

    /// Settings are read at every evaluation (not owned; null reads as the code defaults).
    explicit InterstitialAdDisplayConditions(HalvixFrameworkSettings* settings) : settings_(settings) {}

    /// True when an interstitial may show now (logs why or why not).
    bool AreConditionsMet();
    /// Completion of an interstitial: when it was shown, first-interstitial flag, games 0, time of the last
    /// one; one that never displayed changes nothing.
    void InterstitialDisplayed(bool isShown);
    /// Completion of a rewarded video: only an earned reward delays the next interstitial.
    void RewardedVideoDisplayed(bool completed);
    /// One more game ended.
    void IncreaseInterstitialCounter();
    std::string ToString() const;

    /// Stored flag: an interstitial has completed on this install.
    static bool IsFirstInterstitialDisplayed();
    /// Stores the flag (always as 1).
    static void SetFirstInterstitialDisplayed();

    int gamesPlayedSinceLastInterstitial() const { return gamesPlayedSinceLastInterstitial_; }
    float lastInterstitialTime() const { return lastInterstitialTime_; }
    float lastRewardedVideoTime() const { return lastRewardedVideoTime_; }

private:
    HalvixFrameworkSettings* settings_;
    int gamesPlayedSinceLastInterstitial_ = 0;
    float lastInterstitialTime_ = -1.0f;
    float lastRewardedVideoTime_ = -1.0f;
};

}  // namespace HalvixGames::Framework::Ads
