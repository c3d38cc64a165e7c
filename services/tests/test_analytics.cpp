// The analytics hub: what reaches each SDK stand-in and in which order, its framework log lines, level time,
// attribution milestones and the wrappers' queue-or-drop rules.

#include <algorithm>
#include <stdexcept>

#include "framework/HalvixFrameworkData.h"
#include "inject/container.h"
#include "services/analytics/AdjustWrapper.h"
#include "services/analytics/AnalyticsInstaller.h"
#include "services/analytics/DayIndexTracker.h"
#include "services/analytics/HalvixAnalytics.h"
#include "services_test_util.h"

using namespace HalvixGames::Framework;
using namespace HalvixGames::Framework::Analytics;
using namespace services_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Keys = Analytics::Settings::Keys::ReachLevelEvent;
using DayKeys = Analytics::Settings::Keys::ReachDayEvent;

// The hub as the framework makes it: from the installer, ticked by the container every frame.
struct HalvixAnalyticsTest : ServicesFixture {
    HalvixFrameworkSettings* settings = NewSettings();
    Inject::Container container;
    // Initialised through Install(), which uses the settings and the container; both must stay
    // declared above it, because members are initialised in declaration order.
    HalvixAnalytics& hub = Install();

    // The settings are bound first because the installed services depend on them. The container
    // keeps the hub, so the returned reference is good only while the container lives.
    HalvixAnalytics& Install() {
        container.Bind<HalvixFrameworkSettings>().FromInstance(settings);
        AnalyticsInstaller::Install(container);
        container.ResolveRoots();
        return *container.Resolve<HalvixAnalytics>();
    }

    // The cloud platform started (its wrappers stop dropping calls) and the hub initialised with consent.
    void StartAll() {
        // The cloud platform starts before the hub: its wrappers drop what comes earlier, so
        // anything Init sends to the cloud would be lost in the other order.
        Tasks::Task<bool> app = FirebaseAppWrapper::Init();
        ASSERT_TRUE(app.IsSucceeded());
        hub.Init(true, true);
        rt.Step(0.0f);  // the social SDK's start callback comes on the frame loop
        // Sends the internet status now. Otherwise the first tracked event of a test would send it
        // and add a user property call to the expected list.
        hub.CheckInternetStatusUserProperty();
        ASSERT_TRUE(FacebookWrapper::IsInitialized());
        ASSERT_TRUE(GameAnalyticsWrapper::IsInitialized());
    }

    // The calls that carry analytics (state queries left out), in order.
    std::vector<std::string> Sent() const {
        // The two queries left out only ask for state; counting them would tie the expected order
        // to how often the wrappers check.
        std::vector<std::string> out;
        for (const std::string& n : env.log().Names())
            if (n != "social.is_initialized" && n != "attribution.get_adid") out.push_back(n);
        return out;
    }
    // Throws when the call was never made, so the test fails with the call's name instead of
    // reading through a null pointer.
    const Sdk::CallRecord& Last(std::string_view call) const {
        const Sdk::CallRecord* r = env.log().Last(call);
        if (r == nullptr) throw std::runtime_error("no call " + std::string(call));
        return *r;
    }
};

// One event reaches three services in a fixed order. Social and game analytics get typed values,
// while the cloud gets text: 250 becomes "250", 0.5 becomes "0.5" and true becomes "True".
TEST_F(HalvixAnalyticsTest, EventWithParametersReachesSocialGameAnalyticsAndCloudInOrderAndIsLogged) {
    StartAll();
    env.log().Clear();
    lines.clear();

    hub.TrackEvent("shop_opened", EventParams{{"page", "colors"}, {"coins", 250}, {"ratio", 0.5f}, {"first", true}});

    EXPECT_THAT(Sent(), ElementsAre("social.log_app_event", "game_analytics.new_design_event", "cloud.analytics.log_event"))
        << "internet_status was set already";
    const Sdk::Args social = Last("social.log_app_event").args;
    EXPECT_EQ(social["name"], "shop_opened");
    // A plain event has no number of its own, so the sum here and the design value below are sent
    // as null rather than 0.
    EXPECT_TRUE(social["value_to_sum"].is_null());
    EXPECT_EQ(social["params"].dump(), R"({"page":"colors","coins":250,"ratio":0.5,"first":true})");
    const Sdk::Args design = Last("game_analytics.new_design_event").args;
    EXPECT_EQ(design["event_name"], "shop_opened");
    EXPECT_TRUE(design["value"].is_null());
    EXPECT_EQ(design["fields"].dump(), social["params"].dump());
    // The cloud service takes text only, in the given order.
    EXPECT_EQ(Last("cloud.analytics.log_event").args["params"].dump(),
              R"({"page":"colors","coins":"250","ratio":"0.5","first":"True"})");

    EXPECT_THAT(Messages(HalvixAnalytics::Tag),
                ElementsAre("Tracking Regular Event : shop_opened  ***** page : colors  ***** coins : 250  ***** ratio : "
                            "0.5  ***** first : True"));
}

// Without parameters the services differ: the social call carries a null params entry, while the
// cloud call has no params entry at all. Code that reads the recorded calls must allow for both.
TEST_F(HalvixAnalyticsTest, PlainEventGoesOutWithoutParametersAndLogsOnlyItsName) {
    StartAll();
    env.log().Clear();
    lines.clear();

    hub.TrackEvent("tutorial_done");

    EXPECT_THAT(Sent(), ElementsAre("social.log_app_event", "game_analytics.new_design_event", "cloud.analytics.log_event"));
    EXPECT_TRUE(Last("social.log_app_event").args["params"].is_null());
    EXPECT_FALSE(Last("cloud.analytics.log_event").args.contains("params"));
    EXPECT_THAT(Messages(HalvixAnalytics::Tag), ElementsAre("Tracking Regular Event : tutorial_done"));
}

