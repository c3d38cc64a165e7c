#include "services/ads/AdServiceInstaller.h"

#include <memory>
#include <string>

#include "../common/SettingsReads.h"
#include "engine/log.h"
#include "services/ads/AdService.h"
#include "services/ads/OfflineAdService.h"
#include "services/analytics/HalvixAnalytics.h"
#include "services/rating/RatingService.h"

namespace HalvixGames::Framework::Ads {

void AdServiceInstaller::InstallBindings() {
    Inject::Container& c = container();
    Engine::Debug::Log("mediationType" + std::string(kMediation));

    c.Bind<BannerAd>()
        .FromMethod([](Inject::Container& in) -> std::unique_ptr<BannerAd> {
            HalvixFrameworkSettings* s = SettingsReads::From(in);
            return std::make_unique<OfflineBannerAd>(in.TryResolve<Analytics::HalvixAnalytics>(),
                                                     SettingsReads::AdUnits(s).banner, SettingsReads::AutoShowBanner(s));
        })
        .AsSingle();
    c.Bind<HalvixInterstitialAd>()
        .FromMethod([](Inject::Container& in) -> std::unique_ptr<HalvixInterstitialAd> {
            return std::make_unique<OfflineInterstitialAd>(in.TryResolve<Analytics::HalvixAnalytics>(),
                                                           SettingsReads::AdUnits(SettingsReads::From(in)).interstitial,
                                                           true);
        })
        .AsSingle();
    c.Bind<RewardedVideoAd>()
        .FromMethod([](Inject::Container& in) -> std::unique_ptr<RewardedVideoAd> {
            // The mediation label slot receives the ad-unit id too.
            const std::string id = SettingsReads::AdUnits(SettingsReads::From(in)).rewarded;
            return std::make_unique<OfflineRewardedVideoAd>(in.TryResolve<Analytics::HalvixAnalytics>(), id, id, true);
        })
        .AsSingle();
    c.Bind<AdService>()
        .FromMethod([](Inject::Container& in) -> std::unique_ptr<AdService> {
            return std::make_unique<OfflineAdService>(SettingsReads::From(in), in.TryResolve<Analytics::HalvixAnalytics>(),
                                                      in.TryResolve<Rating::RatingService>(), in.Resolve<BannerAd>(),
                                                      in.Resolve<HalvixInterstitialAd>(), in.Resolve<RewardedVideoAd>());
        })
        .AsSingle();
}

}  // namespace HalvixGames::Framework::Ads
