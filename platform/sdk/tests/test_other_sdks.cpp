// Attribution, social network, game analytics and the advertising-id request; secrets in the trace.

#include "sdk_test_util.h"

using namespace Sdk;
using namespace sdk_test;
using ::testing::ElementsAre;

// Drives the attribution, social, game analytics and advertising-id calls and then checks two
// things: the state they report back, and the records they leave in env.log(). Callbacks are
// delivered by running frames, so a test makes a call, checks that nothing has come yet, steps
// time and looks again. Faults set on an Environment by call name turn an answer into a failure, a
// delay or silence. The last test reads the whole trace as text and searches it for keys that must
// be masked.
TEST_F(SdkFixture, AttributionRecordsItsConfigurationAndReportsIdsOnceStarted) {
    EXPECT_EQ(Attribution::GetAdid(), std::nullopt) << "no device id before start";
    AttributionConfig config;
    config.appToken = "placeholder-app-token";
    config.environment = AttributionEnvironment::Production;
    config.logLevel = AttributionLogLevel::Suppress;
    config.allowSuppressLogLevel = true;
    config.sendInBackground = true;
    config.preinstallTracking = true;
    Attribution::Start(config);
    Attribution::Start({});  // recorded, changes nothing
    Attribution::TrackEvent("evt123");
    Attribution::TrackAdRevenue(Attribution::kMediationRevenueSource, 0.0125, "USD", "NetA", "unit-1", "home");

    // Both Start calls are recorded, so the first record has to be picked by index; Last would
    // give the empty second one. The token is cut to three stars and its last two characters:
    // "placeholder-app-token" becomes "***en".
    EXPECT_EQ(env.log().Find("attribution.start")[0].args,
              (Args{{"app_token", "***en"},
                    {"environment", "Production"},
                    {"log_level", "Suppress"},
                    {"allow_suppress_log_level", true},
                    {"send_in_background", true},
                    {"preinstall_tracking", true}}));
    // The second Start passed an empty configuration, so finding the first token here shows that a
    // repeated start does not overwrite it.
    EXPECT_EQ(Attribution::Config()->appToken, "placeholder-app-token");
    EXPECT_EQ(env.log().Last("attribution.track_event")->args, (Args{{"event_token", "evt123"}}));
    EXPECT_EQ(env.log().Last("attribution.track_ad_revenue")->args["revenue"], 0.0125);
    EXPECT_EQ(Attribution::GetAdid(), std::string(Attribution::kDefaultAdid));
    // Clearing the id after start gives the same nullopt as before start, so callers can't take a
    // missing id to mean that Start was not called.
    Attribution::SetAdid(std::nullopt);
    EXPECT_EQ(Attribution::GetAdid(), std::nullopt) << "the SDK may have none";
    Attribution::SetIdfa("idfa-1");
    EXPECT_EQ(Attribution::GetIdfa(), "idfa-1");
}

// Runs Init under four fault settings and compares the callback count right after the call and
// after two seconds. A failed init still calls back once, with IsInitialized false, so the
// callback alone does not mean success; a hanging one never calls back.
TEST_F(SdkFixture, SocialInitCallbackComesOnTheFrameLoopLaterNeverOrUninitialised) {
    struct Case {
        const char* fault;  // "" = none
        int callbacksAtOnce;
        int callbacksAfterTwoSeconds;
        bool initialisedAtEnd;
    };
    // Never inside Init: the callback comes on the frame loop.
    for (const Case& c : {Case{"", 0, 1, true}, Case{"social.init=delay:1.5", 0, 1, true},
                          Case{"social.init=hang", 0, 0, false}, Case{"social.init=fail", 0, 1, false}}) {
        // Each case needs its own Environment: the hang case expects IsInitialized to be false
        // straight after the delay case ended with it true, and a fault from one case must not
        // reach the next.
        Environment inner;
        if (*c.fault) {
            ASSERT_TRUE(inner.faults().Parse(c.fault));
        }
        int callbacks = 0;
        bool initialisedInCallback = false;
        Social::Init(
            [&] {
                ++callbacks;
                // Reads the state from inside the callback, because game code will ask there; a
                // flag set only after the callback would be missed by the final check alone.
                initialisedInCallback = Social::IsInitialized();
            },
            nullptr);
        EXPECT_EQ(callbacks, c.callbacksAtOnce) << c.fault;
        // Eight quarter-second steps make 2 s, enough to pass the 1.5 s delay case.
        Quarters(8);
        EXPECT_EQ(callbacks, c.callbacksAfterTwoSeconds) << c.fault;
        EXPECT_EQ(Social::IsInitialized(), c.initialisedAtEnd) << c.fault;
        if (callbacks > 0) {
            EXPECT_EQ(initialisedInCallback, c.initialisedAtEnd) << "state is set before the callback";
        }
        // Only the hang leaves the init pending. A failed init counts as finished, although the
        // SDK is not initialised.
        EXPECT_EQ(Social::InitPending(), std::string(c.fault) == "social.init=hang") << c.fault;
    }
}