// The status travels twice: as a parameter and, for game analytics, also as the number of the
// design event. A status of 2 is thus the number 2 there and the text "2" in the cloud.
TEST_F(HalvixAnalyticsTest, LogProgressGoesToTheThreeServicesWithTheStatusAsDesignValueAndNoLine) {
    StartAll();
    env.log().Clear();
    lines.clear();

    hub.TrackLogProgress("firebase_remote_init", 2);

    EXPECT_THAT(Sent(), ElementsAre("social.log_app_event", "game_analytics.new_design_event", "cloud.analytics.log_event"))
        << "no internet-status check";
    EXPECT_EQ(Last("social.log_app_event").args["name"], "log_progress");
    EXPECT_EQ(Last("social.log_app_event").args["params"].dump(), R"({"progressName":"firebase_remote_init","status":2})");
    EXPECT_EQ(Last("game_analytics.new_design_event").args["value"], 2);
    EXPECT_EQ(Last("cloud.analytics.log_event").args["params"].dump(), R"({"progressName":"firebase_remote_init","status":"2"})");
    EXPECT_THAT(Messages(HalvixAnalytics::Tag), IsEmpty());
}

// Each property goes to cloud analytics and then to the crash keys, one property at a time. A
// missing value is sent as the text "null", not skipped, so an older value does not stay in place.
TEST_F(HalvixAnalyticsTest, UserPropertyGoesToCloudAndCrashKeysWithItsLineAndNoValueReadsNull) {
    StartAll();
    env.log().Clear();
    lines.clear();

    hub.SetUserProperty("isNewUser", std::string("True"));
    hub.SetUserProperty("idfa", std::nullopt);

    EXPECT_THAT(Sent(), ElementsAre("cloud.analytics.set_user_property", "cloud.crash_reports.set_custom_key",
                                    "cloud.analytics.set_user_property", "cloud.crash_reports.set_custom_key"));
    EXPECT_EQ(Sdk::CloudAnalytics::UserProperties().at("idfa"), "null");
    EXPECT_EQ(Sdk::CloudCrashlytics::CustomKeys().at("isNewUser"), "True");
    EXPECT_THAT(Messages(HalvixAnalytics::Tag),
                ElementsAre("Setting User Property : isNewUser  *****  True", "Setting User Property : idfa  *****  null"));
}

// Starts the services by hand instead of through StartAll, which would already have sent the
// internet status. Two events then cause one property call, and after the change to NotReachable
// the next two again cause just one.
TEST_F(HalvixAnalyticsTest, InternetStatusIsSetOnTheFirstEventAndAgainOnlyAfterAChange) {
    ASSERT_TRUE(FirebaseAppWrapper::Init().IsSucceeded());
    hub.Init(true, true);
    env.log().Clear();

    hub.TrackEvent("a");
    hub.TrackEvent("a");
    EXPECT_EQ(env.log().Count("cloud.analytics.set_user_property"), 1u);
    EXPECT_EQ(Sdk::CloudAnalytics::UserProperties().at("internet_status"), "ReachableViaLocalAreaNetwork");
    env.log().Clear();

    Engine::Application::SetInternetReachability(Engine::NetworkReachability::NotReachable);
    hub.TrackEvent("b");
    hub.TrackEvent("c");
    EXPECT_EQ(env.log().Count("cloud.analytics.set_user_property"), 1u);
    EXPECT_EQ(Sdk::CloudAnalytics::UserProperties().at("internet_status"), "NotReachable");
}

// Each A/B call writes two lines, its own and that of the regular event it sends. The value may be
// text or a number; 1.25 reaches the cloud as "1.25".
TEST_F(HalvixAnalyticsTest, AbTestLinesAndEvents) {
    StartAll();
    lines.clear();
    env.log().Clear();

    hub.SetABDetails("button_color", ParamValue("red"));
    hub.ABTestFinish("speed", ParamValue(1.25));

    EXPECT_THAT(Messages(HalvixAnalytics::Tag),
                ElementsAre("User Has AB Test Started: Key:button_color  Value: red",
                            "Tracking Regular Event : ABTestStart  ***** key : button_color  ***** value : red",
                            "User Has AB Test Finished: Key:speed  Value: 1.25",
                            "Tracking Regular Event : ABTestFinish  ***** key : speed  ***** value : 1.25"));
    const auto cloud = env.log().Find("cloud.analytics.log_event");
    ASSERT_EQ(cloud.size(), 2u);
    EXPECT_EQ(cloud[0].args["name"], "ABTestStart");
    EXPECT_EQ(cloud[1].args["params"].dump(), R"({"key":"speed","value":"1.25"})");
}

