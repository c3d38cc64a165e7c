// The mediation adapter's units and handler over the ad-mediation stand-in: loads and back-off retries,
// shows with a single completion for each scripted answer, the banner's look, the start-up, the staged
// loading and the revenue reports.

#include <algorithm>

#include "inject/container.h"
#include "tasks/combinators.h"
#include "services/ads/AdServiceInstaller.h"
#include "services/ads/MaxSdkMediation.h"
#include "services/ads/ReflectionHelpers.h"
#include "services/analytics/HalvixAnalytics.h"
#include "services/rating/RatingService.h"
#include "services_test_util.h"

using namespace HalvixGames::Framework;
using namespace HalvixGames::Framework::Ads;
using namespace services_test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Sdk::AdAnswer;
using Sdk::AdFormat;

namespace {

// Records each completion value in call order. Comparing the whole vector checks the number of
// calls as well as the values, so a second completion fails a test just as a wrong value does.
struct Completions {
    std::vector<bool> results;
    // The callback holds a pointer to this object, so the object must stay in place for as long as
    // a unit may still call back. Several callbacks may share one recorder, and their results then
    // line up in the order they arrive.
    std::function<void(bool)> Callback() {
        return [this](bool v) { results.push_back(v); };
    }
};

// Reads the current script and replaces only its answer, so the other scripted values of that
// format are kept. The script belongs to the format, not to one ad unit.
void Answer(AdFormat format, AdAnswer answer) {
    Sdk::AdScript script = Sdk::Mediation::Script(format);
    script.answer = answer;
    Sdk::Mediation::SetScript(format, script);
}

struct UnitTest : ServicesFixture {
    HalvixFrameworkSettings* settings = NewSettings();
    // Declared after settings because members are initialised in declaration order and this one is
    // built from that pointer.
    Analytics::HalvixAnalytics analytics{settings, nullptr};