TEST_F(SdkFixture, HeldSocialInitCanBeDeliveredByTheTestAndHideCallbackRaised) {
    // The hang keeps the init open, so that CompletePendingInit, and not the frame loop, decides
    // when the callback runs.
    env.faults().Parse("social.init=hang");
    int inits = 0;
    std::vector<bool> hides;
    Social::Init([&] { ++inits; }, [&](bool shown) { hides.push_back(shown); });
    // The hide callback works while the init is still pending, so it is registered by Init itself
    // and not on completion.
    EXPECT_TRUE(Social::RaiseHide(false));
    EXPECT_TRUE(Social::CompletePendingInit());
    EXPECT_FALSE(Social::CompletePendingInit()) << "only once";
    // No frame has been run since Init, so CompletePendingInit calls back inside its own call; the
    // refused second call adds nothing to the count.
    EXPECT_EQ(inits, 1);
    EXPECT_TRUE(Social::IsInitialized());
    EXPECT_THAT(hides, ElementsAre(false));

    Social::LogAppEvent("custom_level_start", std::nullopt, Args{{"index", 3}, {"id", "L3"}});
    Social::LogAppEvent("log_progress", 1.1f);
    Social::SetDataProcessingOptions({});
    Social::SetAdvertiserIDCollectionEnabled(true);
    EXPECT_EQ(env.log().Find("social.log_app_event")[0].args,
              (Args{{"name", "custom_level_start"}, {"value_to_sum", nullptr}, {"params", {{"index", 3}, {"id", "L3"}}}}));
    // The value is compared as text to catch float widening: 1.1f turned plainly into a double
    // would print as 1.100000023841858, not 1.1.
    EXPECT_EQ(env.log().Find("social.log_app_event")[1].args["value_to_sum"].dump(), "1.1");
    EXPECT_EQ(env.log().Last("social.set_data_processing_options")->args, (Args{{"options", Args::array()}}));
}

TEST_F(SdkFixture, GameAnalyticsSettingsAreSnapshotAtInitializeAndEventsRecorded) {
    // This is a reference to the live settings, so the edits below are what Initialize reads, and
    // the check at the end sees later runtime changes through it.
    GameAnalyticsSettings& s = GameAnalytics::Settings();
    s.UpdateKeys(Engine::RuntimePlatform::IPhonePlayer, "ios-game-key-11", "ios-secret-key-22");
    s.UpdateKeys(Engine::RuntimePlatform::Android, "and-game-key-33", "and-secret-key-44");
    // Android already has an entry from UpdateKeys, so AddPlatform returns that one and keeps its
    // keys. The build number set here appears beside those keys in the initialize record.
    s.AddPlatform(Engine::RuntimePlatform::Android).build = "7";
    EXPECT_EQ(s.platforms.size(), 2u) << "adding an existing platform gives its entry";
    EXPECT_TRUE(s.RemovePlatform(Engine::RuntimePlatform::IPhonePlayer));
    EXPECT_FALSE(s.RemovePlatform(Engine::RuntimePlatform::IPhonePlayer));
    // Every switch is set by hand, so the record expected below does not depend on the defaults.
    s.submitFpsAverage = s.submitFpsCritical = s.submitErrors = s.infoLogBuild = s.infoLogEditor = false;

    GameAnalytics::Initialize();
    EXPECT_TRUE(GameAnalytics::IsInitialized());
    // Only Android is listed, since the iPhone entry was removed before Initialize. Both keys are
    // masked to their last two characters, "and-game-key-33" giving "***33".
    EXPECT_EQ(env.log().Last("game_analytics.initialize")->args,
              (Args{{"platforms", {{{"platform", "Android"}, {"game_key", "***33"}, {"secret_key", "***44"}, {"build", "7"}}}},
                    {"submit_fps_average", false},
                    {"submit_fps_critical", false},
                    {"submit_errors", false},
                    {"info_log_build", false},
                    {"info_log_editor", false}}));

    GameAnalytics::NewProgressionEvent(ProgressionStatus::Complete, "L3_2", std::nullopt, Args{{"duration", 12.5}});
    GameAnalytics::NewDesignEvent("log_progress", 2.0f, Args{{"status", 2}});
    GameAnalytics::SetSubmitErrors(true);
    // A missing score is recorded as null and not left out, so a trace reader can tell "no score"
    // from a score of 0.
    EXPECT_EQ(env.log().Last("game_analytics.new_progression_event")->args,
              (Args{{"status", "Complete"}, {"progression", "L3_2"}, {"score", nullptr}, {"fields", {{"duration", 12.5}}}}));
    EXPECT_EQ(env.log().Last("game_analytics.new_design_event")->args["value"], 2.0);
    EXPECT_TRUE(s.submitErrors) << "runtime switches change the settings";
}