// Nothing has been started, so both events wait in the social and game analytics queues while the
// cloud loses them. After Init and one frame the queues are sent, oldest first.
TEST_F(HalvixAnalyticsTest, BeforeTheirStartSocialAndGameAnalyticsQueueInOrderWhileCloudDrops) {
    hub.TrackEvent("early_one");
    hub.TrackLogProgress("adjust_init", 0);
    EXPECT_EQ(FacebookWrapper::QueuedCount(), 2u);
    EXPECT_EQ(GameAnalyticsWrapper::QueuedCount(), 2u);
    EXPECT_EQ(env.log().Count("cloud.analytics.log_event"), 0u);
    EXPECT_EQ(env.log().Count("social.log_app_event"), 0u);
    EXPECT_EQ(EngineLines("[HalvixFramework] Facebook event queued => AppEvent:").size(), 2u);
    EXPECT_EQ(EngineLines("[HalvixFramework] GameAnalytics event queued => DesignEvent:").size(), 2u);

    hub.Init(true, false);
    rt.Step();

    const auto social = env.log().Find("social.log_app_event");
    // At least two and not exactly two, so the test does not depend on events that starting up may
    // add after the queued ones.
    ASSERT_GE(social.size(), 2u);
    EXPECT_EQ(social[0].args["name"], "early_one");
    EXPECT_EQ(social[1].args["name"], "log_progress");
    const auto design = env.log().Find("game_analytics.new_design_event");
    ASSERT_GE(design.size(), 2u);
    EXPECT_EQ(design[0].args["event_name"], "early_one");
    EXPECT_EQ(design[1].args["value"], 0);
    EXPECT_THAT(EngineLines("[HalvixFramework] Facebook initialized, tracking pending events: "),
                ElementsAre("[HalvixFramework] Facebook initialized, tracking pending events: 2"));
    EXPECT_THAT(EngineLines("[HalvixFramework] GameAnalytics initialized, tracking pending events: "),
                ElementsAre("[HalvixFramework] GameAnalytics initialized, tracking pending events: 2"));
    // The SDK was started and activated before the queue was sent.
    const std::vector<std::string> names = env.log().Names("social");
    const auto activate = std::find(names.begin(), names.end(), "social.activate_app");
    const auto firstEvent = std::find(names.begin(), names.end(), "social.log_app_event");
    // Compares positions in the social call list: the app must be activated before the first
    // queued event is sent.
    EXPECT_LT(activate - names.begin(), firstEvent - names.begin());
}

// An event tracked before the player's choice must not go out once consent is refused. Init
// empties both queues, and later events are dropped instead of waiting again, so both counts end
// at 0.
TEST_F(HalvixAnalyticsTest, WithoutConsentQueuesAreEmptiedAndLaterEventsDropped) {
    hub.TrackEvent("before_consent");
    hub.Init(false, false);
    rt.Step();
    hub.TrackEvent("after_consent");

    EXPECT_EQ(env.log().Count("social.log_app_event"), 0u);
    EXPECT_EQ(env.log().Count("game_analytics.new_design_event"), 0u);
    EXPECT_EQ(env.log().Count("game_analytics.initialize"), 0u) << "game analytics never starts without consent";
    EXPECT_EQ(FacebookWrapper::QueuedCount(), 0u);
    EXPECT_EQ(GameAnalyticsWrapper::QueuedCount(), 0u);
    EXPECT_THAT(EngineLines("[HalvixFramework] Disabling Facebook. Consent:False!"), ::testing::SizeIs(1));
    EXPECT_THAT(EngineLines("[HalvixFramework] Disabling GameAnalytics. Consent:False!"), ::testing::SizeIs(1));
}

// The start call hangs, so the wait has to end by itself: after 19 quarters, 4.75 s, it is still
// open, and after 21, 5.25 s, it has ended with false. Giving up the wait does not give up the
// queue, and the event stays in it.
TEST_F(HalvixAnalyticsTest, SocialStartThatNeverAnswersKeepsQueuingAndInitGivesUpAfterFiveSeconds) {
    ASSERT_TRUE(env.faults().Set("social.init", Sdk::Fault::Hang()));
    Tasks::Task<bool> init = FacebookWrapper::Init(true, true);
    hub.TrackEvent("waiting");
    Quarters(19);
    EXPECT_FALSE(init.IsCompleted());
    Quarters(2);
    ASSERT_TRUE(init.IsSucceeded());
    EXPECT_FALSE(init.Result());
    EXPECT_EQ(FacebookWrapper::QueuedCount(), 1u);

    // The answer may still come later and send the queue then.
    ASSERT_TRUE(Sdk::Social::CompletePendingInit(true));
    EXPECT_EQ(FacebookWrapper::QueuedCount(), 0u);
    EXPECT_EQ(env.log().Find("social.log_app_event").at(0).args["name"], "waiting");
}

// The second Init must not subscribe the hub to the framework event again; with two subscriptions
// session_started would reach the cloud twice.
TEST_F(HalvixAnalyticsTest, FrameworkDataEventsAreTrackedOnceAfterInitEvenWhenInitRunsTwice) {
    HalvixFrameworkData::OnTrackEvent.Raise("before_init");
    StartAll();
    hub.Init(true, true);
    env.log().Clear();

    HalvixFrameworkData::OnTrackEvent.Raise("session_started");

    const auto cloud = env.log().Find("cloud.analytics.log_event");
    ASSERT_EQ(cloud.size(), 1u);
    EXPECT_EQ(cloud[0].args["name"], "session_started");
}

TEST_F(HalvixAnalyticsTest, InitSetsTheAttributionDeviceIdAsUserProperty) {
    Tasks::Task<bool> app = FirebaseAppWrapper::Init();
    // Set before the SDK starts, so that Init can already read the id and send it on; the cloud is
    // started first because it must be able to take the property.
    Sdk::Attribution::SetAdid("adid-42");
    hub.InitMMP();
    hub.Init(true, true);
    EXPECT_EQ(Sdk::CloudAnalytics::UserProperties().at("adjust_device_id"), "adid-42");
    EXPECT_EQ(hub.GetAdjustId(), std::optional<std::string>("adid-42"));
}

