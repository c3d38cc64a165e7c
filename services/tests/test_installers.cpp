// The service installers together in one container, as the framework's injection setup runs them.

#include "framework/HalvixFrameworkData.h"
#include "inject/container.h"
#include "services/ads/AdService.h"
#include "services/ads/AdServiceInstaller.h"
#include "services/analytics/AnalyticsInstaller.h"
#include "services/analytics/DayIndexTracker.h"
#include "services/analytics/HalvixAnalytics.h"
#include "services/consent/GDPRInstaller.h"
#include "services/consent/HalvixGDPRService.h"
#include "services/notifications/NotificationInstaller.h"
#include "services/notifications/NotificationService.h"
#include "services/rating/RatingInstaller.h"
#include "services/rating/RatingService.h"
#include "services/tracking/AppTrackingInstaller.h"
#include "services/tracking/AppTrackingService.h"
#include "services_test_util.h"

using namespace HalvixGames::Framework;
using namespace services_test;

namespace {

// Puts one settings object and the installers' bindings into a real container, so the tests see
// services wired by type instead of built by hand. The container is given the address of the
// settings object, so a test changes a setting through the same pointer.
struct InstallersTest : ServicesFixture {
    HalvixFrameworkSettings* settings = NewSettings();
    Inject::Container container;

    // The settings are bound first and the roots are resolved last, once every binding exists.
    // Notifications must be installed before analytics, because the tickable test expects them in
    // that order. The ad installer is left out so that a test can add it afterwards.
    void InstallAll() {
        container.Bind<HalvixFrameworkSettings>().FromInstance(settings);
        GDPR::GDPRInstaller::Install(container);
        Rating::RatingInstaller::Install(container);
        Notifications::NotificationInstaller::Install(container);
        AppTracking::AppTrackingInstaller::Install(container);
        Analytics::AnalyticsInstaller::Install(container);
        container.ResolveRoots();
    }
};

TEST_F(InstallersTest, EachServiceIsOneSharedInstanceUnderItsContracts) {
    InstallAll();
    EXPECT_EQ(container.Resolve<GDPR::HalvixGDPRService>(), container.Resolve<GDPR::HalvixGDPRService>());
    EXPECT_EQ(container.Resolve<Rating::RatingService>(), container.Resolve<Rating::RatingService>());
    EXPECT_EQ(container.Resolve<Analytics::DayIndexTracker>(), container.Resolve<Analytics::DayIndexTracker>());
    EXPECT_EQ(container.Resolve<AppTracking::IAppTrackingService>(),
              static_cast<AppTracking::IAppTrackingService*>(container.Resolve<AppTracking::AppTrackingService>()));

    // The two per-frame services, in binding order, are the very instances resolved by type.
    const std::vector<Inject::ITickable*> ticking = container.ResolveAll<Inject::ITickable>();
    // An assertion, not an expectation, because the next lines index the list.
    ASSERT_EQ(ticking.size(), 2u);
    EXPECT_EQ(ticking[0], static_cast<Inject::ITickable*>(container.Resolve<Notifications::NotificationService>()));
    EXPECT_EQ(ticking[1], static_cast<Inject::ITickable*>(container.Resolve<Analytics::HalvixAnalytics>()));
}

TEST_F(InstallersTest, ServicesReadTheSettingsBoundInTheContainer) {
    // Both fields are written before InstallAll, so the services find them whether they read
    // settings when built or when initialised.
    SetField(*settings, "isAppRaterEnabled", "false");
    SetField(*settings, "authorizationType", "Manual");
    InstallAll();
    Rating::RatingService& rating = *container.Resolve<Rating::RatingService>();
    rating.Initialize();
    EXPECT_FALSE(rating.isEnabled());

    // Session 5 is past the first session, where permission is not requested anyway, so a count of
    // zero can only come from the Manual setting.
    HalvixFrameworkData::SetSessionCount(5);
    Tasks::Task<void> init = container.Resolve<Notifications::NotificationService>()->Initialize();
    EXPECT_EQ(env.log().Count("local_notifications.request_permission"), 0u) << "manual authorisation";
}

TEST_F(InstallersTest, AdServiceInstalledLaterUsesTheBoundHubAndRatingService) {
    InstallAll();
    // Installed after ResolveRoots has already run, so the container has to accept new bindings
    // late and connect them to services it already holds.
    Ads::AdServiceInstaller::Install(container);
    Ads::AdService& ads = *container.Resolve<Ads::AdService>();
    Rating::RatingService& rating = *container.Resolve<Rating::RatingService>();
    SetField(*settings, "firstRatingThreshold", "5");
    rating.Initialize();
    // The ad service has not been initialised, so the request is refused, yet it still reaches the
    // rating service and moves its count to 1.
    ads.ShowInterstitial("levelcompleted_interstitial", {}, {}, true);
    EXPECT_EQ(Rating::RatingService::checkToShowRatingCount(), 1) << "the refused request was an occasion";
}

TEST_F(ServicesFixture, InstalledWithoutSettingsTheServicesUseTheCodeDefaults) {
    // No settings are bound here, so both installers have to cope with a missing binding.
    Inject::Container c;
    Rating::RatingInstaller::Install(c);
    Ads::AdServiceInstaller::Install(c);
    Rating::RatingService& rating = *c.Resolve<Rating::RatingService>();
    rating.Initialize();
    EXPECT_TRUE(rating.isEnabled());
    EXPECT_EQ(rating.minimumGamesPlayed(), 5);
    EXPECT_EQ(c.Resolve<Ads::HalvixInterstitialAd>()->AdUnit(), "") << "no ad units without settings";
}

}  // namespace
