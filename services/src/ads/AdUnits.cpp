#include "services/ads/AdUnits.h"

namespace HalvixGames::Framework::Ads {

void HalvixInterstitialAd::Destroy() {
    OnComplete.Clear();
    OnAdClicked.Clear();
    OnAvailabilityChanged.Clear();
    OnAdFailed.Clear();
}

void HalvixInterstitialAd::SetLoaded(bool loaded) {
    if (isLoaded_ == loaded) return;
    isLoaded_ = loaded;
    OnAvailabilityChanged.Raise(loaded);
}

void RewardedVideoAd::Destroy() {
    OnComplete.Clear();
    OnAdFailed.Clear();
    OnAvailabilityChanged.Clear();
}

void RewardedVideoAd::SetLoaded(bool loaded) {
    if (isLoaded_ == loaded) return;
    isLoaded_ = loaded;
    OnAvailabilityChanged.Raise(loaded);
}

void BannerAd::Destroy() {
    OnAdShown.Clear();
    OnAdClicked.Clear();
    OnAdFailed.Clear();
}

void OfflineInterstitialAd::Show(std::string_view placement) {
    placement_ = std::string(placement);
    OnComplete.Invoke(false);
}

}  // namespace HalvixGames::Framework::Ads