// Checks the start settings and where the token comes from: the authored resource loaded by name,
// not the fresh settings bound in this fixture.
TEST_F(HalvixAnalyticsTest, AttributionStartsInProductionSilentlyWithTheAuthoredTokenMasked) {
    hub.InitMMP();
    const Sdk::CallRecord* start = env.log().Last("attribution.start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->args["environment"], "Production");
    EXPECT_EQ(start->args["log_level"], "Suppress");
    EXPECT_EQ(start->args["allow_suppress_log_level"], true);
    EXPECT_EQ(start->args["send_in_background"], true);
    EXPECT_EQ(start->args["preinstall_tracking"], true);
    // Points into the optional when a configuration exists and is null otherwise, so the assertion
    // below stops the test before anything is read through it.
    const Sdk::AttributionConfig* config = Sdk::Attribution::Config() ? &*Sdk::Attribution::Config() : nullptr;
    ASSERT_NE(config, nullptr);
    auto* authored = Engine::Resources::Load<HalvixFrameworkSettings>(HalvixFrameworkSettings::kResourceName);
    ASSERT_NE(authored, nullptr);
    EXPECT_EQ(config->appToken, authored->AdjustKeys.AppToken.Value()) << "read from the authored resource";
    // Goes through every engine log line, since the token must not turn up in any message,
    // whichever part wrote it.
    for (const auto& l : log.lines()) EXPECT_EQ(l.message.find(config->appToken), std::string::npos) << l.message;
}

// --- level events ---------------------------------------------------------------------------------------

TEST_F(HalvixAnalyticsTest, LevelStartAndEndCarryTheirParametersProgressionsAndPlayedTime) {
    // Follows one level from start to end. Eight frames of 0.25 s give a duration of 2, sent to
    // the cloud as "2". The progression name joins level id and number, so level 4 with id L05
    // becomes "L05_4".
    StartAll();
    env.log().Clear();
    lines.clear();

    hub.OnGameStarted(4, "L05", StartType::First);
    rt.RunFrames(8, 0.25f);  // 2 s of play
    hub.OnGamePlayed(4, "L05", EndType::Success);

    const auto progress = env.log().Find("game_analytics.new_progression_event");
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(progress[0].args["status"], "Start");
    EXPECT_EQ(progress[0].args["progression"], "L05_4");
    EXPECT_EQ(progress[1].args["status"], "Complete");
    const auto cloud = env.log().Find("cloud.analytics.log_event");
    ASSERT_EQ(cloud.size(), 2u);
    EXPECT_EQ(cloud[0].args["name"], "custom_level_start");
    EXPECT_EQ(cloud[0].args["params"].dump(), R"({"index":"4","id":"L05","status":"First"})");
    EXPECT_EQ(cloud[1].args["name"], "custom_level_end");
    EXPECT_EQ(cloud[1].args["params"].dump(), R"({"index":"4","id":"L05","duration":"2","status":"Success"})");
    // Crash keys for the level are set at the start only.
    EXPECT_EQ(Sdk::CloudCrashlytics::CustomKeys().at("levelId"), "L05");
    EXPECT_EQ(Sdk::CloudCrashlytics::CustomKeys().at("levelNumber"), "4");
    // The level id and the level number make two keys, both set at the start; a third would mean
    // that the end sets them as well.
    EXPECT_EQ(env.log().Count("cloud.crash_reports.set_custom_key"), 2u);
    // The end takes its record out of the list; a record left behind would go on counting time and
    // could be matched by a later end.
    EXPECT_TRUE(hub.durations().empty());
}

// Quit counts as a failure and Skip as a completion. The cast value 9 lies outside the enum and
// must give "Undefined" instead of one of the real results.
TEST_F(HalvixAnalyticsTest, EndTypesMapToGameAnalyticsProgressionStatuses) {
    StartAll();
    const std::pair<EndType, const char*> cases[] = {
        {EndType::Success, "Complete"}, {EndType::Fail, "Fail"}, {EndType::Quit, "Fail"}, {EndType::Skip, "Complete"},
        {static_cast<EndType>(9), "Undefined"}};
    for (const auto& [end, status] : cases) {
        env.log().Clear();
        hub.OnGamePlayed(1, "L", end);
        EXPECT_EQ(Last("game_analytics.new_progression_event").args["status"], status) << ToText(end);
        // No level was started here, so there is no record to close; the event is still sent, with
        // a duration of 0.
        EXPECT_EQ(Last("cloud.analytics.log_event").args["params"]["duration"], "0") << "no matching start";
    }
}

// Starting the same level again does not replace the open record. After two stretches of 1 s the
// first record has 2 s and the second 1 s. The end reports the second, so a retry is timed on its
// own, and the first stays open.
TEST_F(HalvixAnalyticsTest, RetryOpensASecondRecordAndTheFirstEndClosesTheLatest) {
    StartAll();
    hub.OnGameStarted(5, "L", StartType::First);
    rt.RunFrames(4, 0.25f);  // first record 1 s
    hub.OnGameStarted(5, "L", StartType::Retry);
    rt.RunFrames(4, 0.25f);  // first 2 s, second 1 s
    env.log().Clear();
    hub.OnGamePlayed(5, "L", EndType::Fail);
    EXPECT_EQ(Last("cloud.analytics.log_event").args["params"]["duration"], "1");
    ASSERT_EQ(hub.durations().size(), 1u);
    EXPECT_FLOAT_EQ(hub.durations()[0].Duration(), 2.0f);
}

// Time counts only once the hub is initialised and the app is not paused. The four frames before
// Init give 0, the next four give 1 s, the forty paused frames nothing and the last two 0.5 s, so
// 1.5 s in all. StartAll steps a frame of zero length and adds nothing.
TEST_F(HalvixAnalyticsTest, LevelTimeIsNotCountedBeforeInitNorWhilePaused) {
    hub.OnGameStarted(1, "L", StartType::First);
    rt.RunFrames(4, 0.25f);
    EXPECT_FLOAT_EQ(hub.durations().at(0).Duration(), 0.0f) << "not counting before Init";
    StartAll();
    rt.RunFrames(4, 0.25f);
    hub.OnApplicationPaused(true);
    rt.RunFrames(40, 0.25f);
    hub.OnApplicationPaused(false);
    rt.RunFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(hub.durations().at(0).Duration(), 1.5f);
}

TEST_F(HalvixAnalyticsTest, CallerExtrasComeFirstAndTheCallersDictionaryIsLeftAsItWas) {
    StartAll();
    // The id key clashes with one of the hub's own on purpose. It keeps the place the caller gave
    // it, after hairType, but carries the hub's value L03, and a warning names the key.
    EventParams extras{{"hairType", "Afro"}, {"id", "caller"}};
    const EventParams before = extras;
    // The extras are passed by pointer, so the hub could change them; comparing with the earlier
    // copy shows that a caller may use the same extras again.
    hub.OnGameStarted(2, "L03", StartType::Continue, &extras);
    EXPECT_EQ(extras, before) << "the hub works on a copy";
    EXPECT_EQ(Last("social.log_app_event").args["params"].dump(),
              R"({"hairType":"Afro","id":"L03","index":2,"status":"Continue"})")
        << "a caller key of the hub's name takes the hub's value";
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "Event parameter given twice, the hub's value is used: id"));
}

