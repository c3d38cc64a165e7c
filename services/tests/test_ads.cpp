// The ad service's rules over the offline units and over scripted units: the interstitial gates and their
// lines, the pacing rule, callback chaining, the banner bookkeeping and the rating occasions.

#include "inject/container.h"
#include "services/ads/AdService.h"
#include "services/ads/AdServiceInstaller.h"
#include "services/ads/OfflineAdService.h"
#include "services/rating/RatingService.h"
#include "services_test_util.h"

using namespace HalvixGames::Framework;
using namespace HalvixGames::Framework::Ads;
using namespace services_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// An interstitial unit the test loads and completes by hand.
class ScriptedInterstitial final : public HalvixInterstitialAd {
public:
    using HalvixInterstitialAd::HalvixInterstitialAd;
    // Starts false, so each test has to open the load gate itself.
    bool loaded = false;
    std::vector<std::string> shows;
    std::string_view Mediation() const override { return "Scripted"; }
    void Fetch() override {}
    // Records the placement and nothing more. The ad stays open until the test calls Close, which
    // lets a test look at the state between showing and closing.
    void Show(std::string_view placement) override { shows.emplace_back(placement); }
    bool IsLoaded() const override { return loaded; }
    void Close() { OnComplete.Invoke(true); }
};

// The rewarded counterpart, whose Close says whether the reward was earned. Show copies the
// placement and the extras into the base class fields, so the caller's extras need not outlive the
// call, and a null pointer clears those of an earlier show.
class ScriptedRewarded final : public RewardedVideoAd {
public:
    using RewardedVideoAd::RewardedVideoAd;
    bool loaded = false;
    std::vector<std::string> shows;
    void Fetch() override {}
    void Show(std::string_view placement, const Analytics::EventParams* extras) override {
        shows.emplace_back(placement);
        placement_ = std::string(placement);
        extras_ = extras ? std::optional<Analytics::EventParams>(*extras) : std::nullopt;
    }
    bool IsLoaded() const override { return loaded; }
    void Close(bool earned) { OnComplete.Invoke(earned); }
};

// Counts the answers as well as keeping the last one, so a test can tell a callback that never ran
// from one that ran twice. The callback captures this, so the Outcome has to stay in place until
// the ad has closed.
struct Outcome {
    int calls = 0;
    std::optional<bool> last;
    AdService::CompleteCallback Callback() {
        return [this](bool v) {
            ++calls;
            last = v;
        };
    }
};

// The service receives plain pointers to the settings, the rating service and the units. It is
// therefore declared last: members are destroyed in reverse order, so it goes before anything it
// points to.
struct AdServiceTest : ServicesFixture {
    HalvixFrameworkSettings* settings = NewSettings();
    Rating::RatingService rating{settings};
    OfflineBannerAd banner{nullptr, "banner-id", true};
    ScriptedInterstitial interstitial{nullptr, "interstitial-id", true};
    ScriptedRewarded rewarded{nullptr, "rewarded-id", "rewarded-id", true};
    OfflineAdService ads{settings, nullptr, &rating, &banner, &interstitial, &rewarded};

    AdServiceTest() { rating.Initialize(); }

    // Takes a point on the run's clock, not a length: called at 11 s, RunUntil(30) runs 19 s in
    // quarter-second frames. The target must not lie before the present time.
    void RunUntil(float seconds) { rt.RunFor(seconds - Engine::Time::realtimeSinceStartup(), 0.25f); }
    std::vector<std::string> ServiceLines() const { return Messages(OfflineAdService::kTag); }
    std::vector<std::string> PacingLines() const { return Messages(InterstitialAdDisplayConditions::TAG); }
    // A first interstitial shown and closed, so later requests follow the regular rule.
    void FirstInterstitialDone() {
        // One second past the 10 s that must be played before a first interstitial.
        RunUntil(11.0f);
        interstitial.loaded = true;
        ads.ShowInterstitial("levelcompleted_interstitial");
        // Closing at 11 s starts the 20 s wait that the regular rule measures; later tests count
        // from this moment.
        interstitial.Close();
        lines.clear();
    }
};

