#pragma once
// The mediation adapter: the advertisement service and its three units on the ad-mediation SDK (the only
// code that talks to it). The handler starts the SDK with the key and the privacy flags, wires the units'
// events into the service's events, reports every paid impression to analytics and loads the units in
// stages; the units load, show and retry as their bases describe.
//
// Each unit attaches its SDK handlers at construction and detaches them in UnregisterEvents (Destroy). A
// handler gets the events of every ad unit of its format. Every SDK event arrives on the frame loop.
// Main thread only; every member is callback-safe.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "framework/ExpBackoff.h"
#include "sdk/mediation.h"
#include "services/ads/AdService.h"
#include "services/ads/AdUnits.h"
#include "tasks/task.h"

namespace HalvixGames::Framework::Ads {

/// "MaxSdk", the label of the adapter's units.
inline constexpr std::string_view kMaxSdkMediation = "MaxSdk";

class MaxSdkInterstitial final : public HalvixInterstitialAd {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Ads.MaxSdkMediation.MaxSdkInterstitial";
    /// Show to forced completion when the SDK never reports the display, seconds of unscaled time.
    static constexpr double kShowTimeoutSeconds = 3.0;

    /// The back-off retrier is owned (a fresh one when null); its callback is this unit's Fetch.
    MaxSdkInterstitial(Analytics::HalvixAnalytics* analytics, std::string adUnit, bool autoFetch,
                       std::unique_ptr<ExpBackoff> backoff = nullptr);
    ~MaxSdkInterstitial() override;

    std::string_view Mediation() const override { return kMaxSdkMediation; }
    /// Not loaded, then a load request.
    void Fetch() override;
    /// Shows the SDK's ready ad (no ready ad counts as a failed load) and starts the show timeout: a show
    /// the SDK has not displayed within it completes with false.
    void Show(std::string_view placement) override;
    /// Whether the SDK has an ad ready for the unit.
    bool IsLoaded() const override;
    void Destroy() override;
    void RegisterEvents();
    void UnregisterEvents();

    /// The SDK reported that the current show started.
    bool shown() const { return shown_; }
    const ExpBackoff& backoff() const { return *backoff_; }

private:
    static Tasks::Task<void> ShowTimeout(std::weak_ptr<int> alive, MaxSdkInterstitial* unit, int show, double seconds);
    void OnLoadFailed();

    std::unique_ptr<ExpBackoff> backoff_;
    std::vector<Engine::ScopedConnection> sdkEvents_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    bool shown_ = false;
    int show_ = 0;  // number of the current show: a timeout of an earlier one does nothing
};

class MaxSdkRewarded final : public RewardedVideoAd {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Ads.MaxSdkMediation.MaxSdkRewarded";

    MaxSdkRewarded(Analytics::HalvixAnalytics* analytics, std::string mediation, std::string adUnit, bool autoFetch,
                   std::unique_ptr<ExpBackoff> backoff = nullptr);
    ~MaxSdkRewarded() override;

    void Fetch() override;
    /// Shows the loaded ad with the placement and keeps the extras for the revenue report. A unit without a
    /// loaded ad cannot show: the chain completes with false at once.
    void Show(std::string_view placement, const Analytics::EventParams* extras) override;
    bool IsLoaded() const override;
    void Destroy() override;
    void RegisterEvents();
    void UnregisterEvents();

    const ExpBackoff& backoff() const { return *backoff_; }

private:
    std::unique_ptr<ExpBackoff> backoff_;
    std::vector<Engine::ScopedConnection> sdkEvents_;
};

class MaxSdkBanner final : public BannerAd {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Ads.MaxSdkMediation.MaxSdkBanner";

    MaxSdkBanner(Analytics::HalvixAnalytics* analytics, std::string adUnit, bool autoShow);
    ~MaxSdkBanner() override;

    std::string_view Mediation() const override { return kMaxSdkMediation; }
    /// Creates the banner at the bottom centre; the SDK loads and refreshes it from then on.
    void InitializeAd() override;
    /// Shown; white background once loaded (a banner still loading turns white when it arrives).
    void Show() override;
    /// Transparent background, hidden.
    void Hide() override;
    void StopAutoRefresh() override;
    void StartAutoRefresh() override;
    void Destroy() override;
    void RegisterEvents();
    void UnregisterEvents();

private:
    void SetBackground(bool opaque);
    std::vector<Engine::ScopedConnection> sdkEvents_;
};

class MaxSdkHandler final : public AdService {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Ads.MaxSdkMediation.MaxSdkHandler";
    static constexpr std::string_view kTag = "MaxSdkHandler";
    /// Staged loading: banner set-up after the interstitial request, rewarded request after the banner's
    /// (seconds of scaled game time).
    static constexpr double kBannerStageSeconds = 0.25;
    static constexpr double kRewardedStageSeconds = 1.0;

    using AdService::AdService;
    ~MaxSdkHandler() override;

    std::string_view TAG() const override { return kTag; }
    /// Key, do-not-sell, start; completes when the SDK reports that it started (never, if it never does).
    Tasks::Task<void> Init(Engine::Transform* handlerTransform) override;
    /// Wires the units' events and the revenue reports, starts the staged loading, releases Init.
    void OnInitialized() override;
    bool ShouldShowConsent() override { return isConsentAvailable_; }
    void SetConsent(bool consent) override;
    Tasks::Task<void> GameReadyToStart() override;
    void ShowMediationDebugger() override;

    void OnSdkInitialized(const Sdk::MediationConfiguration& configuration);
    /// A paid impression: analytics gets it with the rewarded unit's extras for rewarded formats.
    void OnAdRevenuePaidEvent(const std::string& adUnitId, const Sdk::AdInfo& adInfo);

private:
    static Tasks::Task<void> Stages(std::weak_ptr<int> alive, MaxSdkHandler* handler);

    bool isConsentAvailable_ = false;
    Tasks::CompletionSource<void> initCompletionSource_;
    Engine::ScopedConnection initialized_;
    std::vector<Engine::ScopedConnection> wired_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace HalvixGames::Framework::Ads