// The faults hit a receiver with others behind it: social is the first to get an event. Each
// receiver's failure must be caught separately, or the services after it would miss the event. The
// error line names the wrapper and the event or property.
TEST_F(HalvixAnalyticsTest, AThrowingReceiverIsLoggedAndTheOthersStillGetTheEvent) {
    StartAll();
    env.log().Clear();
    env.faults().Set("social.log_app_event", Sdk::Fault::Fail());
    env.faults().Set("cloud.crash_reports.set_custom_key", Sdk::Fault::Fail());
    hub.OnGamePlayed(1, "L01", EndType::Fail);
    hub.SetUserProperty("dev_mode", std::string("0"));
    EXPECT_EQ(env.log().Count("game_analytics.new_progression_event"), 1u);
    EXPECT_EQ(env.log().Count("game_analytics.new_design_event"), 1u);
    EXPECT_EQ(Last("cloud.analytics.log_event").args["name"], "custom_level_end");
    EXPECT_EQ(Sdk::CloudAnalytics::UserProperties().at("dev_mode"), "0");
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "FacebookWrapper failed on custom_level_end"));
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "FirebaseCrashlyticsWrapper failed on dev_mode"));
    // The property's own line is still written, and it comes last, although the crash key call
    // failed.
    EXPECT_EQ(Messages(HalvixAnalytics::Tag).back(), "Setting User Property : dev_mode  *****  0");
}

// Masking keeps the last two characters, so "0a1b2c3d4e5f" is logged as "***5f" and "ABCD-1234" as
// "***34". Properties that identify no device, such as isNewUser, are logged whole. Only the log
// line is changed; the services receive the full value.
TEST_F(HalvixAnalyticsTest, IdentifierUserPropertiesAreMaskedInLogLinesButSentWhole) {
    StartAll();
    lines.clear();
    hub.SetUserProperty("adjust_device_id", std::string("0a1b2c3d4e5f"));
    hub.SetUserProperty("idfv", std::string("ABCD-1234"));
    hub.SetUserProperty("isNewUser", std::string("True"));
    EXPECT_THAT(Messages(HalvixAnalytics::Tag),
                ElementsAre("Setting User Property : adjust_device_id  *****  ***5f",
                            "Setting User Property : idfv  *****  ***34", "Setting User Property : isNewUser  *****  True"));
    EXPECT_EQ(Sdk::CloudAnalytics::UserProperties().at("adjust_device_id"), "0a1b2c3d4e5f");
}

// Each queue holds 1000 events, so 1005 events push out the five oldest, e0 to e4, and e5 becomes
// the first one sent.
TEST_F(HalvixAnalyticsTest, WaitingQueuesKeepTheNewestThousandEvents) {
    for (int i = 0; i < 1005; ++i) hub.TrackEvent("e" + std::to_string(i));
    EXPECT_EQ(FacebookWrapper::QueuedCount(), 1000u);
    EXPECT_EQ(GameAnalyticsWrapper::QueuedCount(), 1000u);
    // Five dropped events in each of the two queues make ten lines.
    EXPECT_EQ(log.Count("queue is full: the oldest waiting event was dropped."), 10u);
    env.log().Clear();
    hub.Init(true, true);
    rt.Step();
    const auto designs = env.log().Find("game_analytics.new_design_event");
    ASSERT_EQ(designs.size(), 1000u);
    EXPECT_EQ(designs.front().args["event_name"], "e5") << "the oldest five were dropped";
}

