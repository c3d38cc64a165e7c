// The remote configuration service: user facts, in-app defaults, fetch with its cache and time limit,
// activation and apply onto the in-memory settings, with the progress reports of each step and the fault
// cases (fetch fails or hangs, activation or apply fails, dependencies missing).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "framework/HalvixFrameworkData.h"
#include "framework/HalvixLog.h"
#include "framework/HalvixRemoteConfig.h"
#include "inject/container.h"
#include "sdk/sdk.h"
#include "services/analytics/FirebaseAppWrapper.h"
#include "services/analytics/HalvixAnalytics.h"
#include "tasks/tasks.h"
#include "test_support/temp_folder.h"

using HalvixGames::Framework::HalvixFrameworkData;
using HalvixGames::Framework::HalvixLog;
using HalvixGames::Framework::Analytics::FirebaseAppWrapper;
using HalvixGames::Framework::Analytics::HalvixAnalytics;
using HalvixGames::Framework::Config::ConfigDetails;
using HalvixGames::Framework::Config::HalvixRemoteConfig;
namespace fs = std::filesystem;

namespace {

using Progress = std::pair<std::string, int>;

// The real hub (so every call still reaches the SDK stand-ins), recording what the service asked of it.
struct RemoteConfigHub : HalvixAnalytics {
    // Both pointers of the base hub are null here, so the recording below is what the checks rest
    // on.
    RemoteConfigHub() : HalvixAnalytics(nullptr, nullptr) {}
    // Kept in call order, so comparing the whole vector checks the sequence and also that no other
    // report came in between.
    std::vector<Progress> progress;
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<std::string> crashes;

    // The entry is stored before the call is passed on, so it is there even if the base call
    // throws.
    void TrackLogProgress(std::string_view step, int status) override {
        progress.emplace_back(step, status);
        HalvixAnalytics::TrackLogProgress(step, status);
    }
    void SetUserProperty(std::string_view name, std::optional<std::string> value) override {
        properties.emplace_back(name, value.value_or("<none>"));
        HalvixAnalytics::SetUserProperty(name, std::move(value));
    }
    using HalvixAnalytics::TrackCrash;
    // Overriding one overload hides the base's others of the same name, which is why the using
    // line above brings them back. Only the what() text is kept, since the exception itself may be
    // gone by the time a test looks.
    void TrackCrash(const std::exception& e) override {
        crashes.emplace_back(e.what());
        HalvixAnalytics::TrackCrash(e);
    }
    // Gives the first recorded value of a name, not the latest, so a test that runs Init several
    // times has to clear properties in between. No value means the name was never sent.
    std::optional<std::string> Property(std::string_view name) const {
        for (const auto& [n, v] : properties)
            if (n == name) return v;
        return std::nullopt;
    }
};

// Status 0 opens a step and 1 closes it as done; the fault tests further down expect 2 in place of
// 1 for a step that failed.
const std::vector<Progress> kAllDone = {{"firebase_config_fetch", 0},    {"firebase_config_fetch", 1},
                                        {"firebase_config_activate", 0}, {"firebase_config_activate", 1},
                                        {"firebase_config_set", 0},      {"firebase_config_set", 1}};

// Each test gets a new fixture. It usually sets remote values or faults first, starts Init, moves
// time on by running frames by hand, and then reads the outcome from the hub, the SDK call log and
// the settings.
struct HalvixRemoteConfigTest : ::testing::Test {
    // Order matters: the SDK environment after the runtime it resumes on, the service and hub after both.
    Engine::AppFacts facts;
    // The constructor sets the clock, and a test may change the reachability, after this scope has
    // opened, so both rely on the scope seeing this same facts object and not an earlier copy.
    Engine::ScopedAppFacts factsScope{facts};
    // The 700 ms are there to show that the stored first-open second is cut off: 10:20:30.7 must
    // give 1709634030, where rounding would give 1709634031.
    std::shared_ptr<Engine::ManualWallClock> clock =
        std::make_shared<Engine::ManualWallClock>(Engine::DateTime::FromParts(2024, 3, 5, 10, 20, 30, 700, Engine::DateTimeKind::Utc));
    HalvixGames::TestSupport::TempFolder prefsFolder{"fwconfig-remote"};
    std::unique_ptr<Engine::PrefsStore> prefs;
    std::unique_ptr<Engine::ScopedPrefsStore> prefsScope;
    Engine::Runtime rt;
    Engine::LogCapture log;
    Sdk::Environment env;
    // Not owned: the fixture never deletes it. The service gets the same pointer in Construct, so
    // what it applies can be read back here.
    HalvixFrameworkSettings* settings = nullptr;
    RemoteConfigHub hub;
    // Held by pointer so that a test can destroy the service in the middle of Init. It is declared
    // after the hub, which therefore outlives it.
    std::unique_ptr<HalvixRemoteConfig> config = std::make_unique<HalvixRemoteConfig>();

