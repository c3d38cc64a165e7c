#pragma once
// The three advertisement units as the ad service sees them: a unit wraps one format of the ad-mediation
// SDK for one ad-unit id, says whether an ad is ready, shows it and reports the end of the show through a
// one-shot completion chain. The bases hold the behaviour every mediation shares (auto-fetch, completion,
// the callbacks the SDK events reach, the unit's log lines); the mediation adapter's units talk to the SDK,
// and the offline units here never load, so no advertisement is ever shown.
//
// Log lines go to the framework log under the unit's TAG as "<TAG> - Mediation: <label> - AdUnit: <id> -
// <message>", the ad-unit id masked (ids are never written out in the clear).
// Main thread only; every member is callback-safe.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/event.h"
#include "services/analytics/EventParams.h"

namespace HalvixGames::Framework::Analytics {
class HalvixAnalytics;
}

namespace HalvixGames::Framework::Ads {

/// Handlers appended before a show; invoked once, in order, then cleared.
class CompletionChain {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Ads.CompletionChain";
    using Handler = std::function<void(bool)>;
    /// Appends a handler (an empty one is ignored).
    void Append(Handler handler) {
        if (handler) handlers_.push_back(std::move(handler));
    }
    /// Takes the chain and calls every handler with the result; handlers appended meanwhile wait for the
    /// next show. False when nothing was chained.
    bool Invoke(bool result) {
        std::vector<Handler> taken = std::exchange(handlers_, {});
        for (Handler& h : taken) h(result);
        return !taken.empty();
    }
    /// Forgets the handlers without calling them.
    void Clear() { handlers_.clear(); }
    std::size_t size() const { return handlers_.size(); }
    bool empty() const { return handlers_.empty(); }

private:
    std::vector<Handler> handlers_;
};

class HalvixInterstitialAd {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Ads.HalvixInterstitialAd";
    static constexpr std::string_view TAG = "InterstitialAd";

    /// Analytics is not owned and may be null.
    HalvixInterstitialAd(Analytics::HalvixAnalytics* analytics, std::string adUnit, bool autoFetch)
        : analytics_(analytics), adUnit_(std::move(adUnit)), autoFetch_(autoFetch) {}
    virtual ~HalvixInterstitialAd() = default;
    HalvixInterstitialAd(const HalvixInterstitialAd&) = delete;
    HalvixInterstitialAd& operator=(const HalvixInterstitialAd&) = delete;

    /// Mediation label for log lines.
    virtual std::string_view Mediation() const = 0;
    /// Asks for an ad.
    virtual void Fetch() = 0;
    /// Shows the ready ad for a placement; the chain runs when it ends.
    virtual void Show(std::string_view placement) = 0;
    /// True when an ad is ready.
    virtual bool IsLoaded() const { return isLoaded_; }
    /// Detaches the unit: clears the chain and the events without calling them.
    virtual void Destroy();

    /// Fetch when auto-fetch is on; else a line that it is off.
    void AutoFetch();
    /// Ends the current show: not loaded, the chain gets `shown` (true only for an ad that was on screen),
    /// then AutoFetch.
    void Complete(bool shown);
    void OnAdLoadedCallback();
    void OnAdClickedCallback();
    /// The ad was closed: Complete(true).
    void OnAdClosedCallback();
    /// The display failed: fetch again (the show's completion comes from the show timeout).
    void OnAdExpiredCallback();
    void OnAdFailedCallback();
    /// The show started: reported to analytics.
    void OnShowCallback(std::string_view placement);
    void DebugLog(std::string_view message) const;

    /// The completion chain of the current show (true when the ad was shown and ended).
    CompletionChain OnComplete;
    /// The loaded flag changed (new value).
    Engine::Event<bool> OnAvailabilityChanged;
    Engine::Event<> OnAdFailed;
    Engine::Event<> OnAdClicked;

    const std::string& AdUnit() const { return adUnit_; }
    bool autoFetch() const { return autoFetch_; }
    const std::string& placement() const { return placement_; }
    /// The unit's own loaded flag.
    bool isLoaded() const { return isLoaded_; }

protected:
    /// Sets the loaded flag, raising OnAvailabilityChanged only on a real change.
    void SetLoaded(bool loaded);
    Analytics::HalvixAnalytics* analytics_;
    std::string placement_;
    bool destroyed_ = false;

private:
    std::string adUnit_;
    bool autoFetch_;
    bool isLoaded_ = false;
};

class RewardedVideoAd {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Ads.RewardedVideoAd";
    static constexpr std::string_view TAG = "RewardedVideoAd";

    /// Analytics is not owned and may be null.
    RewardedVideoAd(Analytics::HalvixAnalytics* analytics, std::string mediation, std::string adUnit, bool autoFetch)
        : analytics_(analytics), mediation_(std::move(mediation)), adUnit_(std::move(adUnit)), autoFetch_(autoFetch) {}
    virtual ~RewardedVideoAd() = default;
    RewardedVideoAd(const RewardedVideoAd&) = delete;
    RewardedVideoAd& operator=(const RewardedVideoAd&) = delete;