    /// Unit lines of a tag without the "<TAG> - Mediation: .. - AdUnit: .. - " head.
    std::vector<std::string> UnitLines(std::string_view tag) const {
        std::vector<std::string> out;
        for (const std::string& m : Messages(tag)) {
            // The search for the separator starts at the ad unit part, so earlier separators are
            // passed over. "T - Mediation: M - AdUnit: ab - Hide" gives "Hide", the 3 skipping " -
            // ". Without an ad unit part, or without a separator after it, the whole message is
            // kept.
            const std::size_t at = m.find(" - ", m.find("AdUnit: "));
            out.push_back(at == std::string::npos ? m : m.substr(at + 3));
        }
        return out;
    }
    // Counts in the current call log, not in the fixture's env, so it also works in tests that
    // create an environment of their own.
    static std::size_t Loads(std::string_view sdk) { return Sdk::CallLog::Current().Count(std::string(sdk) + ".load"); }
    bool Tracked(std::string_view event) const {
        const auto hub = Messages(Analytics::HalvixAnalytics::Tag);
        return std::any_of(hub.begin(), hub.end(), [&](const std::string& m) {
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test.
            return m.rfind("Tracking Regular Event : " + std::string(event), 0) == 0;
        });
    }
};

// --- interstitial ----------------------------------------------------------------------------------------

TEST_F(UnitTest, InterstitialLoadFailuresAreRetriedAfterTheGrowingDelaysWithOneWaitAtATime) {
    Answer(AdFormat::Interstitial, AdAnswer::NoFill);
    MaxSdkInterstitial unit(&analytics, "inter-unit-id", true);
    unit.AutoFetch();
    std::vector<double> requests;
    std::size_t seen = 0;
    // 240 quarter-second steps make 60 s, enough for the five waits of 1 + 2 + 5 + 10 + 25 = 43 s
    // plus the time each failing load takes.
    for (int i = 0; i < 4 * 60; ++i) {
        Quarters(1);
        // At most one new request may appear in a step; two would mean that two waits were running
        // side by side.
        EXPECT_LE(Loads("mediation.interstitial"), seen + 1);
        if (Loads("mediation.interstitial") > seen) {
            seen = Loads("mediation.interstitial");
            requests.push_back(Engine::Time::realtimeSinceStartup());
        }
    }
    ASSERT_GE(requests.size(), 6u);
    std::vector<double> gaps;
    // Each gap is a wait plus the time the load took to fail. The first gap less its 1 s wait
    // gives that load time, which is then taken off every gap. With a first gap of 1.75 s the load
    // time is 0.75 s, so a second gap of 2.75 s yields 2. The first entry therefore comes out as 1
    // and the rest are measured against it.
    for (std::size_t i = 1; i < 6; ++i) gaps.push_back(requests[i] - requests[i - 1] - (requests[1] - requests[0] - 1.0));
    EXPECT_THAT(gaps, ElementsAre(1, 2, 5, 10, 25));

    // A success returns the next wait to the first delay.
    Answer(AdFormat::Interstitial, AdAnswer::Fill);
    // The wait from the last failure is still running when the answer changes, so 70 s are allowed
    // for it to end and for the next load to succeed.
    Quarters(4 * 70);
    EXPECT_TRUE(unit.isLoaded());
    EXPECT_EQ(unit.backoff().AttemptCount(), 0);
    EXPECT_FALSE(unit.backoff().IsPending());
    const auto unitLines = UnitLines(HalvixInterstitialAd::TAG);
    // Exactly one load succeeded, so no further ad was requested while one was ready.
    EXPECT_EQ(std::count(unitLines.begin(), unitLines.end(), "OnAdLoadedCallback"), 1);
    EXPECT_EQ(unitLines.front(), "Creating an interstitial for ad unit ***id") << "ids are masked";
}

struct ShowCase {
    AdAnswer answer;
    std::vector<bool> completions;  // what the chain got
    bool timeoutForced;             // the 3 s timeout completed the show
    bool shownToAnalytics;
};

TEST_F(UnitTest, InterstitialShowsCompleteOnceForEachAnswer) {
    // A displayed ad completes with true. After a display failure the false comes from the
    // timeout, not from the failure itself. With a late display the timeout has already completed
    // the show, so the display that follows must not add a second result.
    const std::vector<ShowCase> cases = {
        {AdAnswer::Fill, {true}, false, true},
        {AdAnswer::DisplayFail, {false}, true, false},
        {AdAnswer::LateDisplay, {false}, true, true},
    };
    for (const ShowCase& c : cases) {
        // Each case gets its own environment and an empty line list, so the call counts and
        // messages checked below belong to this case alone.
        Sdk::Environment fresh;
        lines.clear();
        Answer(AdFormat::Interstitial, c.answer);
        MaxSdkInterstitial unit(&analytics, "inter-unit-id", true);
        unit.Fetch();
        Quarters(4);
        ASSERT_TRUE(unit.IsLoaded()) << ToText(c.answer);
        Completions done;
        unit.OnComplete.Append(done.Callback());
        unit.Show("levelcompleted_interstitial");
        // 20 s cover the 3 s timeout, a late display and the fetch that follows the show.
        Quarters(4 * 20);
        EXPECT_EQ(done.results, c.completions) << ToText(c.answer);
        const auto unitLines = UnitLines(HalvixInterstitialAd::TAG);
        const bool forced =
            std::find(unitLines.begin(), unitLines.end(), "Interstitial forced to complete after timeout") != unitLines.end();
        EXPECT_EQ(forced, c.timeoutForced) << ToText(c.answer);
        // This line is written whether or not the timeout fired, so its value is checked in every
        // case and not just its presence.
        EXPECT_NE(std::find(unitLines.begin(), unitLines.end(),
                            std::string("Interstitial show timeout: ") + (c.timeoutForced ? "True" : "False")),
                  unitLines.end());
        ASSERT_NE(fresh.log().Last("mediation.interstitial.show"), nullptr);
        EXPECT_EQ(fresh.log().Last("mediation.interstitial.show")->args["placement"], "levelcompleted_interstitial");
        EXPECT_GE(Loads("mediation.interstitial"), 2u) << "fetched again after the show";
        (void)c.shownToAnalytics;
        // Ends the unit while its environment and the recorder still exist, so no callback can
        // reach either of them after this pass.
        unit.Destroy();
    }
}

TEST_F(UnitTest, AShowWithoutAReadyAdDuringARetryWaitStartsNoSecondWait) {
    Answer(AdFormat::Interstitial, AdAnswer::NoFill);
    MaxSdkInterstitial unit(&analytics, "inter-unit-id", true);
    unit.Fetch();
    // The load fails at 0.75 s, so at 1 s a quarter of the wait has gone.
    Quarters(4);  // failed; the 1 s wait is under way
    ASSERT_TRUE(unit.backoff().IsPending());
    const int attempt = unit.backoff().AttemptCount();
    unit.Show("levelcompleted_interstitial");
    EXPECT_TRUE(unit.backoff().IsPending());
    // Counted after Show, so the next check sees only loads made by the wait that was already
    // running.
    const std::size_t loads = Loads("mediation.interstitial");
    Quarters(4);  // the wait ends at 1.75 s
    EXPECT_EQ(Loads("mediation.interstitial"), loads + 1);
    EXPECT_EQ(unit.backoff().AttemptCount(), attempt + 1) << "one wait ended, no second one ran beside it";
}

TEST_F(UnitTest, InterstitialTimeoutRunsOnUnscaledTime) {
    MaxSdkInterstitial unit(&analytics, "inter-unit-id", true);
    Completions done;
    unit.OnComplete.Append(done.Callback());
    // With a time scale of 0, scaled time stands still; a timeout counted in it would never end.
    Engine::Time::SetTimeScale(0.0f);
    // Unlike a rewarded ad, an interstitial that has nothing to show does not complete at once but
    // leaves the result to the timeout.
    unit.Show("levelcompleted_interstitial");  // nothing loaded: never displays
    // 13 quarters are 3.25 s, one step past the 3 s timeout.
    Quarters(13);
    EXPECT_THAT(done.results, ElementsAre(false));
    // The time scale is global state, so it is put back.
    Engine::Time::SetTimeScale(1.0f);
}

TEST_F(UnitTest, ADestroyedInterstitialCallsNobodyBack) {
    // A late display keeps both the timeout and the display callback outstanding when the unit is
    // destroyed.
    Answer(AdFormat::Interstitial, AdAnswer::LateDisplay);
    MaxSdkInterstitial unit(&analytics, "inter-unit-id", true);
    unit.Fetch();
    Quarters(4);
    Completions done;
    unit.OnComplete.Append(done.Callback());
    unit.Show("p");
    unit.Destroy();
    // Taken after Destroy, so that any load in the next 10 s shows up, whether from a retry or
    // from the fetch after a show.
    const std::size_t loads = Loads("mediation.interstitial");
    Quarters(40);
    EXPECT_TRUE(done.results.empty());
    EXPECT_EQ(Loads("mediation.interstitial"), loads);
}

// --- rewarded --------------------------------------------------------------------------------------------

TEST_F(UnitTest, RewardedCountsTheRewardOnlyBeforeTheClose) {
    struct Case {
        AdAnswer answer;
        bool earned;
    };
    // A reward before the close gives true. An early close and a failed display both give false,
    // and each of the three must give exactly one result.
    for (const Case& c : {Case{AdAnswer::Fill, true}, Case{AdAnswer::CloseEarly, false}, Case{AdAnswer::DisplayFail, false}}) {
        Sdk::Environment fresh;
        lines.clear();
        Answer(AdFormat::Rewarded, c.answer);
        MaxSdkRewarded unit(&analytics, "rewarded-unit-id", "rewarded-unit-id", true);
        unit.Fetch();
        Quarters(4);
        ASSERT_TRUE(unit.IsLoaded());
        EXPECT_GT(unit.adLoadedTime(), 0.0f);
        Completions done;
        unit.OnComplete.Append(done.Callback());
        const Analytics::EventParams extras{{"chest", 3}};
        unit.Show("collect_chest_rewarded", &extras);
        Quarters(4 * 10);
        EXPECT_THAT(done.results, ElementsAre(c.earned)) << ToText(c.answer);
        // The event follows the display, not the reward: an early close is tracked although it
        // completes with false.
        EXPECT_EQ(Tracked("rewarded_trigger"), c.answer != AdAnswer::DisplayFail) << ToText(c.answer);
        // The extras stay on the unit after the show has completed and the next ad has loaded.
        // This check comes first because the next line dereferences them.
        ASSERT_TRUE(unit.extras());
        EXPECT_EQ(*unit.extras(), extras);
        EXPECT_TRUE(unit.IsLoaded()) << "fetched and loaded again";
    }
}

TEST_F(UnitTest, RewardedThatCannotShowCompletesFalseAtOnce) {
    MaxSdkRewarded unit(&analytics, "rewarded-unit-id", "rewarded-unit-id", true);
    Completions done;
    unit.OnComplete.Append(done.Callback());
    unit.Show("collect_chest_rewarded", nullptr);
    // No frame has run since Show, so the false was delivered inside that call, without a timeout.
    EXPECT_THAT(done.results, ElementsAre(false));
    EXPECT_EQ(env.log().Count("mediation.rewarded.show"), 0u);
    EXPECT_EQ(Loads("mediation.rewarded"), 1u) << "asks for an ad instead";
}

// --- banner ----------------------------------------------------------------------------------------------

TEST_F(UnitTest, BannerTurnsWhiteOnceLoadedWhileShowingAndReportsItsHeightInPixels) {
    Sdk::Mediation::SetScreen(400.0f, 3.0f);
    MaxSdkBanner banner(&analytics, "banner-unit-id", true);
    std::vector<float> heights;
    // Declared after heights, so the connection is cut before the vector it writes to is
    // destroyed.
    Engine::ScopedConnection c = banner.OnAdShown.Connect([&](float h) { heights.push_back(h); });
    banner.InitializeAd();
    // Shown before its load has finished, so turning white has to wait for the load callback. The
    // first three checks follow that order: colour still clear, load done, colour set.
    banner.Show();
    EXPECT_EQ(Sdk::Mediation::Banner("banner-unit-id")->background[3], 0.0f) << "not loaded: no white yet";
    Quarters(4);
    EXPECT_THAT(heights, ElementsAre(150.0f));
    EXPECT_EQ(Sdk::Mediation::Banner("banner-unit-id")->background[0], 1.0f);
    EXPECT_EQ(Sdk::Mediation::Banner("banner-unit-id")->background[3], 1.0f);
    banner.Hide();
    // Both calls write a "Hide" line, but only the first reaches the SDK, so the line count is 2
    // and the call count is 1.
    banner.Hide();
    EXPECT_EQ(env.log().Count("mediation.banner.hide"), 1u) << "the second hide only clears the colour";
    EXPECT_EQ(Sdk::Mediation::Banner("banner-unit-id")->background[3], 0.0f);
    const auto unitLines = UnitLines(BannerAd::TAG);
    EXPECT_EQ(std::count(unitLines.begin(), unitLines.end(), "Hide"), 2);
    EXPECT_NE(std::find(unitLines.begin(), unitLines.end(), "OnAdLoadedCallback, height: 150"), unitLines.end());
    banner.Destroy();
    EXPECT_FALSE(Sdk::Mediation::Banner("banner-unit-id"));
}

// --- the handler -----------------------------------------------------------------------------------------

struct HandlerTest : UnitTest {
    // A member of the derived fixture is destroyed before those of its base, so the container goes
    // before the analytics hub whose address it is given.
    Inject::Container container;
    // Null until Install has run.
    AdService* ads = nullptr;

