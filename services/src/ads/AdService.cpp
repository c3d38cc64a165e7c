/*
 * Turns the game's requests for banners, interstitials and rewarded videos into calls on three ad
 * units, and answers through callbacks. Completion handlers are queued on a unit's OnComplete
 * before Show is called, because a unit may complete inside Show. Banner requests that arrive
 * before isSdkInitialized_ is set are stored, and InitializeBanner settles them once the SDK runs.
 * The display conditions are consulted for ordinary interstitials and are updated by the
 * completion hooks of both full-screen formats.
 */
#include "services/ads/AdService.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <utility>

#include "../common/SettingsReads.h"
#include "framework/HalvixLog.h"
#include "services/rating/RatingService.h"

namespace HalvixGames::Framework::Ads {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

// The units and the rating service are kept as plain pointers and not deleted here, so they must
// outlive this object. They may be null, which is why the methods below test them before use.
AdService::AdService(HalvixFrameworkSettings* settings, Analytics::HalvixAnalytics* analytics,
                     Rating::RatingService* rating, BannerAd* bannerAd, HalvixInterstitialAd* interstitialAd,
                     RewardedVideoAd* rewardedVideoAd)
    : settings_(settings),
      analytics_(analytics),
      ratingService_(rating),
      bannerAd_(bannerAd),
      interstitialAd_(interstitialAd),
      rewardedVideoAd_(rewardedVideoAd),
      displayConditions_(settings) {}

void AdService::DebugLog(std::string_view message) const { HalvixLog::Log(TAG(), message); }

void AdService::OfferRating(bool isPlayerHappy) {
    if (ratingService_ != nullptr) ratingService_->OnReadyToShowRating(isPlayerHappy);
}

void AdService::OnBannerLoad(float bannerHeight) {
    // The flag and the height are stored before the event is raised, so a listener that reads them
    // back sees the new state.
    isBannerLoaded_ = true;
    bannerHeight_ = bannerHeight;
    OnBannerLoaded.Raise(bannerHeight);
}

void AdService::OnBannerFail() {
    isBannerLoaded_ = false;
    OnBannerFailed.Raise();
}

// Needs isSdkInitialized_ to be true already, otherwise ShowBanner would merely store the request
// again instead of showing the banner.
void AdService::InitializeBanner() {
    if (!SettingsReads::IsAdsEnabled(settings_)) {
        DebugLog("Ads are disabled in the settings: the banner is not displayed.");
        return;
    }
    if (bannerAd_ == nullptr) {
        DebugLog("No registered banner ad unit.");
        return;
    }
    // The unit has to create its banner before it can be shown or hidden below.
    bannerAd_->InitializeAd();
    // A request made before the start wins over the auto-show setting.
    const bool show = bannerRequestBeforeStart_.value_or(SettingsReads::AutoShowBanner(settings_));
    // An early HideBanner stores false, so even with auto-show on, value_or yields false and the
    // banner starts hidden. With no early request the setting decides.
    if (show) {
        ShowBanner();
    } else {
        // Calls the unit directly because HideBanner would stop at its bannerShown_ test, the flag
        // being still false here.
        bannerAd_->Hide();
    }
}

void AdService::ShowBanner() {
    if (!SettingsReads::IsAdsEnabled(settings_)) {
        DebugLog("Ads are disabled in the settings: the banner is not displayed.");
        return;
    }
    if (!isSdkInitialized_) {
        DebugLog("Banner will show after " + std::string(TAG()) + "  init");
        bannerShouldShow_ = true;
        // The latest early request wins: ShowBanner followed by HideBanner leaves false here.
        bannerRequestBeforeStart_ = true;
        return;
    }
    if (bannerAd_ == nullptr) {
        DebugLog("No registered banner ad unit.");
    } else if (bannerShown_) {
        DebugLog("Banner is already showing");
    } else {
        // Records that showing was asked for, not that an ad has loaded, so a repeated call is
        // ignored even while the banner is still loading.
        bannerShown_ = true;
        DebugLog("Showing banner ...");
        bannerAd_->Show();
    }
}

// Does not look at the ads setting, so a banner already on screen can still be removed after ads
// are turned off.
void AdService::HideBanner() {
    if (!isSdkInitialized_) {
        DebugLog("Banner will no longer show after " + std::string(TAG()) + " init");
        bannerShouldShow_ = false;
        bannerRequestBeforeStart_ = false;
        return;
    }
    if (bannerAd_ == nullptr) {
        DebugLog("No registered banner ad unit.");
    } else if (!bannerShown_) {
        DebugLog("Banner is not displayed");
    } else {
        bannerShown_ = false;
        DebugLog("Hiding banner ...");
        bannerAd_->Hide();
    }
}

void AdService::StartAutoRefresh() {
    if (bannerAd_ != nullptr) bannerAd_->StartAutoRefresh();
}

void AdService::StopAutoRefresh() {
    if (bannerAd_ != nullptr) bannerAd_->StopAutoRefresh();
}

// The first failing test decides and is logged. Past the refusal block the unit is known to be
// non-null and loaded.
void AdService::ShowInterstitial(std::string_view placement, CompleteCallback onComplete, StartCallback onStart,
                                 bool shouldCheckRating) {
    bool refused = true;
    if (!SettingsReads::IsAdsEnabled(settings_)) {
        DebugLog("Ads are disabled in the settings: the interstitial is not displayed.");
    } else if (interstitialAd_ == nullptr) {
        DebugLog("No registered interstitial ad unit.");
    } else if (!displayConditions_.AreConditionsMet()) {
        DebugLog("Interstitial ad display conditions are not met.");
    } else if (!interstitialAd_->IsLoaded()) {
        DebugLog("Interstitial ad is not loaded yet.");
    } else {
        refused = false;
    }
    if (refused) {
        // No ad will follow, so the rating prompt may be offered as to a happy player. The caller
        // still gets its answer, false, before this method returns.
        if (shouldCheckRating) OfferRating(true);
        if (onComplete) onComplete(false);
        return;
    }

    // Kept until GetCurrentPlacementNameAndClear hands it out.
    lastInterstitialPlacementName_ = std::string(placement);
    DebugLog("Displaying an interstitial ad ...");
    if (onStart) onStart();
    // The pacing hook always runs before the caller's callback.
    interstitialAd_->OnComplete.Append([this](bool shown) { displayConditions_.InterstitialDisplayed(shown); });
    interstitialAd_->OnComplete.Append(std::move(onComplete));
    // Not happy: no prompt while an ad is about to show.
    if (shouldCheckRating) OfferRating(false);
    interstitialAd_->Show(placement);
    lastAdShowTime_ = Engine::Clock::UtcNow();
}

// Skips the ads setting, the display conditions and the rating offer; a loaded unit is enough. The
// pacing hook is still queued, so an ad shown this way delays the next ordinary interstitial.
void AdService::ForceToShowInterstitial(CompleteCallback onComplete) {
    if (interstitialAd_ != nullptr && interstitialAd_->IsLoaded()) {
        DebugLog("Displaying an interstitial ad ...");
        interstitialAd_->OnComplete.Append([this](bool shown) { displayConditions_.InterstitialDisplayed(shown); });
        interstitialAd_->OnComplete.Append(std::move(onComplete));
        interstitialAd_->Show("");
        return;
    }
    DebugLog(interstitialAd_ != nullptr ? "Interstitial ad is not loaded yet." : "No registered interstitial ad unit.");
    if (onComplete) onComplete(false);
}

void AdService::ShowRewarded(std::string_view placement, CompleteCallback onComplete, const Analytics::EventParams* extras) {
    if (rewardedVideoAd_ != nullptr && rewardedVideoAd_->IsLoaded()) {
        DebugLog("Displaying a rewarded video ad ...");
        // Queued ahead of the caller's callback, so if that callback asks for an interstitial, the
        // conditions already count this video.
        rewardedVideoAd_->OnComplete.Append([this](bool earned) { displayConditions_.RewardedVideoDisplayed(earned); });
        rewardedVideoAd_->OnComplete.Append(std::move(onComplete));
        rewardedVideoAd_->Show(placement, extras);
        lastAdShowTime_ = Engine::Clock::UtcNow();
        return;
    }
    DebugLog(rewardedVideoAd_ != nullptr ? "Rewarded video ad is not loaded yet." : "No registered rewarded video ad unit.");
    if (onComplete) onComplete(false);
}

bool AdService::HasInterstitial() const { return interstitialAd_ != nullptr && interstitialAd_->IsLoaded(); }

bool AdService::HasRewardedVideo() const { return rewardedVideoAd_ != nullptr && rewardedVideoAd_->IsLoaded(); }

int AdService::GetSecondsSinceLastAd() const {
    // Whole seconds, truncated: 2.9 seconds give 2. The result can be negative if the clock was
    // set back after the last ad.
    const long long seconds = (Engine::Clock::UtcNow() - lastAdShowTime_).ticks / Engine::TimeSpan::TicksPerSecond;
    // The tick difference can exceed an int, for instance when the stored time lies many decades
    // back, so it is clamped before the cast.
    if (seconds > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (seconds < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(seconds);
}

void AdService::DestroyAds() {
    if (bannerAd_ != nullptr) bannerAd_->Destroy();
    if (interstitialAd_ != nullptr) interstitialAd_->Destroy();
    if (rewardedVideoAd_ != nullptr) rewardedVideoAd_->Destroy();
}

void AdService::IncreaseInterstitialCounter() { displayConditions_.IncreaseInterstitialCounter(); }

std::string AdService::GetCurrentPlacementNameAndClear(std::string_view adFormat) {
    const std::string format = Lower(adFormat);
    // Tested first, so a format such as "REWARDED_INTERSTITIAL" takes the rewarded placement. That
    // name stays in the unit, while the interstitial name below is emptied as it is returned.
    if (format.find("rewarded") != std::string::npos) return rewardedVideoAd_ ? rewardedVideoAd_->placement() : std::string();
    if (format.find("nterstitial") != std::string::npos) return std::exchange(lastInterstitialPlacementName_, std::string());
    return {};
}

// The pointer leads into the unit's own optional, so it is good until the next rewarded Show
// replaces the extras. Use it at once and do not store it.
const Analytics::EventParams* AdService::GetExtraImpressionParams(std::string_view adFormat) const {
    if (rewardedVideoAd_ == nullptr || Lower(adFormat).find("rewarded") == std::string::npos) return nullptr;
    const auto& extras = rewardedVideoAd_->extras();
    return extras ? &*extras : nullptr;
}

}  // namespace HalvixGames::Framework::Ads