    // The log level and the wrapper's state are reached through static calls and so outlive a
    // fixture; they are set on the way in here and put back in the destructor. The settings copy
    // has to exist before Construct hands it to the service.
    HalvixRemoteConfigTest() {
        Engine::Debug::SetConsoleEnabled(false);
        facts.clock = clock;
        prefs = std::make_unique<Engine::PrefsStore>(prefsFolder.path());
        prefsScope = std::make_unique<Engine::ScopedPrefsStore>(*prefs);
        HalvixLog::SetLogLevel(HalvixGames::Framework::HalvixLogLevel::DEBUG);
        FirebaseAppWrapper::Reset();
        settings = HalvixFrameworkSettings::LoadRunCopy();
        config->Construct(settings, &hub);
    }
    // The service goes first, while the hub, SDK environment and runtime it may still use are
    // alive. The preference scope then closes before the store it refers to is freed.
    ~HalvixRemoteConfigTest() override {
        config.reset();
        FirebaseAppWrapper::Reset();
        HalvixLog::SetLogLevel(HalvixGames::Framework::HalvixLogLevel::ERROR);
        prefsScope.reset();
        prefs.reset();
    }

    // Frames of a quarter second, so the 8 s limit lands on a frame.
    void Quarters(int n) { rt.RunFrames(n, 0.25f); }
    // Runs Init to its end (at most 20 s of frames).
    Tasks::Task<void> RunInit() {
        // The loop stops as soon as the task completes, so no later frames run. After 80 frames of
        // 0.25 s the task is returned even if it is still pending, so callers must check its
        // state.
        Tasks::Task<void> task = config->Init();
        for (int i = 0; i < 80 && !task.IsCompleted(); ++i) Quarters(1);
        return task;
    }
    // The SDK environment is built anew with each fixture, so the count covers the current test.
    std::size_t Calls(std::string_view name) { return env.log().Count(name); }
};

TEST_F(HalvixRemoteConfigTest, FetchActivateAndApplyChangeTheInMemorySettingsWithEveryStepReported) {
    ASSERT_NE(settings, nullptr);
    // Each entry tries a different path: a comma as the decimal sign, a word for a whole-number
    // field, a nested list of events, and a key that matches no setting and shows up only in the
    // A/B list.
    ASSERT_TRUE(Sdk::CloudRemoteConfig::LoadRemoteValuesText(R"({
        "VerticalSpeed": "14,5",
        "isAdsEnabled": false,
        "latestAppVersion": "2.1.0",
        "QualityUpdateInterval": "fast",
        "ReachLevelEvents": {"reachLevelEventData": [{"levelIndex": 3, "ios": "TOKEN-I3", "android": "TOKEN-A3"}]},
        "SomeABTestKey": "B"
    })"));
    const Tasks::Task<void> task = RunInit();
    ASSERT_TRUE(task.IsSucceeded()) << Tasks::DescribeError(task.Error());

    EXPECT_TRUE(config->isFetched());
    EXPECT_EQ(hub.progress, kAllDone);
    EXPECT_TRUE(hub.crashes.empty());
    EXPECT_EQ(settings->VerticalSpeed(), 14.5f);
    EXPECT_FALSE(settings->IsAdsEnabled());
    EXPECT_EQ(settings->LatestAppVersion(), "2.1.0");
    EXPECT_EQ(settings->QualityUpdateInterval(), 300) << "a value that does not convert keeps the field";
    ASSERT_EQ(settings->AdjustKeys.ReachLevelEvents.size(), 1u);
    EXPECT_EQ(settings->AdjustKeys.ReachLevelEvents[0].EventId().android, "TOKEN-A3");
    EXPECT_EQ(settings->HorizontalSpeed(), 22.0f) << "keys the server does not hold keep their values";
    auto* resource = Engine::Resources::Load<HalvixFrameworkSettings>("HalvixFrameworkSettings");
    EXPECT_EQ(resource->VerticalSpeed(), 11.0f) << "the resource itself is never changed";

    // The platform calls, in order: dependencies, defaults, a 3-hour fetch, activation, one read per key.
    const std::vector<std::string> names = env.log().Names("cloud.remote_config");
    // Guards the three index reads below. The list is longer than three, because the reads of the
    // single keys follow.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], "cloud.remote_config.set_defaults");
    EXPECT_EQ(names[1], "cloud.remote_config.fetch");
    EXPECT_EQ(names[2], "cloud.remote_config.activate");
    // Equal to the number of defaults checked below: every key with a default is read once. The
    // count is taken before the A/B calls at the end, so those cannot change it.
    EXPECT_EQ(Calls("cloud.remote_config.get_value"), 39u);
    // Three hours as seconds: 3 * 60 * 60 = 10800.
    EXPECT_EQ(env.log().Last("cloud.remote_config.fetch")->args["cache_expiration_seconds"], 10800.0);
    EXPECT_EQ(Calls("cloud.app.check_dependencies"), 1u);
    const auto& defaults = Sdk::CloudRemoteConfig::Defaults();
    EXPECT_EQ(defaults.size(), 39u);
    // Defaults are sent as text in the form the field table gives: 11.0 as "11", a bool as "True",
    // an enumeration by its member name. The key also need not equal the field name, which is
    // _verticalSpeed here.
    EXPECT_EQ(defaults.at("VerticalSpeed"), "11");
    EXPECT_EQ(defaults.at("isAdsEnabled"), "True");
    EXPECT_EQ(defaults.at("AuthorizationType"), "AutoWithSession");
    EXPECT_EQ(defaults.at("ReachLevelEvents").find("APP-TOKEN"), std::string::npos) << "no app token in the defaults";

    EXPECT_TRUE(log.Contains("Fetch Completed"));
    // The one failure is "fast" for QualityUpdateInterval; "14,5" converts and must not add a
    // second.
    EXPECT_EQ(log.Count("has failed!"), 1u);
    EXPECT_FALSE(log.Contains("TOKEN-")) << "event tokens never reach the log";

    const std::vector<ConfigDetails> ab = config->GetABList();
    ASSERT_EQ(ab.size(), 1u);
    EXPECT_EQ(ab[0], (ConfigDetails{"SomeABTestKey", "B"}));
    // A lookup by key is not limited to A/B names; it answers for an ordinary setting too.
    EXPECT_EQ(config->GetABKeyValue("latestAppVersion"), "2.1.0");
}

TEST_F(HalvixRemoteConfigTest, UserFactsGoToAnalyticsInOrderBeforeTheFetch) {
    // Attribution is started before Init, so that the device id and the idfa it supplies can be
    // expected among the facts.
    Sdk::Attribution::Start({});
    const Tasks::Task<void> task = RunInit();
    ASSERT_TRUE(task.IsSucceeded());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"isNewUser", "1"},
        {"dev_mode", "False"},
        {"custom_first_open_time", "1709634030"},  // 2024-03-05 10:20:30.7 UTC, fraction cut off
        {"device_ram", "4096"},
        {"adjust_device_id", Sdk::Attribution::kDefaultAdid},
        {"idfa", Sdk::Attribution::kDefaultIdfa},
        {"idfv", facts.deviceUniqueIdentifier},
        {"internet_status", "ReachableViaLocalAreaNetwork"},
    };
    // Without this check a shorter list would make the iterator range in the next line run past
    // the end.
    ASSERT_GE(hub.properties.size(), expected.size());
    // Only the leading entries are compared, in exact order; properties sent later in Init are
    // allowed to follow.
    EXPECT_EQ(std::vector(hub.properties.begin(), hub.properties.begin() + static_cast<long>(expected.size())), expected);
    // The value sent is also stored, since a later run as a returning user sends the stored text.
    EXPECT_EQ(Engine::PlayerPrefs::GetString(HalvixRemoteConfig::FirstOpenTimeKey), "1709634030");
}

