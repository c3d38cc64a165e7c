/*
 * Runs the ad service with no mediation SDK behind it. Init finishes without waiting for anything
 * and hands over to OnInitialized, which connects the events of whichever ad objects exist to the
 * service's own events and then starts GameReadyToStart to request the first ads. Any of the three
 * ad objects may be null and is then skipped.
 */
#include "services/ads/OfflineAdService.h"

#include "tasks/combinators.h"

namespace HalvixGames::Framework::Ads {

Tasks::Task<void> OfflineAdService::Init(Engine::Transform*) {
    DebugLog("No mediation SDK in this build: advertisements never load.");
    isSdkInitialized_ = true;
    OnInitialized();
    co_return;
}

void OfflineAdService::OnInitialized() {
    // The connected() test keeps a repeated call from adding a second connection, which would
    // raise every change twice.
    if (interstitialAd_ != nullptr && !interstitialAvailability_.connected())
        interstitialAvailability_ = interstitialAd_->OnAvailabilityChanged.Connect(
            [this](bool loaded) { OnInterstitialAvailabilityChanged.Raise(loaded); });
    if (rewardedVideoAd_ != nullptr && !rewardedAvailability_.connected())
        rewardedAvailability_ = rewardedVideoAd_->OnAvailabilityChanged.Connect(
            [this](bool loaded) { OnRewardedAvailabilityChanged.Raise(loaded); });
    // bannerShown_ stands for both banner connections, since they are made together.
    if (bannerAd_ != nullptr && !bannerShown_.connected()) {
        // Through the hooks, so IsBannerLoaded and BannerHeight are current when the events are raised.
        bannerShown_ = bannerAd_->OnAdShown.Connect([this](float height) { OnBannerLoad(height); });
        bannerFailed_ = bannerAd_->OnAdFailed.Connect([this] { OnBannerFail(); });
    }
    // Comes after the connections so that a change raised during Fetch is already relayed.
    Tasks::Forget(GameReadyToStart());
}

Tasks::Task<void> OfflineAdService::GameReadyToStart() {
    InitializeBanner();
    if (interstitialAd_ != nullptr) interstitialAd_->Fetch();
    if (rewardedVideoAd_ != nullptr) rewardedVideoAd_->Fetch();
    co_return;
}

}  // namespace HalvixGames::Framework::Ads