// Walks one placement through both sides of the 10 s limit: refused at 9 s with an immediate
// false, shown at 11 s with the answer held back until the ad closes.
TEST_F(AdServiceTest, FreshInstallRefusesTheEarlyInterstitialWithAHappyRatingOccasionAndShowsItLater) {
    RunUntil(9.0f);
    interstitial.loaded = true;
    Outcome early;
    ads.ShowInterstitial("gamescenereloaded_interstitial", early.Callback(), {}, true);

    // A refusal answers before ShowInterstitial returns, so a caller that waits for the callback
    // to go on is not left hanging.
    EXPECT_EQ(early.calls, 1);
    EXPECT_EQ(early.last, false);
    EXPECT_THAT(PacingLines(),
                ElementsAre("Not showing interstitial (only played 9s / 10s and at level: 0 / 0before first interstitial)."));
    EXPECT_THAT(ServiceLines(), ElementsAre("Interstitial ad display conditions are not met."));
    EXPECT_EQ(Rating::RatingService::showCount(), 1) << "the happy occasion attempted the first prompt (threshold 1)";
    EXPECT_TRUE(interstitial.shows.empty());

    lines.clear();
    RunUntil(11.0f);
    Outcome shown;
    int started = 0;
    // The third argument runs when the ad starts and the second when it closes, which is why
    // started is 1 while shown.calls is still 0.
    ads.ShowInterstitial("gamescenereloaded_interstitial", shown.Callback(), [&] { ++started; }, true);

    EXPECT_THAT(PacingLines(), ElementsAre("Showing first interstitial after 11s / 10s"));
    EXPECT_THAT(ServiceLines(), ElementsAre("Displaying an interstitial ad ..."));
    EXPECT_EQ(started, 1);
    EXPECT_THAT(interstitial.shows, ElementsAre("gamescenereloaded_interstitial"));
    EXPECT_EQ(shown.calls, 0) << "the caller hears back when the ad closes";
    EXPECT_EQ(ads.lastInterstitialPlacementName(), "gamescenereloaded_interstitial");

    interstitial.Close();
    EXPECT_EQ(shown.last, true);
    EXPECT_TRUE(InterstitialAdDisplayConditions::IsFirstInterstitialDisplayed());
    EXPECT_FLOAT_EQ(ads.displayConditions().lastInterstitialTime(), 11.0f);
    // The first close has used up the callback chain, so a repeated close from the unit does not
    // reach the caller again.
    interstitial.Close();
    EXPECT_EQ(shown.calls, 1) << "the chain runs once";
}

// The counter is raised to 1 first; reading 0 inside the caller's callback then proves that the
// pacing reset had already run. A caller that asks for another ad from its callback thus meets
// up-to-date pacing.
TEST_F(AdServiceTest, PacingHookRunsBeforeTheCallersCallback) {
    RunUntil(11.0f);
    interstitial.loaded = true;
    ads.IncreaseInterstitialCounter();
    bool pacingDoneFirst = false;
    ads.ShowInterstitial("p", [&](bool) { pacingDoneFirst = ads.displayConditions().gamesPlayedSinceLastInterstitial() == 0; });
    interstitial.Close();
    EXPECT_TRUE(pacingDoneFirst);
}

TEST_F(AdServiceTest, GatesRefuseInOrderWithTheirLines) {
    RunUntil(11.0f);
    struct Case {
        const char* name;
        const char* isAdsEnabled;
        bool loaded;
        const char* line;
    };
    // Each row fails one gate and passes the other: the ad is loaded while ads are switched off,
    // and ads are on while nothing is loaded. At 11 s the time limit is met as well, so the line
    // can come only from the gate under test.
    const Case cases[] = {
        {"ads switched off", "false", true, "Ads are disabled in the settings: the interstitial is not displayed."},
        {"not loaded", "true", false, "Interstitial ad is not loaded yet."},
    };
    for (const Case& c : cases) {
        lines.clear();
        SetField(*settings, "isAdsEnabled", c.isAdsEnabled);
        interstitial.loaded = c.loaded;
        Outcome o;
        ads.ShowInterstitial("p", o.Callback());
        EXPECT_EQ(o.last, false) << c.name;
        EXPECT_THAT(ServiceLines(), ElementsAre(c.line)) << c.name;
    }
    EXPECT_TRUE(interstitial.shows.empty());

    // Every unit and the rating service are null. Each of the three requests must still answer
    // false once and log its line, and the rating flag passed to ShowInterstitial must do no harm
    // without a rating service.
    OfflineAdService noUnits{settings, nullptr, nullptr, nullptr, nullptr, nullptr};
    lines.clear();
    Outcome o;
    noUnits.ShowInterstitial("p", o.Callback(), {}, true);
    noUnits.ShowRewarded("r", o.Callback());
    noUnits.ForceToShowInterstitial(o.Callback());
    EXPECT_EQ(o.calls, 3);
    EXPECT_EQ(o.last, false);
    EXPECT_THAT(ServiceLines(), ElementsAre("No registered interstitial ad unit.", "No registered rewarded video ad unit.",
                                            "No registered interstitial ad unit."));
    EXPECT_FALSE(noUnits.HasInterstitial());
    EXPECT_FALSE(noUnits.HasRewardedVideo());
}