    // Fills in the settings before anything is resolved, then binds the fixture's own hub so that
    // its messages can be checked. The ad units are a structured field, so they are set from JSON
    // through the field's reflection entry. A failed assertion in here leaves only this helper,
    // with ads still null.
    void Install(std::string_view units) {
        SetField(*settings, "maxSdkKey", "mediation-sdk-key-123");
        const Engine::FieldInfo* f = Engine::Registry::TypeOf<HalvixFrameworkSettings>()->FindField("maxSdkAdUnits");
        ASSERT_TRUE(f->Set(*settings, nlohmann::json::parse(units)));
        container.Bind<HalvixFrameworkSettings>().FromInstance(settings);
        container.Bind<Analytics::HalvixAnalytics>().FromInstance(&analytics);
        AdServiceInstaller::Install(container);
        ads = container.Resolve<AdService>();
    }
    void InstallAll() {
        Install(R"({"BannerAdUnit": {"iOS": "", "android": "banner-id"},
                    "InterstitialAdUnit": {"iOS": "", "android": "inter-id"},
                    "RewardedVideoAdUnit": {"iOS": "", "android": "rewarded-id"}})");
    }
    // Frame of the first record of a call (-1: none).
    int FrameOf(std::string_view call) const {
        const auto found = env.log().Find(call);
        return found.empty() ? -1 : found.front().frame;
    }
};

