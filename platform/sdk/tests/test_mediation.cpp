// The ad-mediation stand-in: start-up, scripted loads and shows per format, faults on top, every event on
// the frame loop.

#include <string>
#include <vector>

#include "sdk_test_util.h"

using namespace Sdk;
using namespace sdk_test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Every event of a format as "time name", in order.
struct Recorder {
    std::vector<std::string> seen;
    // Declared after the list, so the connections are destroyed before the vector their handlers
    // write to.
    std::vector<Engine::ScopedConnection> hooks;

    // Connects a handler to each event of one format, and all of them append to the same list, so
    // the order between different events is kept as well. The handlers hold a pointer to this
    // recorder, which therefore must not be moved or copied once it is watching.
    void Watch(AdFormat format) {
        AdEvents& e = Mediation::Events(format);
        auto at = [this](const std::string& what) {
            seen.push_back(Engine::ToText(Engine::Time::realtimeSinceStartup()) + " " + what);
        };
        hooks.emplace_back(e.loaded.Connect([at](const AdInfo&) { at("loaded"); }));
        hooks.emplace_back(e.loadFailed.Connect([at](const std::string&, const std::string& why) { at("load_failed:" + why); }));
        hooks.emplace_back(e.displayed.Connect([at](const AdInfo& i) { at("displayed:" + i.placement); }));
        hooks.emplace_back(e.displayFailed.Connect([at](const AdInfo&, const std::string&) { at("display_failed"); }));
        hooks.emplace_back(e.hidden.Connect([at](const AdInfo&) { at("hidden"); }));
        hooks.emplace_back(e.rewardReceived.Connect([at](const AdInfo&) { at("reward"); }));
        // The only entry that names its format, followed by the amount, as in
        // "revenue:INTER:0.002".
        hooks.emplace_back(e.revenuePaid.Connect([at](const std::string&, const AdInfo& i) {
            at("revenue:" + i.format + ":" + Engine::ToText(i.revenue));
        }));
    }
};

// The recorder is a member of the derived class, so it is destroyed before the fixture's
// environment and loop. It records nothing until a test calls Watch.
struct MediationTest : SdkFixture {
    Recorder events;
};

// The consent flag and the listener are both in place before Initialize; the answer then carries
// the flag on the next frame.
TEST_F(MediationTest, StartUpAnswersOnTheFrameLoopWithTheConsentFlag) {
    Mediation::SetConsentDialogApplies(true);
    std::vector<bool> answers;
    Engine::ScopedConnection c =
        Mediation::OnSdkInitialized().Connect([&](const MediationConfiguration& m) { answers.push_back(m.consentDialogApplies); });
    Mediation::SetSdkKey("abcdefgh-secret-key");
    Mediation::Initialize();
    EXPECT_TRUE(answers.empty()) << "never inside the call";
    rt.Step();
    EXPECT_THAT(answers, ElementsAre(true));
    EXPECT_TRUE(Mediation::IsInitialized());
    EXPECT_EQ(env.log().Last("mediation.set_sdk_key")->args["key"], "***ey") << "the key is masked";
}

// A fail fault makes Initialize throw, unlike the ad loads, which report a failure by event. A
// start-up that hangs does not block a later attempt: the third call still succeeds.
TEST_F(MediationTest, StartUpFaults) {
    env.faults().Set("mediation.initialize", Fault::Fail());
    EXPECT_THROW(Mediation::Initialize(), SdkError);
    env.faults().Set("mediation.initialize", Fault::Hang());
    Mediation::Initialize();
    Quarters(40);
    EXPECT_FALSE(Mediation::IsInitialized());
    env.faults().Set("mediation.initialize", Fault::Delay(2.0));
    Mediation::Initialize();
    // Seven frames are 1.75 s, short of the 2.0 s delay; two more bring the time to 2.25 s, past
    // its end.
    Quarters(7);
    EXPECT_FALSE(Mediation::IsInitialized());
    Quarters(2);
    EXPECT_TRUE(Mediation::IsInitialized());
}