// The wait since the last interstitial is required, and its limit is inclusive: 30 - 11 = 19 is
// refused, 31 - 11 = 20 passes. After that either the rewarded wait or the games count is enough,
// as 0 of 2 games shows. The rewarded time starts at -1, so 30 s of play reads as 31 s.
TEST_F(AdServiceTest, RegularRuleCountsTimeSinceTheLastInterstitial) {
    FirstInterstitialDone();  // closed at 11 s
    RunUntil(30.0f);
    ads.ShowInterstitial("p");
    EXPECT_THAT(PacingLines(), ElementsAre("Time since last interstitial ad : 19s / 20s", "Time since last rewarded video ad : 31s / 5s",
                                           "Games played since last interstitial ad : 0 / 2",
                                           "Conditions are not met, not showing an interstitial."));
    lines.clear();
    RunUntil(31.0f);
    ads.ShowInterstitial("p");
    EXPECT_THAT(PacingLines(),
                ElementsAre("Time since last interstitial ad : 20s / 20s", "Time since last rewarded video ad : 32s / 5s",
                            "Games played since last interstitial ad : 0 / 2",
                            "Time since last interstitial is OK to display a new one.",
                            "Time since last rewarded video or Games played since last interstitial is OK to display an interstitial."));
    // One show comes from the setup and one from the request at 31 s; the refused request at 30 s
    // added none.
    EXPECT_EQ(interstitial.shows.size(), 2u);
}

// A video closed without a reward leaves the pacing alone. One earned at 100 s holds interstitials
// back until 120 s: the request at 119 s is refused and the one at 120 s shown, although the last
// interstitial closed long before, at 11 s.
TEST_F(AdServiceTest, EarnedRewardedDelaysTheNextInterstitialAndAnUnearnedOneDoesNot) {
    FirstInterstitialDone();
    RunUntil(100.0f);
    rewarded.loaded = true;
    Outcome r;
    ads.ShowRewarded("gamewonmenuget_rewarded", r.Callback());
    rewarded.Close(false);
    EXPECT_EQ(r.last, false);
    EXPECT_FLOAT_EQ(ads.displayConditions().lastRewardedVideoTime(), -1.0f) << "no reward, no delay";

    ads.ShowRewarded("gamewonmenuget_rewarded", r.Callback());
    rewarded.Close(true);
    EXPECT_EQ(r.last, true);
    EXPECT_THAT(PacingLines(), ElementsAre("Rewarded Videos Delay Fullscreen is enabled. Delaying the next interstitial by 5..."));

    RunUntil(119.0f);
    // Kept as a baseline, because the setup has already shown one interstitial.
    const std::size_t before = interstitial.shows.size();
    ads.ShowInterstitial("p");
    EXPECT_EQ(interstitial.shows.size(), before);
    RunUntil(120.0f);
    ads.ShowInterstitial("p");
    EXPECT_EQ(interstitial.shows.size(), before + 1);
}