// Level 5 has two entries and is started twice, which gives four token calls: retries count, and
// nothing remembers that a milestone was already sent. Level 6 has no entry, and level 7 is never
// started. In each pair the iOS token comes first and the Android token second.
TEST_F(HalvixAnalyticsTest, ReachLevelMilestonesGoOutOnEveryStartOfTheirLevel) {
    settings->AdjustKeys.ReachLevelEvents = {Keys(5, {"ios5", "and5"}), Keys(7, {"ios7", "and7"}), Keys(5, {"ios5b", "and5b"})};
    StartAll();
    env.log().Clear();

    hub.OnGameStarted(5, "L", StartType::First);
    hub.OnGameStarted(5, "L", StartType::Retry);
    hub.OnGameStarted(6, "L", StartType::First);

    const auto tokens = env.log().Find("attribution.track_event");
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].args["event_token"], "and5") << "Android token on Android";
    EXPECT_EQ(tokens[1].args["event_token"], "and5b");
    // Each token sent is matched by one reach_level_5 event in the cloud, so two starts with two
    // entries give four here too.
    EXPECT_EQ(std::count_if(env.log().records().begin(), env.log().records().end(),
                            [](const Sdk::CallRecord& r) {
                                return r.FullName() == "cloud.analytics.log_event" && r.args["name"] == "reach_level_5";
                            }),
              4);
}

// An impression goes to attribution as revenue and then to the three event services. Here the
// hub's parameters come first and the caller's extras are added behind them: placementID is new
// and goes at the end, while the extra placement "dup" loses to the hub's own value.
TEST_F(HalvixAnalyticsTest, ImpressionAndRewardedTriggerEvents) {
    StartAll();
    env.log().Clear();
    const EventParams extras{{"placementID", "gamewonmenuget_rewarded"}, {"placement", "dup"}};

    hub.OnMaxImpressionTracked(0.0125, "network-a", "unit-1", "REWARDED", "gamewonmenuget_rewarded", &extras);
    // Sends a rewarded_trigger event with just the placement, and no revenue call; the impression
    // above is the only source of revenue here.
    hub.OnRewardedShown("vip_hair_rewarded");

    EXPECT_THAT(Sent(), ElementsAre("attribution.track_ad_revenue", "social.log_app_event", "game_analytics.new_design_event",
                                    "cloud.analytics.log_event", "social.log_app_event", "game_analytics.new_design_event",
                                    "cloud.analytics.log_event"));
    const Sdk::Args revenue = Last("attribution.track_ad_revenue").args;
    EXPECT_EQ(revenue["currency"], "USD");
    EXPECT_EQ(revenue["ad_unit"], "***-1") << "ad-unit ids are recorded masked";
    const auto cloud = env.log().Find("cloud.analytics.log_event");
    EXPECT_EQ(cloud[0].args["params"].dump(),
              R"({"ad_type":"REWARDED","revenue":"0.0125","networkName":"network-a","placement":"gamewonmenuget_rewarded","placementID":"gamewonmenuget_rewarded"})");
    EXPECT_EQ(cloud[1].args["name"], "rewarded_trigger");
    EXPECT_EQ(cloud[1].args["params"].dump(), R"({"placement":"vip_hair_rewarded"})");
}

// Both calls go to the cloud wrappers alone, which drop them until the platform has started. A
// screen view is an ordinary cloud event with a screen_name parameter, so neither social nor game
// analytics sees it.
TEST_F(HalvixAnalyticsTest, CrashReportsAndScreenViewsReachOnlyTheCloudOnceItHasStarted) {
    hub.TrackCrash(std::runtime_error("lost before start"));
    hub.SetCurrentScene("Menu");
    EXPECT_EQ(env.log().Count("cloud.crash_reports.log_exception"), 0u);
    EXPECT_EQ(env.log().Count("cloud.analytics.log_event"), 0u);

    StartAll();
    env.log().Clear();
    hub.TrackCrash(std::runtime_error("remote config failed"));
    hub.SetCurrentScene("GameScene");
    EXPECT_THAT(Sent(), ElementsAre("cloud.crash_reports.log_exception", "cloud.analytics.log_event"));
    EXPECT_EQ(Last("cloud.crash_reports.log_exception").args["message"], "remote config failed");
    EXPECT_EQ(Last("cloud.analytics.log_event").args["params"].dump(), R"({"screen_name":"GameScene"})");
}

// --- day milestones -------------------------------------------------------------------------------------

struct DayIndexTrackerTest : ServicesFixture {
    HalvixFrameworkSettings* settings = NewSettings();
    // Built from the settings pointer, so the milestones a test assigns to the settings afterwards
    // are seen by the next Initialize.
    DayIndexTracker tracker{settings};

    // Stores the first opening as Unix seconds in text form, counted back from the pinned clock,
    // which makes the day index exact. It has to be called before Initialize, which reads the
    // stored text.
    void FirstOpenDaysAgo(double days) {
        const Engine::DateTime first = clock->UtcNow().AddDays(-days);
        Engine::PlayerPrefs::SetString(DayIndexTracker::FirstOpenDateKey, Engine::ToText(first.ToUnixSeconds()));
    }
};

