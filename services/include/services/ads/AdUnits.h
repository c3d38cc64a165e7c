#pragma once
// The three advertisement units as the ad service sees them: a unit wraps one format of the ad-mediation
// SDK for one ad-unit id, says whether an ad is ready, shows it and reports the end of the show through a
// one-shot completion chain. The offline units here never load, so no advertisement is ever shown.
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

    /// The completion chain of the current show (true when the ad ended).
    CompletionChain OnComplete;
    /// The loaded flag changed (new value).
    Engine::Event<bool> OnAvailabilityChanged;
    Engine::Event<> OnAdFailed;
    Engine::Event<> OnAdClicked;

    const std::string& AdUnit() const { return adUnit_; }
    bool autoFetch() const { return autoFetch_; }
    const std::string& placement() const { return placement_; }

protected:
    /// Sets the loaded flag, raising OnAvailabilityChanged only on a real change.
    void SetLoaded(bool loaded);
    Analytics::HalvixAnalytics* analytics_;
    std::string placement_;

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

protected:
    void SetLoaded(bool loaded);
    Analytics::HalvixAnalytics* analytics_;
    std::string placement_;
    std::optional<Analytics::EventParams> extras_;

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
    /// Nothing is ready: nothing happens.
    void Show(std::string_view, const Analytics::EventParams*) override {}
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
