#pragma once
// Decides when the player is asked to rate the game. Counts rating occasions (a won level, every
// interstitial request that asks for a rating check) in two stored counters and, when the rule allows and
// the player is happy, asks the store-rating widget to show; the widget still applies its own conditions.
// Lines go to the framework log under TAG. Main thread only; every member is callback-safe.

#include <string>
#include <string_view>

class HalvixFrameworkSettings;

namespace HalvixGames::Framework::Rating {

class RatingService {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Rating.RatingService";
    static constexpr std::string_view TAG = "HalvixGames.Framework.RatingService";
    /// Occasions counted since the last attempt to show (stored int).
    static constexpr std::string_view CheckCountKey = "RatingService.CheckCount";
    /// 0 until the first attempt to show, then 1 for good (stored int).
    static constexpr std::string_view ShowCountKey = "RatingService.ShowCount";
    /// Application id of the store page ForceShowTesting points the widget at for a second.
    static constexpr std::string_view kTestApplicationId = "com.halvixgames.ratingtest";

    /// Settings are not owned (null reads as the code defaults). Disabled until Initialize.
    explicit RatingService(HalvixFrameworkSettings* settings) : settings_(settings) {}
    virtual ~RatingService() = default;
    RatingService(const RatingService&) = delete;
    RatingService& operator=(const RatingService&) = delete;

    /// Injection: replaces the settings.
    void Construct(HalvixFrameworkSettings* settings) { settings_ = settings; }
    /// Copies the switch, the first-rating threshold and the minimum number of games from the settings; when
    /// enabled, configures the widget.
    void Initialize();
    /// Counts one occasion and, when the rule and the happy flag allow it, asks the widget to show. True when
    /// it showed; always false while disabled (nothing is counted then).
    virtual bool OnReadyToShowRating(bool isPlayerHappy);
    /// Shows the widget now, without any rule (also while disabled).
    virtual void ForceShow();
    /// True when enabled, never attempted and the next occasion passes the first-rating threshold.
    bool WillShowFirstRating() const;
    /// Shows the widget for a fixed test application's store page and restores the store address 1 s later
    /// (scaled game time).
    void ForceShowTesting();

    bool isEnabled() const { return isEnabled_; }
    int minimumGamesPlayed() const { return minimumGamesPlayed_; }
    int firstRatingThreshold() const { return firstRatingThreshold_; }
    static int checkToShowRatingCount();
    static int showCount();

private:
    bool TryToShow();
    void DebugLog(std::string_view message) const;

    HalvixFrameworkSettings* settings_;
    int minimumGamesPlayed_ = 0;
    int firstRatingThreshold_ = 0;
    bool isEnabled_ = false;
};

}  // namespace HalvixGames::Framework::Rating