// 3.9 days count as day 3, since only whole days are used. Both entries for day 3 are due, and the
// missed day 2 is not sent afterwards. The marker key joins day and token, as in "3-a3", so a
// second start-up on that day finds it and returns an empty list.
TEST_F(DayIndexTrackerTest, MilestoneOfTheDayIsDueOnceAndMissedDaysAreNotCaughtUp) {
    settings->AdjustKeys.ReachDayEvents = {DayKeys(2, {"i2", "a2"}), DayKeys(3, {"i3", "a3"}), DayKeys(3, {"i3b", "a3b"})};
    FirstOpenDaysAgo(3.9);

    const auto due = tracker.Initialize();
    ASSERT_TRUE(due.has_value());
    EXPECT_THAT(*due, ElementsAre(ReachMilestone{3, "a3"}, ReachMilestone{3, "a3b"}));
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("3-a3"), 1);

    const auto again = tracker.Initialize();
    ASSERT_TRUE(again.has_value());
    EXPECT_THAT(*again, IsEmpty()) << "a start-up later the same day sends nothing";
}

// Half a day is day 0, so both entries share the marker for day 0 and token "t". Both are still
// returned the first time, so the markers may be written only after the whole list has been
// checked; otherwise the second entry would find the first one's marker.
TEST_F(DayIndexTrackerTest, SameDayAndTokenShareOneMarkerAndAreSentTogether) {
    settings->AdjustKeys.ReachDayEvents = {DayKeys(0, {"t", "t"}), DayKeys(0, {"t", "t"})};
    FirstOpenDaysAgo(0.5);
    EXPECT_EQ(tracker.Initialize()->size(), 2u);
    EXPECT_EQ(tracker.Initialize()->size(), 0u);
}

// No value means that the first opening is unknown, which differs from an empty list, where the
// day is known but nothing is due.
TEST_F(DayIndexTrackerTest, MissingOrUnreadableFirstOpenTimeGivesNothing) {
    settings->AdjustKeys.ReachDayEvents = {DayKeys(0, {"t", "t"})};
    EXPECT_FALSE(tracker.Initialize().has_value()) << "never stored";
    // The last two are whole numbers that cannot be used: twenty nines do not fit in 64 bits, and
    // the negative one lies millions of years before 1970.
    for (const char* bad : {"", "   ", "12x", "1.5", "99999999999999999999", "-99999999999999"}) {
        Engine::PlayerPrefs::SetString(DayIndexTracker::FirstOpenDateKey, bad);
        EXPECT_FALSE(tracker.Initialize().has_value()) << "'" << bad << "'";
    }
    std::string padded(" ");
    padded.append(Engine::ToText(clock->UtcNow().ToUnixSeconds())).append(" ");
    Engine::PlayerPrefs::SetString(DayIndexTracker::FirstOpenDateKey, padded);
    EXPECT_TRUE(tracker.Initialize().has_value()) << "white space around the number is fine";
}

// The first opening lies 30 hours back, which is 1.25 days and so day 1. The milestone goes out as
// a reach_day_1 event before its attribution token is sent.
TEST_F(HalvixAnalyticsTest, InitSendsTheDueDayMilestonesAsEventsThenAttributionTokens) {
    settings->AdjustKeys.ReachDayEvents = {DayKeys(1, {"i1", "a1"})};
    Engine::PlayerPrefs::SetString(DayIndexTracker::FirstOpenDateKey,
                                   Engine::ToText(clock->UtcNow().AddHours(-30).ToUnixSeconds()));
    Tasks::Task<bool> app = FirebaseAppWrapper::Init();
    // Cleared between the cloud start and Init, which StartAll would not allow, so the list holds
    // just what Init sends.
    env.log().Clear();
    hub.Init(true, true);

    const auto names = Sent();
    const auto event = std::find(names.begin(), names.end(), "cloud.analytics.log_event");
    const auto token = std::find(names.begin(), names.end(), "attribution.track_event");
    ASSERT_NE(event, names.end());
    ASSERT_NE(token, names.end());
    EXPECT_LT(event - names.begin(), token - names.begin());
    EXPECT_EQ(Last("attribution.track_event").args["event_token"], "a1");
    EXPECT_EQ(env.log().Find("cloud.analytics.log_event").at(0).args["name"], "reach_day_1");
}

// --- wrappers -------------------------------------------------------------------------------------------

TEST_F(ServicesFixture, CloudAppStartsOnceAndReportsUnavailableDependencies) {
    // Missing dependencies are an answer and not an error: the task succeeds with false, the
    // wrappers stay off, and a later attempt is allowed and can succeed.
    Sdk::CloudApp::SetDependencyStatus(Sdk::DependencyStatus::UnavailableMissing);
    Tasks::Task<bool> failed = FirebaseAppWrapper::Init();
    ASSERT_TRUE(failed.IsSucceeded());
    EXPECT_FALSE(failed.Result());
    EXPECT_THAT(Messages(FirebaseAppWrapper::TAG),
                ElementsAre("Could not resolve all Firebase dependencies: UnavailableMissing."));
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Could not resolve all Firebase dependencies: UnavailableMissing."));
    EXPECT_FALSE(FirebaseCrashlyticsWrapper::IsInitialized());

    Sdk::CloudApp::SetDependencyStatus(Sdk::DependencyStatus::Available);
    Tasks::Task<bool> ok = FirebaseAppWrapper::Init();
    EXPECT_TRUE(ok.Result());
    EXPECT_TRUE(FirebaseAnalyticsWrapper::IsInitialized());
    EXPECT_TRUE(FirebaseCrashlyticsWrapper::IsInitialized());
    EXPECT_EQ(Messages(FirebaseAppWrapper::TAG).back(), "Firebase is ready to use.");

    // False here means that this call started nothing, not that the platform is down; a caller who
    // needs the state has to ask IsInitialized.
    Tasks::Task<bool> second = FirebaseAppWrapper::Init();
    EXPECT_FALSE(second.Result()) << "a second start answers false";
}