// The isAdsEnabled switch stops regular interstitials and banners, but not videos the player asks
// for or forced interstitials. The forced one also skips the time limit, as no frames have run
// yet.
TEST_F(AdServiceTest, SwitchedOffAdsStillServeRewardedVideosAndForcedInterstitials) {
    SetField(*settings, "isAdsEnabled", "false");
    rewarded.loaded = true;
    interstitial.loaded = true;
    lines.clear();
    ads.ShowRewarded("claim_good_object_rewarded");
    Outcome forced;
    ads.ForceToShowInterstitial(forced.Callback());
    EXPECT_THAT(ServiceLines(), ElementsAre("Displaying a rewarded video ad ...", "Displaying an interstitial ad ..."));
    EXPECT_THAT(interstitial.shows, ElementsAre("")) << "forced with an empty placement, before the first 10 s too";
    // Raised while the forced ad is open, so the 0 read after closing can come only from the
    // reset.
    ads.IncreaseInterstitialCounter();
    interstitial.Close();
    EXPECT_EQ(forced.last, true);
    EXPECT_EQ(ads.displayConditions().gamesPlayedSinceLastInterstitial(), 0) << "a forced ad still resets the pacing";
}

TEST_F(AdServiceTest, SecondsSinceLastAdCountFromShownAdsOnly) {
    // The largest int stands for "no ad counted yet", so a check for a minimum gap passes on a
    // fresh run.
    EXPECT_EQ(ads.GetSecondsSinceLastAd(), 2147483647);
    interstitial.loaded = true;
    ads.ForceToShowInterstitial();
    EXPECT_EQ(ads.GetSecondsSinceLastAd(), 2147483647) << "a forced interstitial is not counted";
    rewarded.loaded = true;
    ads.ShowRewarded("r");
    // The seconds come from the wall clock, not from frames, so the test moves the pinned clock.
    // 7.9 s is cut down to 7, not rounded to 8.
    clock->Advance(Engine::TimeSpan::FromSeconds(7.9));
    EXPECT_EQ(ads.GetSecondsSinceLastAd(), 7);
}

// Time and game ends must both be met. At 11 s the time is fine, yet 2 of 3 game ends refuse the
// ad; the third lets it through.
TEST_F(AdServiceTest, LevelsBeforeTheFirstInterstitialCountGameEndsOfThisRun) {
    SetField(*settings, "levelsBeforeFirstInterstitial", "3");
    RunUntil(11.0f);
    interstitial.loaded = true;
    ads.IncreaseInterstitialCounter();
    ads.IncreaseInterstitialCounter();
    ads.ShowInterstitial("p");
    EXPECT_THAT(PacingLines(), ElementsAre("Not showing interstitial (only played 11s / 10s and at level: 2 / 3before first interstitial)."));
    ads.IncreaseInterstitialCounter();
    ads.ShowInterstitial("p");
    EXPECT_EQ(interstitial.shows.size(), 1u);
}

TEST_F(AdServiceTest, RatingOccasionsFollowTheRequestOutcome) {
    SetField(*settings, "firstRatingThreshold", "3");
    // Run again because the fixture initialised the rating service under the default threshold,
    // before the field was changed to 3.
    rating.Initialize();
    RunUntil(11.0f);
    interstitial.loaded = true;
    ads.ShowInterstitial("a", {}, {}, true);  // shown: an unhappy occasion
    interstitial.Close();
    EXPECT_EQ(Rating::RatingService::checkToShowRatingCount(), 1);
    ads.ShowInterstitial("b", {}, {}, false);  // no rating check
    EXPECT_EQ(Rating::RatingService::checkToShowRatingCount(), 1);
    // Nothing has run since the close at 11 s, so the 20 s wait refuses this request.
    ads.ShowInterstitial("c", {}, {}, true);  // refused by pacing: a happy occasion
    EXPECT_EQ(Rating::RatingService::checkToShowRatingCount(), 2);
}

