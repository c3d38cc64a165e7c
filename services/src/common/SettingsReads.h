#pragma once
// The one place where the services read the framework settings asset (HalvixFrameworkSettings). Every service keeps a pointer to
// the settings it was given and reads a field through these functions at the moment it needs it, so values
// changed in memory (remote configuration, debug edits) apply at the next read. A missing settings object
// reads as the code defaults of the settings asset.
// Main thread only; callback-safe.

#include <optional>
#include <string>
#include <vector>

class HalvixFrameworkSettings;

namespace Inject {
class Container;
}

namespace HalvixGames::Framework::SettingsReads {

/// One attribution milestone (reach-level or reach-day): the index it triggers at and the event token for
/// the running platform.
struct Milestone {
    int index = 0;
    std::string eventToken;
};

/// The ad-unit ids of the running platform ("" when the platform has no such unit).
struct AdUnitIds {
    std::string banner;
    std::string interstitial;
    std::string rewarded;
};

/// The settings bound in the container (searching parents), or null when none is bound.
HalvixFrameworkSettings* From(Inject::Container& container);
/// The authored settings resource "HalvixFrameworkSettings" (loaded once; null when it cannot be loaded).
const HalvixFrameworkSettings* Resource();

// Advertisements
bool IsAdsEnabled(const HalvixFrameworkSettings* s);
bool AutoShowBanner(const HalvixFrameworkSettings* s);
std::string MaxSdkKey(const HalvixFrameworkSettings* s);
AdUnitIds AdUnits(const HalvixFrameworkSettings* s);
float TimeBeforeFirstInterstitial(const HalvixFrameworkSettings* s);
float InterstitialFrequency(const HalvixFrameworkSettings* s);
int MaxGameCountForInterstitial(const HalvixFrameworkSettings* s);
float DelayBetweenRewardedVideoAndInterstitial(const HalvixFrameworkSettings* s);
int LevelsBeforeFirstInterstitial(const HalvixFrameworkSettings* s);

// Analytics
std::string GameAnalyticsGameKey(const HalvixFrameworkSettings* s);
std::string GameAnalyticsSecretKey(const HalvixFrameworkSettings* s);
std::string AttributionAppToken(const HalvixFrameworkSettings* s);
/// Nothing when the settings hold no list.
std::optional<std::vector<Milestone>> ReachLevelEvents(const HalvixFrameworkSettings* s);
std::optional<std::vector<Milestone>> ReachDayEvents(const HalvixFrameworkSettings* s);

// Rating
bool IsAppRaterEnabled(const HalvixFrameworkSettings* s);
int FirstRatingThreshold(const HalvixFrameworkSettings* s);
int AppRaterMinimumNumberOfGamesPlayed(const HalvixFrameworkSettings* s);
int AppRaterPostponeCooldownInSeconds(const HalvixFrameworkSettings* s);

// Notifications
/// True when permission is asked automatically from a session count on (AutoWithSession).
bool AuthorizeWithSession(const HalvixFrameworkSettings* s);
int SessionCountToAuthorize(const HalvixFrameworkSettings* s);

}  // namespace HalvixGames::Framework::SettingsReads
