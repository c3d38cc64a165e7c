#pragma once
// The framework's single advertisement service: the rules that do not depend on the mediation SDK (the
// interstitial gate, the chaining of completion callbacks onto the units, the banner bookkeeping and one
// rating occasion per interstitial request). A concrete service starts the SDK and loads the units.
//
// No request fails loudly: a refusal is one line under TAG() and the caller's callback gets false at once.
// Lines go to the framework log. Main thread only; every member is callback-safe (a completion callback may
// request the next advertisement).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/application.h"
#include "engine/event.h"
#include "services/ads/AdUnits.h"
#include "services/ads/InterstitialAdDisplayConditions.h"
#include "services/analytics/EventParams.h"
#include "tasks/task.h"

class HalvixFrameworkSettings;

namespace Engine {
class Transform;
}
namespace HalvixGames::Framework::Analytics {
class HalvixAnalytics;
}
namespace HalvixGames::Framework::Rating {
class RatingService;
}

namespace HalvixGames::Framework::Ads {

class AdService {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Ads.AdService";
    using CompleteCallback = std::function<void(bool)>;
    using StartCallback = std::function<void()>;

    /// Nothing is owned and every pointer may be null: a missing unit is "not registered", a missing rating
    /// service skips the rating occasion, missing settings read as the code defaults.
    AdService(HalvixFrameworkSettings* settings, Analytics::HalvixAnalytics* analytics, Rating::RatingService* rating,
              BannerAd* bannerAd, HalvixInterstitialAd* interstitialAd, RewardedVideoAd* rewardedVideoAd);
    virtual ~AdService() = default;
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    // --- implemented by the concrete service ---

    /// Log tag of every line of the service.
    virtual std::string_view TAG() const = 0;
    /// Starts the mediation SDK; completes when it has started (a failure faults the task). The transform is
    /// the framework handler's and need not be used.
    virtual Tasks::Task<void> Init(Engine::Transform* handlerTransform) = 0;
    virtual void OnInitialized() = 0;
    virtual bool ShouldShowConsent() = 0;
    /// Passes the user's consent to the mediation SDK.
    virtual void SetConsent(bool consent) = 0;
    /// Staged loading of the units.
    virtual Tasks::Task<void> GameReadyToStart() = 0;

    // --- the rules ---

    /// Hooks for adapters: banner loaded (height in pixels) / failed.
    virtual void OnBannerLoad(float bannerHeight);
    virtual void OnBannerFail();
    /// Once, from the staged loading: creates the banner, then shows or hides it as the last request made
    /// before the SDK started asked, or by the auto-show setting when there was none.
    virtual void InitializeBanner();
    virtual void ShowBanner();
    virtual void HideBanner();
    virtual void StartAutoRefresh();
    virtual void StopAutoRefresh();
    /// The gates in order: ads switch, registered unit, pacing, loaded ad. Refused: a rating occasion with a
    /// happy player when shouldCheckRating, then onComplete(false). Shown: onStart, then the unit's completion
    /// runs the pacing hook and onComplete(true).
    virtual void ShowInterstitial(std::string_view placement, CompleteCallback onComplete = {},
                                  StartCallback onStart = {}, bool shouldCheckRating = false);
    /// Opens the mediation SDK's debugger (adapters); nothing here.
    virtual void ShowMediationDebugger() {}
    /// Shows a loaded interstitial whatever the switch and the pacing say.
    virtual void ForceToShowInterstitial(CompleteCallback onComplete = {});
    /// Shows a loaded rewarded video; onComplete later gets whether the reward was earned.
    virtual void ShowRewarded(std::string_view placement, CompleteCallback onComplete = {},
                              const Analytics::EventParams* extras = nullptr);
    virtual bool IsBannerShowing() const { return bannerShown_; }
    virtual bool HasInterstitial() const;
    virtual bool HasRewardedVideo() const;
    /// Whole seconds since the last ad shown by ShowInterstitial or ShowRewarded (UTC), saturated to the
    /// int range; 2147483647 before any.
    virtual int GetSecondsSinceLastAd() const;
    virtual void OnApplicationPaused(bool) {}

    /// Destroys the banner, interstitial and rewarded units that exist, in this order.
    void DestroyAds();
    void OnGameStarted() {}
    /// One more game toward the next interstitial.
    void IncreaseInterstitialCounter();
    /// "rewarded" formats: the rewarded unit's placement; "interstitial" formats: the last interstitial
    /// placement, then cleared; others: "".
    std::string GetCurrentPlacementNameAndClear(std::string_view adFormat);
    /// The rewarded unit's current extras for "rewarded" formats; else null.
    const Analytics::EventParams* GetExtraImpressionParams(std::string_view adFormat) const;
    /// A line under TAG().
    void DebugLog(std::string_view message) const;

    // --- events the framework re-raises ---

    /// True while an advertisement covers the game (the service never raises them; adapters may).
    Engine::Event<bool> OnInterstitialShown;
    Engine::Event<bool> OnRewardedShown;
    Engine::Event<bool> OnRewardedAvailabilityChanged;
    Engine::Event<bool> OnInterstitialAvailabilityChanged;
    /// A banner loaded (height in pixels); IsBannerLoaded and BannerHeight are set first.
    Engine::Event<float> OnBannerLoaded;
    /// A banner failed; IsBannerLoaded is cleared first.
    Engine::Event<> OnBannerFailed;

    bool IsBannerLoaded() const { return isBannerLoaded_; }
    float BannerHeight() const { return bannerHeight_; }
    /// True once the concrete service started the mediation SDK.
    bool isSdkInitialized() const { return isSdkInitialized_; }
    /// A banner request recorded while the SDK had not started.
    bool bannerShouldShow() const { return bannerShouldShow_; }
    InterstitialAdDisplayConditions& displayConditions() { return displayConditions_; }
    const std::string& lastInterstitialPlacementName() const { return lastInterstitialPlacementName_; }

protected:
    HalvixFrameworkSettings* settings_;
    Analytics::HalvixAnalytics* analytics_;
    Rating::RatingService* ratingService_;
    BannerAd* bannerAd_;
    HalvixInterstitialAd* interstitialAd_;
    RewardedVideoAd* rewardedVideoAd_;
    // One service per run, so the start and banner state live on the instance.
    bool isSdkInitialized_ = false;
    bool bannerShown_ = false;
    bool bannerShouldShow_ = false;
    std::optional<bool> bannerRequestBeforeStart_;  // the last show / hide asked before the SDK started
    bool isConsentGiven_ = false;

private:
    void OfferRating(bool isPlayerHappy);

    bool isBannerLoaded_ = false;
    float bannerHeight_ = 0.0f;
    InterstitialAdDisplayConditions displayConditions_;
    Engine::DateTime lastAdShowTime_;
    std::string lastInterstitialPlacementName_;
};

}  // namespace HalvixGames::Framework::Ads