// Before Init, show and hide only record a wish, and the last one wins. After Init they act on the
// banner, and a repeated call finds the state already reached and just logs that.
TEST_F(AdServiceTest, BannerRequestsBeforeTheStartAreHonouredAtTheStartAndAfterItFollowTheShownFlag) {
    ads.ShowBanner();
    EXPECT_TRUE(ads.bannerShouldShow());
    ads.HideBanner();
    EXPECT_FALSE(ads.bannerShouldShow());
    EXPECT_THAT(ServiceLines(), ElementsAre("Banner will show after OfflineAdService  init",
                                            "Banner will no longer show after OfflineAdService init"));
    lines.clear();

    Tasks::Task<void> init = ads.Init(nullptr);
    ASSERT_TRUE(init.IsSucceeded());
    EXPECT_TRUE(ads.isSdkInitialized());
    EXPECT_FALSE(ads.IsBannerShowing()) << "the hide asked before the start wins over auto-show";
    ads.ShowBanner();
    ads.ShowBanner();
    ads.HideBanner();
    ads.HideBanner();
    EXPECT_THAT(ServiceLines(), ElementsAre("No mediation SDK in this build: advertisements never load.", "Showing banner ...",
                                            "Banner is already showing", "Hiding banner ...", "Banner is not displayed"));
    EXPECT_FALSE(banner.IsShowing());

    // Changed after Init on purpose: the setting is looked up at each request, so switching ads
    // off takes effect without a restart.
    SetField(*settings, "isAdsEnabled", "false");
    lines.clear();
    ads.ShowBanner();
    EXPECT_THAT(ServiceLines(), ElementsAre("Ads are disabled in the settings: the banner is not displayed."));
}

// With neither a show nor a hide asked beforehand, auto-show decides. The installer tests switch
// maxAutoShowBanner off and end with no banner.
TEST_F(AdServiceTest, WithoutARequestBeforeTheStartTheBannerFollowsAutoShow) {
    Tasks::Task<void> init = ads.Init(nullptr);
    ASSERT_TRUE(init.IsSucceeded());
    EXPECT_TRUE(ads.IsBannerShowing());
}

TEST_F(AdServiceTest, UnitEventsReachTheServiceEventsAfterInitWithTheBannerStateSetFirst) {
    std::vector<bool> availability;
    std::vector<std::pair<bool, float>> bannerSeen;
    ads.OnInterstitialAvailabilityChanged.Subscribe([&](bool v) { availability.push_back(v); });
    // The handler reads IsBannerLoaded during the event, so the recorded pair shows what a
    // subscriber sees at that moment; the flag must be updated before the event is passed on. The
    // -1 below is the test's own mark, since a failure carries no height.
    ads.OnBannerLoaded.Subscribe([&](float h) { bannerSeen.emplace_back(ads.IsBannerLoaded(), h); });
    ads.OnBannerFailed.Subscribe([&] { bannerSeen.emplace_back(ads.IsBannerLoaded(), -1.0f); });

    // Raised before Init, this is neither forwarded nor replayed later: the final list holds a
    // single true.
    interstitial.OnAvailabilityChanged.Raise(true);
    EXPECT_TRUE(availability.empty()) << "not forwarded before the start";
    Tasks::Task<void> init = ads.Init(nullptr);
    interstitial.OnAvailabilityChanged.Raise(true);
    banner.OnAdShown.Raise(150.0f);
    EXPECT_FLOAT_EQ(ads.BannerHeight(), 150.0f);
    banner.OnAdFailed.Raise();

    EXPECT_THAT(availability, ElementsAre(true));
    EXPECT_THAT(bannerSeen, ElementsAre(std::pair<bool, float>{true, 150.0f}, std::pair<bool, float>{false, -1.0f}));
}

// Reading a placement clears it, so the second read gives empty text. The format name is matched
// without regard to case, and BANNER has neither a placement nor extras.
TEST_F(AdServiceTest, PlacementOfTheLastInterstitialIsReadOnceAndRewardedExtrasByFormat) {
    RunUntil(11.0f);
    interstitial.loaded = true;
    ads.ShowInterstitial("vip_hair_interstitial");
    EXPECT_EQ(ads.GetCurrentPlacementNameAndClear("INTERSTITIAL"), "vip_hair_interstitial");
    EXPECT_EQ(ads.GetCurrentPlacementNameAndClear("interstitial"), "");
    rewarded.loaded = true;
    const Analytics::EventParams extras{{"placementID", "vip_hair_rewarded"}};
    ads.ShowRewarded("vip_hair_rewarded", {}, &extras);
    EXPECT_EQ(ads.GetCurrentPlacementNameAndClear("Rewarded"), "vip_hair_rewarded");
    ASSERT_NE(ads.GetExtraImpressionParams("REWARDED"), nullptr);
    EXPECT_EQ(*ads.GetExtraImpressionParams("REWARDED"), extras);
    EXPECT_EQ(ads.GetExtraImpressionParams("BANNER"), nullptr);
    EXPECT_EQ(ads.GetCurrentPlacementNameAndClear("BANNER"), "");
}