TEST_F(HandlerTest, StartsTheSdkAndLoadsTheUnitsInStages) {
    InstallAll();
    ASSERT_NE(dynamic_cast<MaxSdkHandler*>(ads), nullptr);
    // Consent is given before Init, and the expected order below has it reach the SDK ahead of the
    // key and the start call.
    ads->SetConsent(true);
    Tasks::Task<void> init = ads->Init(nullptr);
    EXPECT_FALSE(init.IsCompleted()) << "waits for the SDK";
    EXPECT_THAT(Calls("mediation"), ElementsAre("mediation.set_has_user_consent", "mediation.set_sdk_key",
                                                "mediation.set_do_not_sell", "mediation.initialize"));
    // The key is logged with only its last two characters, so "mediation-sdk-key-123" appears as
    // "***23".
    EXPECT_EQ(env.log().Last("mediation.set_sdk_key")->args["key"], "***23");
    EXPECT_EQ(env.log().Last("mediation.set_do_not_sell")->args["do_not_sell"], true);
    rt.RunFrames(1, 0.05f);
    EXPECT_TRUE(init.IsSucceeded());
    EXPECT_TRUE(ads->isSdkInitialized());
    // 40 frames of 0.05 s are 2 s, longer than the 1.25 s over which the three loads are spread.
    rt.RunFrames(40, 0.05f);
    const int inter = FrameOf("mediation.interstitial.load");
    const int banner = FrameOf("mediation.banner.create");
    const int rewarded = FrameOf("mediation.rewarded.load");
    // Stages are measured in frames of 0.05 s: 0.25 / 0.05 = 5 frames to the banner, then 1 / 0.05
    // = 20 to the rewarded ad.
    EXPECT_EQ(banner - inter, 5) << "0.25 s later";
    EXPECT_EQ(rewarded - banner, 20) << "1 s after that";
    EXPECT_TRUE(ads->IsBannerShowing()) << "auto-show";
    EXPECT_TRUE(ads->HasInterstitial());
    EXPECT_TRUE(ads->HasRewardedVideo());
    EXPECT_FALSE(ads->ShouldShowConsent());
    ads->ShowMediationDebugger();
    EXPECT_EQ(env.log().Count("mediation.show_mediation_debugger"), 1u);
}