// Unlike a bad dependency status, which gives false, a check that itself fails faults the task, so
// a caller has to be ready for both.
TEST_F(ServicesFixture, CloudAppCheckThatFailsFaultsTheStart) {
    ASSERT_TRUE(env.faults().Set("cloud.app.check_dependencies", Sdk::Fault::Fail()));
    Tasks::Task<bool> init = FirebaseAppWrapper::Init();
    EXPECT_TRUE(init.IsFaulted());
    EXPECT_FALSE(FirebaseAppWrapper::IsInitialized());
}

// A crash key set before the start is dropped and not kept for later. The advertising id is
// requested only with consent, and it becomes the crash reports' user id.
TEST_F(ServicesFixture, CrashKeysBeforeTheStartAreLostAndUserIdNeedsConsent) {
    FirebaseCrashlyticsWrapper::SetCustomKey("early", "x");
    Tasks::Task<bool> app = FirebaseAppWrapper::Init();
    FirebaseCrashlyticsWrapper::InitKeys(false);
    rt.Step();
    EXPECT_EQ(env.log().Count("advertising_id.request"), 0u);
    FirebaseCrashlyticsWrapper::InitKeys(true);
    // The requested id arrives on the frame loop, so one frame has to pass before the user id can
    // be read.
    rt.Step();
    EXPECT_EQ(Sdk::CloudCrashlytics::UserId(), Sdk::AdvertisingId::kDefaultId);
    EXPECT_EQ(Sdk::CloudCrashlytics::CustomKeys().count("early"), 0u);
}

TEST_F(ServicesFixture, GameAnalyticsIsPreparedWithTrimmedKeysThatAreNeverLogged) {
    HalvixFrameworkSettings* s = NewSettings();
    // Each pair holds the iOS key and then the Android key. The spaces, tab and line break around
    // them have to be removed before the SDK gets them.
    s->GameAnalyticsKeys.GameKey = {" ios-game-key ", "\tandroid-game-key\n"};
    s->GameAnalyticsKeys.SecretKey = {"ios-secret", " android-secret "};

    GameAnalyticsWrapper::PrepareGameAnalytics(s);

    EXPECT_THAT(EngineLines("[HalvixFramework] Preparing GameAnalytics!"), ::testing::SizeIs(1));
    // A reference to the SDK's own settings, so it also shows the result of the second preparation
    // further down.
    Sdk::GameAnalyticsSettings& sdk = Sdk::GameAnalytics::Settings();
    ASSERT_NE(sdk.Find(Engine::RuntimePlatform::Android), nullptr);
    ASSERT_NE(sdk.Find(Engine::RuntimePlatform::IPhonePlayer), nullptr);
    EXPECT_EQ(sdk.Find(Engine::RuntimePlatform::Android)->gameKey, "android-game-key");
    EXPECT_EQ(sdk.Find(Engine::RuntimePlatform::Android)->secretKey, "android-secret");
    // On Android an iPhone entry is made as well, and both entries carry the Android keys.
    EXPECT_EQ(sdk.Find(Engine::RuntimePlatform::IPhonePlayer)->gameKey, "android-game-key") << "the running platform's keys";
    EXPECT_FALSE(sdk.submitFpsAverage || sdk.submitFpsCritical || sdk.submitErrors || sdk.infoLogBuild || sdk.infoLogEditor);

    Tasks::Task<bool> init = GameAnalyticsWrapper::Init(true, true);
    EXPECT_TRUE(init.Result());
    for (const auto& l : log.lines()) EXPECT_EQ(l.message.find("android-secret"), std::string::npos) << l.message;
    // The recorded SDK calls are searched as well as the log, since the secret must not be kept in
    // either.
    EXPECT_EQ(env.log().ToJsonLines().find("android-secret"), std::string::npos);

    // The platform is read when the keys are prepared, so changing the facts and preparing again
    // replaces the entries: the Android one goes and the iPhone one now has the iOS key.
    facts.platform = Engine::RuntimePlatform::IPhonePlayer;
    GameAnalyticsWrapper::PrepareGameAnalytics(s);
    EXPECT_EQ(sdk.Find(Engine::RuntimePlatform::Android), nullptr) << "the Android entry only on Android";
    EXPECT_EQ(sdk.Find(Engine::RuntimePlatform::IPhonePlayer)->gameKey, "ios-game-key");
}

// A failed start faults the task but leaves the wrapper neither running nor switched off, so the
// waiting event stays in the queue, unlike after refused consent, which empties it.
TEST_F(ServicesFixture, GameAnalyticsStartFailureFaultsItsInitAndKeepsQueuing) {
    ASSERT_TRUE(env.faults().Set("game_analytics.initialize", Sdk::Fault::Fail()));
    GameAnalyticsWrapper::TrackDesignEvent("x", std::nullopt, nullptr);
    Tasks::Task<bool> init = GameAnalyticsWrapper::Init(true, true);
    EXPECT_TRUE(init.IsFaulted());
    EXPECT_FALSE(GameAnalyticsWrapper::IsInitialized());
    EXPECT_EQ(GameAnalyticsWrapper::QueuedCount(), 1u);
}

}  // namespace