TEST_F(HalvixRemoteConfigTest, FirstOpenTimeIsStoredOnlyForNewUsers) {
    struct Case {
        const char* name;
        bool newUser;
        const char* stored;  // nullptr: never stored
        const char* sent;
    };
    // A new user always gets the current clock time, even over a stored one: 1700000000 is
    // replaced by 1709634030. A returning user gets the stored text unchanged, or "0" if there is
    // none.
    const Case cases[] = {
        {"new user", true, nullptr, "1709634030"},
        {"new user again (start-up did not finish)", true, "1700000000", "1709634030"},
        {"returning user", false, "1700000000", "1700000000"},
        {"returning user without a stored time", false, nullptr, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what earlier rows stored. Without it the last row would still find 1700000000
        // from the row before and not send "0".
        Engine::PlayerPrefs::DeleteAll();
        // The saved framework data is what makes the user a returning one, so it has to be written
        // after DeleteAll and before Init.
        if (!c.newUser) HalvixFrameworkData::Save();
        if (c.stored != nullptr) Engine::PlayerPrefs::SetString(HalvixRemoteConfig::FirstOpenTimeKey, c.stored);
        // Property returns the first match, so entries left from the previous row would answer for
        // this one.
        hub.properties.clear();
        // A service of its own for each row, so that no state from an earlier Init carries over.
        HalvixRemoteConfig fresh;
        fresh.Construct(settings, &hub);
        Tasks::Task<void> task = fresh.Init();
        // No delay is set on the SDK calls, so a single frame is enough to bring Init to its end.
        Quarters(1);
        ASSERT_TRUE(task.IsSucceeded());
        EXPECT_EQ(hub.Property("isNewUser"), c.newUser ? "1" : "0");
        EXPECT_EQ(hub.Property("custom_first_open_time"), c.sent);
    }
}

TEST_F(HalvixRemoteConfigTest, FailedFetchIsReportedThenEarlierValuesAreActivatedAndApplied) {
    // Offline, with values the platform kept from an earlier run.
    facts.internetReachability = Engine::NetworkReachability::NotReachable;
    // Puts the value straight among the active ones, with no fetch. The apply step then reads 25
    // over the authored 22 although the server was never reached.
    Sdk::CloudRemoteConfig::RestoreActiveValues({{"HorizontalSpeed", "25"}});
    const Tasks::Task<void> task = RunInit();
    ASSERT_TRUE(task.IsSucceeded()) << Tasks::DescribeError(task.Error());

    // Only the fetch closes with 2; activation and apply still run and close with 1.
    const std::vector<Progress> expected = {{"firebase_config_fetch", 0},    {"firebase_config_fetch", 2},
                                            {"firebase_config_activate", 0}, {"firebase_config_activate", 1},
                                            {"firebase_config_set", 0},      {"firebase_config_set", 1}};
    EXPECT_EQ(hub.progress, expected);
    ASSERT_EQ(hub.crashes.size(), 1u);
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means the
    // text starts with this prefix.
    EXPECT_EQ(hub.crashes[0].rfind("Firebase Remote Config Fetch Exception: ", 0), 0u) << hub.crashes[0];
    EXPECT_NE(hub.crashes[0].find("Sdk.SdkError: The remote configuration fetch failed"), std::string::npos)
        << "the report carries the error's full text: " << hub.crashes[0];
    // The flag does not say that the fetch worked. It is set here after a failed fetch, and stays
    // unset when activation fails.
    EXPECT_TRUE(config->isFetched());
    EXPECT_EQ(settings->HorizontalSpeed(), 25.0f);
}

TEST_F(HalvixRemoteConfigTest, FetchSlowerThanTheLimitIsLeftRunningAndTheSequenceGoesOn) {
    // The fetch will take 20 s of frame time, well over the 8 s limit.
    ASSERT_TRUE(Sdk::Faults::Current().Parse("cloud.remote_config.fetch=delay:20"));
    Sdk::CloudRemoteConfig::SetRemoteValues({{"VerticalSpeed", "30"}});
    Tasks::Task<void> task = config->Init();
    Quarters(31);  // 7.75 s
    EXPECT_FALSE(task.IsCompleted()) << "the fetch is waited for up to 8 s";
    EXPECT_EQ(hub.progress, (std::vector<Progress>{{"firebase_config_fetch", 0}}));
    // Now 33 * 0.25 = 8.25 s have passed: one frame lands on the limit and one more is left for
    // Init to finish.
    Quarters(2);
    ASSERT_TRUE(task.IsSucceeded()) << Tasks::DescribeError(task.Error());
    EXPECT_TRUE(config->isFetched());
    EXPECT_EQ(settings->VerticalSpeed(), 11.0f) << "nothing fetched yet: the in-app defaults are applied";
    EXPECT_TRUE(hub.crashes.empty()) << "a slow fetch is no failure";

    // The late fetch reports its own end and applies nothing more.
    hub.progress.clear();
    // Another 15 s bring the total to 23.25 s, past the 20 s at which the fetch ends. Its report
    // is the only one; no second activation or apply follows.
    Quarters(60);
    EXPECT_EQ(hub.progress, (std::vector<Progress>{{"firebase_config_fetch", 1}}));
    EXPECT_EQ(settings->VerticalSpeed(), 11.0f);
}

TEST_F(HalvixRemoteConfigTest, FetchWithinTheLimitIsWaitedFor) {
    // Two seconds lie inside the limit, so the reports must be the same as for a fetch without
    // delay and the new value must be applied.
    ASSERT_TRUE(Sdk::Faults::Current().Parse("cloud.remote_config.fetch=delay:2"));
    Sdk::CloudRemoteConfig::SetRemoteValues({{"VerticalSpeed", "30"}});
    const Tasks::Task<void> task = RunInit();
    ASSERT_TRUE(task.IsSucceeded());
    EXPECT_EQ(hub.progress, kAllDone);
    EXPECT_EQ(settings->VerticalSpeed(), 30.0f);
}

TEST_F(HalvixRemoteConfigTest, FailedActivationFailsInitAndAppliesNothing) {
    ASSERT_TRUE(Sdk::Faults::Current().Parse("cloud.remote_config.activate=fail"));
    Sdk::CloudRemoteConfig::SetRemoteValues({{"VerticalSpeed", "30"}});
    const Tasks::Task<void> task = RunInit();
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_FALSE(config->isFetched());
    EXPECT_EQ(settings->VerticalSpeed(), 11.0f);
    // The fetch itself closes well, and no firebase_config_set entry appears at all, so the apply
    // step was never opened.
    const std::vector<Progress> expected = {{"firebase_config_fetch", 0},
                                            {"firebase_config_fetch", 1},
                                            {"firebase_config_activate", 0},
                                            {"firebase_config_activate", 2}};
    EXPECT_EQ(hub.progress, expected);
    ASSERT_EQ(hub.crashes.size(), 1u);
    EXPECT_EQ(hub.crashes[0].rfind("Firebase Remote Config Activate Exception: ", 0), 0u);
    // No key was read, which shows that the settings are unchanged because apply never began and
    // not because the values happened to match.
    EXPECT_EQ(Calls("cloud.remote_config.get_value"), 0u);
}

TEST_F(HalvixRemoteConfigTest, FailedApplyFailsInitKeepsWhatWasAppliedAndCountsAsFetched) {
    ASSERT_TRUE(Sdk::Faults::Current().Parse("cloud.remote_config.get_value=fail"));
    const Tasks::Task<void> task = RunInit();
    EXPECT_TRUE(task.IsFaulted());
    // True although the task failed: the flag marks that activation was passed, not that the
    // settings hold the remote values. A caller that needs to know about apply has to look at the
    // task.
    EXPECT_TRUE(config->isFetched());
    ASSERT_GE(hub.progress.size(), 2u);
    // Looks only at the last report, so the size check above is needed before back() may be used.
    EXPECT_EQ(hub.progress.back(), (Progress{"firebase_config_set", 2}));
    ASSERT_EQ(hub.crashes.size(), 1u);
    EXPECT_EQ(hub.crashes[0].rfind("Firebase Remote Config Set Exception: ", 0), 0u);
    EXPECT_FALSE(log.Contains("Fetch Completed"));
}

TEST_F(HalvixRemoteConfigTest, MissingDependenciesEndInitQuietlyWithTheAuthoredValues) {
    Sdk::CloudApp::SetDependencyStatus(Sdk::DependencyStatus::UnavailableMissing);
    Sdk::CloudRemoteConfig::SetRemoteValues({{"VerticalSpeed", "30"}});
    const Tasks::Task<void> task = RunInit();
    // The task ends well in this case too, so its state alone does not tell whether anything was
    // fetched; isFetched does.
    ASSERT_TRUE(task.IsSucceeded());
    EXPECT_FALSE(config->isFetched());
    EXPECT_TRUE(hub.progress.empty());
    // Both counts are unsigned, so their sum is zero only if each of them is.
    EXPECT_EQ(Calls("cloud.remote_config.set_defaults") + Calls("cloud.remote_config.fetch"), 0u);
    EXPECT_EQ(settings->VerticalSpeed(), 11.0f);
    EXPECT_TRUE(hub.Property("isNewUser").has_value()) << "the user facts come first";
}

TEST_F(HalvixRemoteConfigTest, ASecondInitOnlyLogsAndTheCacheSparesTheServer) {
    Sdk::CloudRemoteConfig::SetRemoteValues({{"VerticalSpeed", "30"}});
    ASSERT_TRUE(RunInit().IsSucceeded());
    EXPECT_EQ(settings->VerticalSpeed(), 30.0f);

    // The 40 must stay unseen for two separate reasons: the second fetch is answered from the
    // cache, and a second Init applies nothing.
    Sdk::CloudRemoteConfig::SetRemoteValues({{"VerticalSpeed", "40"}});
    hub.progress.clear();
    // Cleared so that the "already started" line can only come from the second run.
    log.Clear();
    ASSERT_TRUE(RunInit().IsSucceeded());
    EXPECT_EQ(settings->VerticalSpeed(), 30.0f) << "values are applied once per run";
    EXPECT_TRUE(log.Contains("Completed by Fetch but Game is already started!"));
    // The second run reports its fetch and then stops; there are no activate or set entries.
    EXPECT_EQ(hub.progress, (std::vector<Progress>{{"firebase_config_fetch", 0}, {"firebase_config_fetch", 1}}));
    EXPECT_EQ(Sdk::CloudRemoteConfig::ServerFetchCount(), 1) << "a fetch within 3 hours is answered from the cache";
}

TEST_F(HalvixRemoteConfigTest, ABListKeepsOnlyNamedKeysWithText) {
    // The name must contain "ABTestKey" in exactly this case, and the value must not be empty; the
    // bare key counts as well. Init is not needed, since the active values are read directly.
    Sdk::CloudRemoteConfig::RestoreActiveValues(
        {{"ColorABTestKey", "red"}, {"EmptyABTestKey", ""}, {"abtestkey_lower", "x"}, {"ABTestKey", "plain"}, {"Other", "y"}});
    const std::vector<ConfigDetails> list = config->GetABList();
    ASSERT_EQ(list.size(), 2u);
    // ABTestKey comes before ColorABTestKey although it was given later, so the list does not
    // follow the order of input.
    EXPECT_EQ(list[0], (ConfigDetails{"ABTestKey", "plain"}));
    EXPECT_EQ(list[1], (ConfigDetails{"ColorABTestKey", "red"}));
}

TEST_F(HalvixRemoteConfigTest, DestroyedWhileTheFetchIsPendingStopsWithoutTouchingAnything) {
    ASSERT_TRUE(Sdk::Faults::Current().Parse("cloud.remote_config.fetch=delay:4"));
    Sdk::CloudRemoteConfig::SetRemoteValues({{"VerticalSpeed", "30"}});
    Tasks::Task<void> task = config->Init();
    // One second in, so the 4 s fetch is still under way when the service is destroyed.
    Quarters(4);
    config.reset();
    // Ten more seconds go past both the end of the fetch and the 8 s limit, giving anything still
    // waiting on either its chance to run.
    Quarters(40);
    EXPECT_TRUE(task.IsCancelled());
    // Not even the end of the fetch is reported, unlike a fetch that outlasts the limit while its
    // service is alive.
    EXPECT_EQ(hub.progress, (std::vector<Progress>{{"firebase_config_fetch", 0}}));
    EXPECT_EQ(settings->VerticalSpeed(), 11.0f);
    EXPECT_EQ(Calls("cloud.remote_config.activate"), 0u);
}

TEST_F(HalvixRemoteConfigTest, InstallerMakesOneInjectedInstanceOnFirstRequest) {
    Inject::Container c;
    c.Bind<HalvixFrameworkSettings>().FromInstance(settings);
    // The cast makes the pointer match the bound base type; the service asks for HalvixAnalytics
    // and knows nothing of the recording type.
    c.Bind<HalvixAnalytics>().FromInstance(static_cast<HalvixAnalytics*>(&hub));
    RemoteConfigInstaller::Install(c);
    HalvixRemoteConfig* a = c.Resolve<HalvixRemoteConfig>();
    ASSERT_NE(a, nullptr);
    // The same pointer twice: the installer's binding keeps one instance and does not build one
    // per request.
    EXPECT_EQ(a, c.Resolve<HalvixRemoteConfig>());
    Sdk::CloudRemoteConfig::SetRemoteValues({{"EndGameIndex", "2"}});
    Tasks::Task<void> task = a->Init();
    Quarters(1);
    ASSERT_TRUE(task.IsSucceeded());
    EXPECT_EQ(settings->EndGameIndex(), 2.0f) << "the injected settings are the ones written";
    EXPECT_FALSE(hub.progress.empty()) << "the injected hub gets the reports";
}

TEST_F(HalvixRemoteConfigTest, WithoutSettingsInitLogsAndDoesNothing) {
    HalvixRemoteConfig bare;
    bare.Construct(nullptr, &hub);
    Tasks::Task<void> task = bare.Init();
    Quarters(1);
    // Missing settings end Init early but do not fail the task; the error line and isFetched are
    // the signs of it.
    EXPECT_TRUE(task.IsSucceeded());
    EXPECT_FALSE(bare.isFetched());
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "HalvixFrameworkSettings is missing"));
    // The settings are checked before the dependencies, so Init stops without making that platform
    // call.
    EXPECT_EQ(Calls("cloud.app.check_dependencies"), 0u);
}

}  // namespace