// --- the installer and the offline service ----------------------------------------------------------

struct AdInstallerTest : ServicesFixture {
    HalvixFrameworkSettings* settings = NewSettings();
    Inject::Container container;
    AdInstallerTest() {
        // The settings are bound before any test calls Install, since the installed bindings take
        // their unit ids and switches from them.
        container.Bind<HalvixFrameworkSettings>().FromInstance(settings);
        SetField(*settings, "maxAutoShowBanner", "false");
        // The mediation choice is a static call on the installer and not a binding; it is made
        // here so that Install finds it in place.
        AdServiceInstaller::UseMediation(AdServiceInstaller::kOfflineFilter);
    }
};

TEST_F(AdInstallerTest, BindsTheUnitsWithThePlatformIdsAndTheServiceAsSingles) {
    const Engine::FieldInfo* units = Engine::Registry::TypeOf<HalvixFrameworkSettings>()->FindField("maxSdkAdUnits");
    ASSERT_NE(units, nullptr);
    // Each unit has a different id per platform, so an id taken from the wrong unit or the wrong
    // platform shows up at once. The and- ids are expected because the fixture's facts describe
    // Android.
    ASSERT_TRUE(units->Set(*settings, nlohmann::json::parse(R"({
        "BannerAdUnit": {"iOS": "ios-b", "android": "and-b"},
        "InterstitialAdUnit": {"iOS": "ios-i", "android": "and-i"},
        "RewardedVideoAdUnit": {"iOS": "ios-r", "android": "and-r"}})")));

    AdServiceInstaller::Install(container);
    AdService* service = container.Resolve<AdService>();

    ASSERT_NE(dynamic_cast<OfflineAdService*>(service), nullptr);
    EXPECT_EQ(container.Resolve<AdService>(), service) << "one service";
    EXPECT_EQ(container.Resolve<BannerAd>()->AdUnit(), "and-b");
    EXPECT_EQ(container.Resolve<HalvixInterstitialAd>()->AdUnit(), "and-i");
    EXPECT_TRUE(container.Resolve<HalvixInterstitialAd>()->autoFetch());
    EXPECT_EQ(container.Resolve<RewardedVideoAd>()->adUnit(), "and-r");
    EXPECT_EQ(container.Resolve<RewardedVideoAd>()->mediation(), "and-r") << "the label slot gets the id too";
    EXPECT_TRUE(log.Contains("mediationTypeOffline"));
}

TEST_F(AdInstallerTest, OfflineServiceStartsAndAnswersEveryRequestFalseWithItsLines) {
    AdServiceInstaller::Install(container);
    AdService& ads = *container.Resolve<AdService>();
    ads.SetConsent(true);
    Tasks::Task<void> init = ads.Init(nullptr);
    ASSERT_TRUE(init.IsSucceeded());
    // Beyond the 10 s limit, so the interstitial can be refused only because nothing is loaded and
    // not because of pacing.
    rt.RunFor(11.0f, 0.25f);
    lines.clear();

    Outcome o;
    ads.ShowInterstitial("levelcompleted_interstitial", o.Callback(), {}, true);
    ads.ShowRewarded("gamewonmenuget_rewarded", o.Callback());
    ads.ForceToShowInterstitial(o.Callback());

    EXPECT_EQ(o.calls, 3);
    EXPECT_EQ(o.last, false);
    EXPECT_THAT(Messages(OfflineAdService::kTag), ElementsAre("Interstitial ad is not loaded yet.", "Rewarded video ad is not loaded yet.",
                                                              "Interstitial ad is not loaded yet."));
    EXPECT_FALSE(ads.HasInterstitial());
    EXPECT_FALSE(ads.HasRewardedVideo());
    EXPECT_FALSE(ads.IsBannerShowing()) << "auto-show switched off";
    ads.DestroyAds();
}

}  // namespace