TEST_F(HandlerTest, WithoutABannerIdNoBannerIsMadeAndTheRewardedFollowsAtOnce) {
    Install(R"({"BannerAdUnit": {"iOS": "", "android": ""},
                "InterstitialAdUnit": {"iOS": "", "android": "inter-id"},
                "RewardedVideoAdUnit": {"iOS": "", "android": "rewarded-id"}})");
    int bannerLoads = 0;
    Engine::ScopedConnection c = ads->OnBannerLoaded.Connect([&](float) { ++bannerLoads; });
    Tasks::Forget(ads->Init(nullptr));
    rt.RunFrames(60, 0.05f);
    EXPECT_EQ(env.log().Count("mediation.banner.create"), 0u);
    EXPECT_EQ(bannerLoads, 0);
    // 20 frames are 1 s. With a banner the distance is 25 frames, so the 0.25 s banner stage drops
    // out while the 1 s before the rewarded load remains.
    EXPECT_EQ(FrameOf("mediation.rewarded.load") - FrameOf("mediation.interstitial.load"), 20);
}

TEST_F(HandlerTest, RevenueReportsCarryTheRewardedExtrasOnly) {
    InstallAll();
    Sdk::Mediation::SetConsentDialogApplies(true);
    Tasks::Forget(ads->Init(nullptr));
    // 12 s let the staged start finish and the ads load before the first request.
    rt.RunFor(12.0f, 0.25f);
    EXPECT_TRUE(ads->ShouldShowConsent());
    // Drops everything recorded during the start, so the impressions and revenue calls below come
    // from what follows.
    lines.clear();
    env.log().Clear();

    const Analytics::EventParams extras{{"item", "wig"}};
    Completions rewarded;
    ads->ShowRewarded("claim_epic_object_rewarded", rewarded.Callback(), &extras);
    rt.RunFor(5.0f, 0.25f);
    Completions interstitial;
    // Requested 5 s after the rewarded ad and refused; the same request 21 s later goes through,
    // so the delay ends somewhere between 5 and 26 s. Both share one recorder, hence the results
    // false, then true.
    ads->ShowInterstitial("levelcompleted_interstitial", interstitial.Callback(), {}, false);
    rt.RunFor(21.0f, 0.25f);
    ads->ShowInterstitial("levelcompleted_interstitial", interstitial.Callback(), {}, false);
    rt.RunFor(5.0f, 0.25f);

    EXPECT_THAT(rewarded.results, ElementsAre(true));
    EXPECT_THAT(interstitial.results, ElementsAre(false, true)) << "the first is refused by the rewarded delay";
    std::vector<std::string> impressions;
    for (const std::string& m : Messages(Analytics::HalvixAnalytics::Tag))
        if (m.rfind("Tracking Regular Event : custom_ad_impression", 0) == 0) impressions.push_back(m);
    ASSERT_GE(impressions.size(), 2u);
    const auto rewardedLine = std::find_if(impressions.begin(), impressions.end(),
                                           [](const std::string& m) { return m.find("REWARDED") != std::string::npos; });
    ASSERT_NE(rewardedLine, impressions.end());
    EXPECT_NE(rewardedLine->find("placement : claim_epic_object_rewarded  ***** item : wig"), std::string::npos) << *rewardedLine;
    // The interstitial runs after the rewarded ad has received its extras, so any extras leaking
    // from one unit to the other would show up in its line.
    for (const std::string& m : impressions) {
        if (m.find("INTER") != std::string::npos) {
            EXPECT_EQ(m.find("item"), std::string::npos) << m;
        }
    }
    EXPECT_GE(env.log().Count("attribution.track_ad_revenue"), 2u);
}