    virtual void Fetch() = 0;
    /// Shows the ready ad; the chain later gets whether the reward was earned.
    virtual void Show(std::string_view placement, const Analytics::EventParams* extras) = 0;
    virtual bool IsLoaded() const { return isLoaded_; }
    /// Detaches the unit: clears the chain and the events without calling them.
    virtual void Destroy();

    /// Fetch when auto-fetch is on; else a line that it is off.
    void AutoFetch();
    /// Ends the current show: the chain gets whether the reward was earned, an earned one is reported to
    /// analytics, then AutoFetch.
    void Complete(bool isRewarded);
    /// Load time (scaled game time since the request), loaded, not fetching.
    void OnAdLoadedCallback();
    void OnAdFailedCallback(std::string_view error);
    /// The show failed: Complete(false).
    void OnAdFailedToPlayCallback(std::string_view error);
    void OnAdExpiredCallback();
    /// Closed: Complete with whether the reward came before the close.
    void OnAdClosedCallback();
    void OnAdReceivedRewardCallback();
    /// The show started: "rewarded_trigger" through analytics.
    void OnShowCallback();
    void DebugLog(std::string_view message) const;

    /// The completion chain of the current show (true when the reward was earned).
    CompletionChain OnComplete;
    Engine::Event<bool> OnAvailabilityChanged;
    Engine::Event<> OnAdFailed;

    const std::string& adUnit() const { return adUnit_; }
    const std::string& mediation() const { return mediation_; }
    bool autoFetch() const { return autoFetch_; }
    /// Placement and extras of the current show.
    const std::string& placement() const { return placement_; }
    const std::optional<Analytics::EventParams>& extras() const { return extras_; }
    bool isLoaded() const { return isLoaded_; }
    bool isFetching() const { return isFetching_; }
    bool hasReceivedReward() const { return hasReceivedReward_; }
    /// Seconds the last load took.
    float adLoadedTime() const { return adLoadedTime_; }

protected:
    void SetLoaded(bool loaded);
    /// Marks a load request: fetching, its request time.
    void BeginFetch();
    Analytics::HalvixAnalytics* analytics_;
    std::string placement_;
    std::optional<Analytics::EventParams> extras_;
    bool isFetching_ = false;
    bool hasReceivedReward_ = false;
    float requestedTime_ = 0.0f;
    float adLoadedTime_ = 0.0f;
    bool destroyed_ = false;

private:
    std::string mediation_;
    std::string adUnit_;
    bool autoFetch_;
    bool isLoaded_ = false;
};

class BannerAd {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Ads.BannerAd";
    static constexpr std::string_view TAG = "BannerAd";

    /// Analytics is not owned and may be null; the auto-show flag is not kept.
    BannerAd(Analytics::HalvixAnalytics* analytics, std::string adUnit, bool /*autoShow*/)
        : analytics_(analytics), adUnit_(std::move(adUnit)) {}
    virtual ~BannerAd() = default;
    BannerAd(const BannerAd&) = delete;
    BannerAd& operator=(const BannerAd&) = delete;

    virtual std::string_view Mediation() const = 0;
    /// Creates the banner with the SDK.
    virtual void InitializeAd() {}
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void StopAutoRefresh() = 0;
    virtual void StartAutoRefresh() = 0;
    /// Detaches the unit: clears the events without calling them.
    virtual void Destroy();

    void OnAdFailedCallback(std::string_view error);
    /// Loaded, OnAdShown(height), and a banner refresh for analytics.
    void OnAdLoadedCallback(float height);
    void OnAdClickedCallback();
    void DebugLog(std::string_view message) const;

    /// A banner loaded; its height in pixels.
    Engine::Event<float> OnAdShown;
    Engine::Event<> OnAdClicked;
    Engine::Event<> OnAdFailed;

    const std::string& AdUnit() const { return adUnit_; }
    bool IsShowing() const { return isShowing_; }
    bool IsLoaded() const { return isLoaded_; }

protected:
    Analytics::HalvixAnalytics* analytics_;
    bool isShowing_ = false;
    bool isLoaded_ = false;

private:
    std::string adUnit_;
};

// ---------------------------------------------------------------------------------------------------------
// Offline units: no mediation SDK, so nothing ever loads.

class OfflineInterstitialAd final : public HalvixInterstitialAd {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Ads.OfflineInterstitialAd";
    using HalvixInterstitialAd::HalvixInterstitialAd;
    std::string_view Mediation() const override { return "Offline"; }
    void Fetch() override {}
    /// Nothing is ready: the chain completes at once with false.
    void Show(std::string_view placement) override;
};

class OfflineRewardedVideoAd final : public RewardedVideoAd {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Ads.OfflineRewardedVideoAd";
    using RewardedVideoAd::RewardedVideoAd;
    void Fetch() override {}
    /// Nothing is ready: the chain completes at once with false.
    void Show(std::string_view placement, const Analytics::EventParams*) override;
};

class OfflineBannerAd final : public BannerAd {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Ads.OfflineBannerAd";
    using BannerAd::BannerAd;
    std::string_view Mediation() const override { return "Offline"; }
    void Show() override { isShowing_ = true; }
    void Hide() override { isShowing_ = false; }
    void StopAutoRefresh() override {}
    void StartAutoRefresh() override {}
};

}  // namespace HalvixGames::Framework::Ads