// One load and one show of each answer, for both full-screen formats.
struct ShowCase {
    AdFormat format;
    AdAnswer answer;
    std::vector<std::string> expected;  // after the load at 0 (posted, then 0.5 s to answer) and the show at 1
};

// Times are worked out from the load at 0. It is posted to the frame at 0.25 and takes 0.5 s, so
// it answers at 0.75. The show at 1.0 takes effect in the next frame, at 1.25, and a filled ad
// closes 2 s later, at 3.25. A late display comes 5 s after the normal one, at 6.25, and a
// rewarded ad closed early ends after 1 s with no reward.
TEST_F(MediationTest, EachAnswerGivesItsEventsAtItsTimes) {
    const std::vector<ShowCase> cases = {
        {AdFormat::Interstitial, AdAnswer::Fill, {"0.75 loaded", "1.25 displayed:p", "1.25 revenue:INTER:0.002", "3.25 hidden"}},
        {AdFormat::Interstitial, AdAnswer::NoFill, {"0.75 load_failed:No fill", "1.25 display_failed"}},
        {AdFormat::Interstitial, AdAnswer::DisplayFail, {"0.75 loaded", "1.25 display_failed"}},
        {AdFormat::Interstitial, AdAnswer::LateDisplay,
         {"0.75 loaded", "6.25 displayed:p", "6.25 revenue:INTER:0.002", "8.25 hidden"}},
        {AdFormat::Rewarded, AdAnswer::Fill,
         {"0.75 loaded", "1.25 displayed:p", "1.25 revenue:REWARDED:0.002", "3.25 reward", "3.25 hidden"}},
        {AdFormat::Rewarded, AdAnswer::CloseEarly,
         {"0.75 loaded", "1.25 displayed:p", "1.25 revenue:REWARDED:0.002", "2.25 hidden"}},
    };
    for (const ShowCase& c : cases) {
        // Each case gets its own loop and environment, so the clock starts at 0 again and no ad or
        // script is left over from the case before. The recorder comes last and is therefore
        // destroyed first.
        Engine::Runtime inner;
        Environment fresh;
        Recorder r;
        r.Watch(c.format);
        AdScript script;
        script.answer = c.answer;
        // Set before the load, because the load is what uses up a script.
        Mediation::SetScript(c.format, script);
        const bool rewarded = c.format == AdFormat::Rewarded;
        rewarded ? Mediation::LoadRewarded("unit") : Mediation::LoadInterstitial("unit");
        inner.RunFrames(4, 0.25f);
        // An ad that will fail to display still counts as ready after loading; only a load without
        // fill leaves nothing to show.
        EXPECT_EQ(rewarded ? Mediation::IsRewardedReady("unit") : Mediation::IsInterstitialReady("unit"),
                  c.answer != AdAnswer::NoFill);
        rewarded ? Mediation::ShowRewarded("unit", "p") : Mediation::ShowInterstitial("unit", "p");
        // Runs 10 s past the show, well beyond the last expected event at 8.25, so an extra event
        // would be caught too.
        inner.RunFrames(40, 0.25f);
        EXPECT_THAT(r.seen, ElementsAreArray(c.expected)) << ToText(c.answer) << " " << ToText(c.format);
        EXPECT_FALSE(Mediation::IsInterstitialReady("unit")) << "a shown ad is used up";
    }
}

// The first load uses up the queued no-fill and fails at 0.75. The second starts at that moment,
// finds the queue empty and loads under the standing script 0.75 s later, at 1.5.
TEST_F(MediationTest, QueuedScriptsServeTheNextLoadsThenTheStandingOneApplies) {
    events.Watch(AdFormat::Interstitial);
    AdScript noFill;
    noFill.answer = AdAnswer::NoFill;
    Mediation::QueueScript(AdFormat::Interstitial, noFill);
    Mediation::LoadInterstitial("unit");
    Quarters(3);
    Mediation::LoadInterstitial("unit");
    Quarters(3);
    EXPECT_THAT(events.seen, ElementsAre("0.75 load_failed:No fill", "1.5 loaded"));
}

