// The framework facade: tester skips, banner state, level reporting, rating and notifications forwarding,
// and what it does before the handler or the ad service exists.

#include <gtest/gtest.h>

#include "boot_test_support.h"
#include "services/ads/AdService.h"
#include "services/notifications/GameNotifications.h"

namespace {

using boot_test::BootRun;
using boot_test::HandlerRig;
using HalvixGames::Framework::HalvixFramework;
using HalvixGames::Framework::HalvixFrameworkHandler;
namespace Analytics = HalvixGames::Framework::Analytics;

// The run is built in the constructor, but the rig stays empty until a test calls Started(). A
// test that skips Started() therefore sees the facade without any handler, which is the state the
// first test needs.
struct HalvixFacade : boot_test::BootTest {
    std::optional<BootRun> run;
    std::optional<HandlerRig> rig;

    HalvixFacade() { run.emplace(folder); }
    ~HalvixFacade() override {
        // The rig goes before the run it was built on, so nothing it holds is taken down after the
        // run has gone.
        rig.reset();
        run.reset();
    }
    /// A handler that has finished its start-up.
    HalvixFrameworkHandler* Started() {
        rig.emplace();
        HalvixFrameworkHandler* h = rig->CreateHandler();
        // Start-up is spread over run time, so the handler is not initialized straight after
        // CreateHandler. The check that follows is an EXPECT: a start-up that did not finish marks
        // the test failed but still returns the handler.
        run->Seconds(1.0);
        EXPECT_TRUE(h->IsInitialized());
        return h;
    }
};

TEST_F(HalvixFacade, BeforeTheHandlerOnlyTheSafeCallsAnswer) {
    EXPECT_EQ(HalvixFramework::frameworkHandler(), nullptr);
    EXPECT_FALSE(HalvixFramework::ReadyToShowRating(true));
    HalvixFramework::ForceShowRating();  // nothing to do
    // The reachability fact is the only thing changed between the two checks, so the facade must
    // read it at each call and not keep an earlier answer.
    run->facts.internetReachability = Engine::NetworkReachability::ReachableViaCarrierDataNetwork;
    EXPECT_TRUE(HalvixFramework::HasInternetReachability());
    run->facts.internetReachability = Engine::NetworkReachability::NotReachable;
    EXPECT_FALSE(HalvixFramework::HasInternetReachability());

    // Advertisement and analytics calls do nothing but a warning; completions get false at once.
    std::vector<bool> results;
    // The started callback must not run, because no ad is shown. The completion runs inside the
    // call itself: no run time passes before the results are compared.
    HalvixFramework::ShowInterstitial("p", [&](bool ok) { results.push_back(ok); }, [] { FAIL() << "started"; }, true);
    HalvixFramework::ForceToShowInterstitial([&](bool ok) { results.push_back(ok); });
    HalvixFramework::TrackEvent("early");
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    // One line for each of the two interstitial calls. TrackEvent misses a different service and
    // has a line of its own.
    EXPECT_EQ(run->LogCount("called before the ad service exists"), 2u);
    EXPECT_EQ(run->LogCount("TrackEvent called before the analytics service exists"), 1u);
    // Without a handler there is no id to give back, so the caller gets an empty optional.
    EXPECT_EQ(HalvixFramework::SendNotification("t", "b", Engine::DateTime()), std::nullopt);

    // Settings without a handler: the authored values, in a copy of their own, with one warning.
    HalvixFrameworkSettings& settings = HalvixFramework::Settings();
    // The same address on a second read shows that the stand-alone copy is made once and kept. The
    // two reads so far also share the single warning counted next.
    EXPECT_EQ(&HalvixFramework::Settings(), &settings);
    EXPECT_EQ(run->LogCount("Settings read before the framework handler exists"), 1u);
    // Because the address differs from the loaded resource, changes made through the facade do not
    // reach the asset.
    EXPECT_NE(&settings, Engine::Resources::Load<HalvixFrameworkSettings>("HalvixFrameworkSettings"));
}

TEST_F(HalvixFacade, SettingsAreTheHandlersInMemoryCopy) {
    Started();
    HalvixFrameworkSettings& settings = HalvixFramework::Settings();
    // Once a handler exists the facade hands out the object the rig holds, not a further copy.
    // That is why the field written below is seen by the next Settings() call.
    EXPECT_EQ(&settings, rig->settings);
    boot_test::SetField(settings, "hasAdOnGameSceneReload", "false");
    EXPECT_FALSE(HalvixFramework::Settings().HasAdOnGameSceneReload());
    EXPECT_EQ(run->LogCount("Settings read before"), 0u);
}

TEST_F(HalvixFacade, TesterSkipsCompleteAtOnceWithoutTheAdService) {
    HalvixFrameworkHandler* h = Started();
    // The count is static and may already have been raised during start-up, so the test compares
    // with this reading instead of with zero.
    const int ratingChecks = HalvixGames::Framework::Rating::RatingService::checkToShowRatingCount();
    HalvixFramework::IsInterstitialSkipped = true;
    HalvixFramework::IsRewardedSkipped = true;
    std::vector<bool> results;
    bool started = false;
    // A skipped ad reports success to its completion, so the game carries on as if the ad had been
    // watched, but the started callback stays silent.
    HalvixFramework::ShowInterstitial("p", [&](bool ok) { results.push_back(ok); }, [&] { started = true; }, true);
    // Null callbacks are accepted on the skip path. This call adds no result, yet it brings the
    // skip line count to two.
    HalvixFramework::ShowInterstitial("p", nullptr, nullptr, true);  // only the line
    HalvixFramework::ShowRewardedVideo("r", [&](bool ok) { results.push_back(ok); });
    EXPECT_EQ(results, (std::vector<bool>{true, true}));
    EXPECT_FALSE(started);
    EXPECT_EQ(run->LogCount("Tester skipped interstitial video."), 2u);
    EXPECT_EQ(run->LogCount("Tester skipped rewarded video."), 1u);
    // Skipping must not count as an occasion to check for the rating prompt.
    EXPECT_EQ(HalvixGames::Framework::Rating::RatingService::checkToShowRatingCount(), ratingChecks);
    EXPECT_EQ(h->AdsService()->lastInterstitialPlacementName(), "");

    // Switched off again, the ad service decides (the offline units never load).
    HalvixFramework::IsInterstitialSkipped = false;
    HalvixFramework::ShowInterstitial("p", [&](bool ok) { results.push_back(ok); });
    // The rewarded skip is still on, but it has no effect on interstitials. This third result is
    // the service's own answer, and it also arrives within the call.
    EXPECT_EQ(results.back(), false);
}

TEST_F(HalvixFacade, BannerStateFollowsTheAdServiceEvents) {
    HalvixFrameworkHandler* h = Started();
    std::vector<float> loaded;
    int failed = 0;
    // These are the facade's own events. The test listens here and raises the events of the ad
    // service below, so each value received has passed through the forwarding.
    HalvixFramework::OnBannerLoaded().Connect([&](float height) { loaded.push_back(height); });
    HalvixFramework::OnBannerFailed().Connect([&] { ++failed; });

    h->AdsService()->OnBannerLoaded.Raise(120.0f);
    h->AdsService()->OnBannerLoaded.Raise(150.0f);
    EXPECT_EQ(loaded, (std::vector<float>{120.0f, 150.0f}));
    EXPECT_TRUE(HalvixFramework::IsBannerLoaded);
    // The latest height replaces the earlier one: 120 and then 150 leaves 150.
    EXPECT_EQ(HalvixFramework::BannerHeight, 150.0f);

    // HideBanner raises the failure without touching the loaded flag.
    HalvixFramework::HideBanner();
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(HalvixFramework::IsBannerLoaded);

    // A failure coming from the service does clear the loaded flag, unlike HideBanner. The height
    // is left at its last value, so BannerHeight alone does not tell whether a banner is loaded.
    h->AdsService()->OnBannerFailed.Raise();
    EXPECT_EQ(failed, 2);
    EXPECT_FALSE(HalvixFramework::IsBannerLoaded);
    EXPECT_EQ(HalvixFramework::BannerHeight, 150.0f);

    std::vector<bool> availability;
    HalvixFramework::OnRewardedAvailabilityChanged().Connect([&](bool v) { availability.push_back(v); });
    // This listener stores the opposite of what it gets, to tell the two events apart. Raising
    // true on both must give true, then false; crossed forwarders would give false, then true.
    HalvixFramework::OnInterstitialAvailabilityChanged().Connect([&](bool v) { availability.push_back(!v); });
    h->AdsService()->OnRewardedAvailabilityChanged.Raise(true);
    h->AdsService()->OnInterstitialAvailabilityChanged.Raise(true);
    EXPECT_EQ(availability, (std::vector<bool>{true, false}));

    // A second Init rewires instead of doubling the forwarders.
    HalvixFramework::Init();
    h->AdsService()->OnBannerLoaded.Raise(90.0f);
    // Two loads were recorded before the second Init and this one makes three. A forwarder
    // connected twice would make it four.
    EXPECT_EQ(loaded.size(), 3u);
}

TEST_F(HalvixFacade, GamePlayedCountsTowardTheInterstitialOnlyWhenAllowed) {
    HalvixFrameworkHandler* h = Started();
    auto& conditions = h->AdsService()->displayConditions();
    const int before = conditions.gamesPlayedSinceLastInterstitial();
    HalvixFramework::OnGameStarted(3, "level_3", Analytics::StartType::First);
    // The last argument decides whether the level end counts toward the next interstitial. With
    // false the counter must stay where it was before the game started.
    HalvixFramework::OnGamePlayed(3, "level_3", Analytics::EndType::Success, nullptr, false);
    EXPECT_EQ(conditions.gamesPlayedSinceLastInterstitial(), before);
    HalvixFramework::OnGamePlayed(3, "level_3", Analytics::EndType::Fail, nullptr, true);
    EXPECT_EQ(conditions.gamesPlayedSinceLastInterstitial(), before + 1);
    // Both level ends reached analytics.
    EXPECT_EQ(run->env.log().Count("game_analytics.new_progression_event"), 3u);
}

TEST_F(HalvixFacade, NotificationsAndRatingForward) {
    HalvixFrameworkHandler* h = Started();
    auto* service = h->NotificationService();
    ASSERT_TRUE(service->isInitialized());
    // Two notifications are scheduled so that cancelling by id can be told from cancelling
    // everything: removing 5 must leave 6.
    for (int id : {5, 6}) {
        auto n = service->CreateNotification();
        n->SetId(id);
        n->SetTitle("n");
        // Delivery times are taken from the run's clock, not the machine's, so they lie in the
        // future for the service under test.
        n->SetDeliveryTime(run->clock->LocalNow().AddHours(1));
        service->ScheduleNotification(n);
    }
    HalvixFramework::CancelAllNotification(5);
    ASSERT_EQ(service->PendingNotifications().size(), 1u);
    EXPECT_EQ(service->PendingNotifications()[0]->Notification()->Id(), 6);

    const std::optional<int> sent =
        HalvixFramework::SendNotification("Title", "Body", run->clock->LocalNow().AddHours(2), "Sub", 3, true);
    ASSERT_TRUE(sent.has_value());
    ASSERT_EQ(service->PendingNotifications().size(), 2u);
    // The new notification is appended after id 6, hence index 1. The reference points into the
    // pending list, so it has to be read before the list is emptied below.
    const auto& pending = *service->PendingNotifications()[1];
    EXPECT_TRUE(pending.Reschedule);
    EXPECT_EQ(pending.Notification()->Title(), "Title");
    EXPECT_EQ(pending.Notification()->BadgeNumber(), std::optional<int>(3));
    EXPECT_EQ(pending.Notification()->Group(), "defaultId");
    HalvixFramework::CancelAllNotifications();
    EXPECT_TRUE(service->PendingNotifications().empty());

    // The expected answer is asked from the service itself, so this checks the forwarding and not
    // the rating rules.
    EXPECT_EQ(HalvixFramework::ReadyToShowRating(false), h->RatingService()->OnReadyToShowRating(false));
}

}  // namespace
