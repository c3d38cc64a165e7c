/*
 * Reads single fields of the settings for the services, from a pointer that may be null. The field
 * reads go through Or, which replaces null with one shared object holding the defaults, so neither
 * callers nor the functions here check for null again. Per-platform entries are resolved with
 * Value(), and the milestone lists are copied into plain pairs of index and token.
 */
#include "SettingsReads.h"

#include "engine/resources.h"
#include "framework/HalvixFrameworkSettings.h"
#include "inject/container.h"

namespace HalvixGames::Framework::SettingsReads {

namespace {

// Code defaults for reads without settings: a fresh asset holds exactly them. Made once and kept for the
// whole process (never destroyed, so no engine object outlives its teardown).
const HalvixFrameworkSettings& Defaults() {
    // Built on the first call, not at program start, so no engine object is created before
    // something needs a default.
    static const HalvixFrameworkSettings* const defaults = new HalvixFrameworkSettings();
    return *defaults;
}

const HalvixFrameworkSettings& Or(const HalvixFrameworkSettings* s) { return s != nullptr ? *s : Defaults(); }

// The event type must be named at the call, as in Milestones<ReachLevelEvent>: a lambda converts
// to the function pointer only when TEvent does not have to be deduced from it. Order and
// duplicates of the source list are kept.
template <class TEvent>
std::vector<Milestone> Milestones(const std::vector<TEvent>& events, int (*index)(const TEvent&)) {
    std::vector<Milestone> out;
    out.reserve(events.size());
    for (const TEvent& e : events) out.push_back({index(e), e.EventId().Value()});
    return out;
}

}  // namespace

HalvixFrameworkSettings* From(Inject::Container& container) { return container.TryResolve<HalvixFrameworkSettings>(); }

const HalvixFrameworkSettings* Resource() {
    return Engine::Resources::Load<HalvixFrameworkSettings>(HalvixFrameworkSettings::kResourceName);
}

bool IsAdsEnabled(const HalvixFrameworkSettings* s) { return Or(s).IsAdsEnabled(); }
bool AutoShowBanner(const HalvixFrameworkSettings* s) { return Or(s).AutoShowBanner(); }
std::string MaxSdkKey(const HalvixFrameworkSettings* s) { return Or(s).MaxSdkKey(); }

AdUnitIds AdUnits(const HalvixFrameworkSettings* s) {
    const Ads::AdUnitDetails& units = Or(s).MaxSdkAdUnits();
    // The values fill AdUnitIds by position: banner, interstitial, rewarded. All three are
    // strings, so a changed order here or in the struct would still compile and mix up the units.
    return {units.BannerAdUnit.Value(), units.InterstitialAdUnit.Value(), units.RewardedVideoAdUnit.Value()};
}

float TimeBeforeFirstInterstitial(const HalvixFrameworkSettings* s) { return Or(s).TimeBeforeFirstInterstitial(); }
float InterstitialFrequency(const HalvixFrameworkSettings* s) { return Or(s).InterstitialFrequency(); }
int MaxGameCountForInterstitial(const HalvixFrameworkSettings* s) { return Or(s).MaxGameCountForInterstitial(); }
float DelayBetweenRewardedVideoAndInterstitial(const HalvixFrameworkSettings* s) {
    return Or(s).DelayBetweenRewardedVideoAndInterstitial();
}
int LevelsBeforeFirstInterstitial(const HalvixFrameworkSettings* s) { return Or(s).LevelsBeforeFirstInterstitial(); }

std::string GameAnalyticsGameKey(const HalvixFrameworkSettings* s) { return Or(s).GameAnalyticsKeys.GameKey.Value(); }
std::string GameAnalyticsSecretKey(const HalvixFrameworkSettings* s) {
    return Or(s).GameAnalyticsKeys.SecretKey.Value();
}
std::string AttributionAppToken(const HalvixFrameworkSettings* s) { return Or(s).AdjustKeys.AppToken.Value(); }

// The result always holds a list, an empty one when no events are set up, so a caller's loop then
// simply does nothing. The tokens are copies and stay valid if the settings change later.
std::optional<std::vector<Milestone>> ReachLevelEvents(const HalvixFrameworkSettings* s) {
    using Analytics::Settings::Keys::ReachLevelEvent;
    return Milestones<ReachLevelEvent>(Or(s).AdjustKeys.ReachLevelEvents,
                                       [](const ReachLevelEvent& e) { return static_cast<int>(e.LevelIndex()); });
}

// Works like ReachLevelEvents, but the index is a day.
std::optional<std::vector<Milestone>> ReachDayEvents(const HalvixFrameworkSettings* s) {
    using Analytics::Settings::Keys::ReachDayEvent;
    return Milestones<ReachDayEvent>(Or(s).AdjustKeys.ReachDayEvents,
                                     [](const ReachDayEvent& e) { return static_cast<int>(e.DayIndex()); });
}

bool IsAppRaterEnabled(const HalvixFrameworkSettings* s) { return Or(s).IsAppRaterEnabled(); }
int FirstRatingThreshold(const HalvixFrameworkSettings* s) { return Or(s).FirstRatingThreshold(); }
int AppRaterMinimumNumberOfGamesPlayed(const HalvixFrameworkSettings* s) {
    return Or(s).AppRaterMinimumNumberOfGamesPlayed();
}
int AppRaterPostponeCooldownInSeconds(const HalvixFrameworkSettings* s) {
    return Or(s).AppRaterPostponeCooldownInSeconds();
}

// Any other authorization type gives false. SessionCountToAuthorize returns its number whatever
// the type is, so it means something only when this is true.
bool AuthorizeWithSession(const HalvixFrameworkSettings* s) {
    return Or(s).AuthorizationType() == HalvixFrameworkSettings::AuthorizationTypeEnum::AutoWithSession;
}
int SessionCountToAuthorize(const HalvixFrameworkSettings* s) { return Or(s).SessionCountToAuthorize(); }

}  // namespace HalvixGames::Framework::SettingsReads