TEST_F(SdkFixture, AdvertisingIdAnswersThroughThePostingQueueOrWithAnError) {
    struct Answer {
        std::string id;
        bool tracking = false;
        std::string error;
        int count = 0;
    };
    // The callback holds the Answer by reference, so each Answer must outlive the frames that may
    // deliver to it. Raising count from its old value, and not setting it to 1, makes a second
    // delivery visible.
    auto ask = [](Answer& a) {
        return AdvertisingId::Request([&a](const std::string& id, bool tracking, const std::string& error) {
            a = {id, tracking, error, a.count + 1};
        });
    };
    Answer plain;
    ASSERT_TRUE(ask(plain));
    EXPECT_EQ(plain.count, 0);
    // The answer is changed after the request and before the frame that delivers it; getting
    // "id-9" shows that nothing was captured at request time.
    AdvertisingId::SetAnswer("id-9", false);  // read when the answer is delivered
    rt.Step();
    EXPECT_EQ(plain.count, 1);
    EXPECT_EQ(plain.id, "id-9");
    EXPECT_FALSE(plain.tracking);
    EXPECT_EQ(plain.error, "");

    // Setting a new mode for the same call name replaces the earlier one, so the fail, delay and
    // hang parts can share one environment without clearing in between.
    env.faults().Parse("advertising_id.request=fail");
    Answer failed;
    ask(failed);
    rt.Step();
    EXPECT_EQ(failed.id, "");
    EXPECT_THAT(failed.error, ::testing::HasSubstr("not available"));

    env.faults().Parse("advertising_id.request=delay:1");
    Answer late;
    ask(late);
    // Three quarters reach 0.75 s of the 1 s delay, so nothing may arrive yet; the fourth
    // completes it.
    Quarters(3);
    EXPECT_EQ(late.count, 0);
    Quarters(1);
    EXPECT_EQ(late.count, 1);

    env.faults().Parse("advertising_id.request=hang");
    Answer never;
    ask(never);
    Quarters(40);
    EXPECT_EQ(never.count, 0);

    // A null callback is refused at once with false and an error line, even with the hang fault
    // still set.
    EXPECT_FALSE(AdvertisingId::Request(nullptr));
    EXPECT_EQ(Errors("empty callback"), 1u);
    // Four requests made through ask plus the refused null one make five, so a refused request is
    // still recorded.
    EXPECT_EQ(env.log().Count("advertising_id.request"), 5u);
}

// Passes recognisable secrets through the SDK calls and searches the finished trace for them.
// Their different endings, AB, CD and EF, let each mask be matched to its own key.
TEST_F(SdkFixture, SecretsNeverAppearInTheTraceInTheClear) {
    const std::string appToken = "attribution-app-token-AB";
    const std::string gameKey = "game-analytics-game-key-CD";
    const std::string secretKey = "game-analytics-secret-key-EF";
    AttributionConfig config;
    config.appToken = appToken;
    Attribution::Start(config);
    GameAnalytics::Settings().UpdateKeys(Engine::RuntimePlatform::Android, gameKey, secretKey);
    GameAnalytics::Initialize();
    Tasks::Task<std::string> token = CloudInstallations::GetTokenAsync();
    // The frame is run before token.Result() is read below and before the trace is taken.
    rt.Step();

    const std::string trace = env.log().ToJsonLines();
    // The installation token is made at run time, so its value comes from the task; the search
    // covers it as well as the three fixed keys.
    for (const std::string& secret : {appToken, gameKey, secretKey, token.Result()}) {
        EXPECT_EQ(trace.find(secret), std::string::npos) << secret;
        // Not even most of it.
        EXPECT_EQ(trace.find(secret.substr(0, secret.size() - 2)), std::string::npos) << secret;
    }
    // Without this check an empty trace would pass the searches above. It proves that the keys
    // were recorded, in masked form.
    for (const char* masked : {"\"***AB\"", "\"***CD\"", "\"***EF\""}) EXPECT_NE(trace.find(masked), std::string::npos);
    for (const auto& line : log.messages()) EXPECT_EQ(line.find(appToken), std::string::npos) << line;
}