TEST_F(HandlerTest, AnInterstitialThatNeverDisplaysCompletesFalseAndLeavesThePacingAlone) {
    InstallAll();
    Answer(AdFormat::Interstitial, AdAnswer::LateDisplay);
    Tasks::Forget(ads->Init(nullptr));
    rt.RunFor(12.0f, 0.25f);
    ASSERT_TRUE(ads->HasInterstitial());
    Completions done;
    ads->ShowInterstitial("levelcompleted_interstitial", done.Callback(), {}, false);
    // 3.25 s are just past the 3 s timeout, with the late display still to come.
    rt.RunFor(3.25f, 0.25f);
    EXPECT_THAT(done.results, ElementsAre(false));
    // A show that timed out does not count as an interstitial: the first-display flag is unset and
    // the last time still has its initial -1, so no delay starts from it.
    EXPECT_FALSE(InterstitialAdDisplayConditions::IsFirstInterstitialDisplayed());
    EXPECT_EQ(ads->displayConditions().lastInterstitialTime(), -1.0f);
}

TEST_F(HandlerTest, ASdkThatNeverStartsLeavesEveryRequestRefusedAndTheBannerRecorded) {
    InstallAll();
    // Set before Init, so the start call is the one that never answers. The 15 s that follow show
    // that Init does not give up by itself.
    env.faults().Set("mediation.initialize", Sdk::Fault::Hang());
    Tasks::Task<void> init = ads->Init(nullptr);
    rt.RunFor(15.0f, 0.25f);
    EXPECT_FALSE(init.IsCompleted());
    Completions done;
    ads->ShowInterstitial("levelcompleted_interstitial", done.Callback(), {}, false);
    ads->ShowRewarded("gamewonmenuget_rewarded", done.Callback());
    ads->ShowBanner();
    // Both requests are refused inside their calls, since no frame runs in between. A banner
    // request has no completion; it is remembered as a wish instead.
    EXPECT_THAT(done.results, ElementsAre(false, false));
    EXPECT_TRUE(ads->bannerShouldShow());
    EXPECT_EQ(env.log().Count("mediation.interstitial.load"), 0u);
}

TEST_F(HandlerTest, DefaultInstallIsTheMediationAdapterAndOfflineCanBeChosen) {
    InstallAll();
    EXPECT_NE(dynamic_cast<MaxSdkHandler*>(ads), nullptr);
    EXPECT_NE(dynamic_cast<MaxSdkBanner*>(container.Resolve<BannerAd>()), nullptr);
    EXPECT_TRUE(log.Contains("mediationTypeMax"));
    const auto derived = ReflectionHelpers::GetAllDerivedTypes<AdService>();
    // The mediation and offline services are both found, so adding another derived service changes
    // this count. The next check shows that a type counts as matching itself.
    EXPECT_EQ(derived.size(), 2u);
    EXPECT_EQ(ReflectionHelpers::GetTypesWithInterface<MaxSdkHandler>().size(), 1u);

    Inject::Container other;
    other.Bind<HalvixFrameworkSettings>().FromInstance(settings);
    // The choice is static and has to be made before Install, which acts on it. A second container
    // is used because the first already has its ad service bound.
    AdServiceInstaller::UseMediation(AdServiceInstaller::kOfflineFilter);
    AdServiceInstaller::Install(other);
    EXPECT_EQ(other.Resolve<AdService>()->TAG(), "OfflineAdService");
}

}  // namespace