// The fail fault does not throw here: it arrives as a load-failed event at the usual 0.75. The
// hanging load then stays silent through another 2 s of frames.
TEST_F(MediationTest, LoadFaultsActOnTopOfTheScript) {
    events.Watch(AdFormat::Rewarded);
    env.faults().Set("mediation.rewarded.load", Fault::Fail());
    Mediation::LoadRewarded("unit");
    Quarters(4);
    env.faults().Set("mediation.rewarded.load", Fault::Hang());
    Mediation::LoadRewarded("unit");
    Quarters(8);
    EXPECT_THAT(events.seen, ElementsAre("0.75 load_failed:Load failed (fault injected)."));
}

// The first load keeps its 2.0 s delay even though the faults are cleared right after it. The 16
// frames cover 4 s, long enough for its answer to come due, so the single entry shows that the
// answer was dropped and not just still on its way.
TEST_F(MediationTest, AnOlderLoadsAnswerIsDroppedByANewerLoad) {
    events.Watch(AdFormat::Interstitial);
    env.faults().Set("mediation.interstitial.load", Fault::Delay(2.0));
    Mediation::LoadInterstitial("unit");
    env.faults().ClearAll();
    Mediation::LoadInterstitial("unit");
    Quarters(16);
    EXPECT_THAT(events.seen, ElementsAre("0.75 loaded"));
}

// Creating the banner is enough to start its first load, and each load also reports revenue, as no
// separate show event is involved.
TEST_F(MediationTest, BannerLoadsByItselfRefreshesAndReportsItsState) {
    events.Watch(AdFormat::Banner);
    AdScript script;
    script.refreshSeconds = 2.0;
    Mediation::SetScript(AdFormat::Banner, script);
    Mediation::CreateBanner("b", BannerPosition::BottomCenter);
    Mediation::ShowBanner("b");
    Mediation::SetBannerBackgroundColor("b", 1, 1, 1, 1);
    Quarters(11);  // loads at 0.75 and 2.75
    Mediation::StopBannerAutoRefresh("b");
    // Another 4 s of frames. With refresh still running, the next load would have come at 4.75.
    Quarters(16);
    EXPECT_THAT(events.seen, ElementsAre("0.75 loaded", "0.75 revenue:BANNER:0.002", "2.75 loaded", "2.75 revenue:BANNER:0.002"));
    // Has to hold before the banner is read through the arrow below; after DestroyBanner the same
    // look-up comes back empty.
    ASSERT_TRUE(Mediation::Banner("b"));
    EXPECT_TRUE(Mediation::Banner("b")->visible);
    EXPECT_EQ(Mediation::Banner("b")->background[3], 1.0f);
    // The height times the density gives pixels: 50 × 2.625 = 131.25 on the default screen, and 90
    // × 2 = 180 once the screen is 800 wide with density 2.
    EXPECT_EQ(Mediation::GetAdaptiveBannerHeight() * Mediation::ScreenDensity(), 50.0f * 2.625f);
    Mediation::SetScreen(800.0f, 2.0f);
    EXPECT_EQ(Mediation::GetAdaptiveBannerHeight() * Mediation::ScreenDensity(), 180.0f) << "tablet strip";
    Mediation::DestroyBanner("b");
    EXPECT_FALSE(Mediation::Banner("b"));
}

// The text is FORMAT=ANSWER. An unknown answer, an unknown format and a missing "=" are each
// refused with one logged error, which makes the three counted at the end.
TEST_F(MediationTest, AnswerTextsSetTheStandingScript) {
    EXPECT_TRUE(Mediation::ParseScript("rewarded=close_early"));
    EXPECT_EQ(Mediation::Script(AdFormat::Rewarded).answer, AdAnswer::CloseEarly);
    EXPECT_FALSE(Mediation::ParseScript("rewarded=maybe"));
    EXPECT_FALSE(Mediation::ParseScript("popup=fill"));
    EXPECT_FALSE(Mediation::ParseScript("interstitial"));
    EXPECT_EQ(Errors("Bad ad answer"), 3u);
}

}  // namespace
