// Remote configuration: defaults as text, the server file, fetch with its cache, activation and value
// sources, and each fault mode on the fetch.

#include <filesystem>
#include <fstream>

#include "sdk_test_util.h"
#include "test_support/temp_folder.h"

using namespace Sdk;
using namespace sdk_test;

namespace {

using Values = std::map<std::string, std::string>;

// Checks the path of a remote value: server values are set directly or loaded from a file, a fetch
// copies them into a waiting set, and an activation makes that set the one GetValue reads. A
// lookup tries active values first, then defaults, then an empty static value. Time, reachability
// and faults on the environment decide whether a fetch reaches the server, is answered from its
// cache, or fails. The fixture adds a temporary folder for server files and a helper that fetches
// and activates in one call.
struct RemoteConfigFixture : SdkFixture {
    HalvixGames::TestSupport::TempFolder temp{"hx_sdk_rc"};
    // Must stay declared below temp: members are initialised in declaration order, and this one
    // reads temp.path().
    const std::filesystem::path dir = temp.path();

    std::filesystem::path Write(const std::string& name, const std::string& text) {
        const std::filesystem::path path = dir / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when the path is returned. Binary mode keeps line ends as written.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Fetch with the given expiration and activate; the activation's answer.
    bool FetchAndActivate(double expiration = 0.0) {
        // No frame is run in this helper, so it only suits fetches that finish inside the call; a
        // delayed or hanging fetch would fail the check below.
        Tasks::Task<void> fetch = CloudRemoteConfig::FetchAsync(expiration);
        EXPECT_TRUE(fetch.IsSucceeded()) << Tasks::DescribeError(fetch.Error());
        Tasks::Task<bool> activate = CloudRemoteConfig::ActivateAsync();
        // Result is read only once the task has succeeded. A false answer can therefore mean
        // either that nothing new was waiting or that the activation failed.
        return activate.IsSucceeded() && activate.Result();
    }
};

}  // namespace

// Defaults are given as typed values but kept as text, so this pins the exact spelling for each
// type. Readers parse these strings, and a changed format would change what they read.
TEST_F(RemoteConfigFixture, TypedDefaultsBecomeTheTextTheBindingReadsBack) {
    const std::map<std::string, DefaultValue> defaults = {
        {"IsOptimizationEnabled", true},  {"canPlay", false},       {"QualityUpdateInterval", 300},
        {"VerticalSpeed", 11.0f},         {"EndGameIndex", 0.0f},   {"interstitialFrequency", 20.5f},
        {"tenth", 0.1f},                  {"double", 0.1},          {"big", 1e21},
        {"activeGameSetup", "default"},   {"text", std::string("a b")}, {"negative", -3},
    };
    Tasks::Task<void> set = CloudRemoteConfig::SetDefaultsAsync(defaults);
    ASSERT_TRUE(set.IsSucceeded());
    // Booleans become "True" and "False", unlike JSON values from the server, which stay "true"
    // and "false". Whole floats lose their fraction, 11.0f giving "11", and 0.1f gives "0.1" and
    // not its widened double digits. The literal "default" must stay text, although a character
    // pointer also converts to bool.
    EXPECT_EQ(CloudRemoteConfig::Defaults(), (Values{{"IsOptimizationEnabled", "True"},
                                                     {"canPlay", "False"},
                                                     {"QualityUpdateInterval", "300"},
                                                     {"VerticalSpeed", "11"},
                                                     {"EndGameIndex", "0"},
                                                     {"interstitialFrequency", "20.5"},
                                                     {"tenth", "0.1"},
                                                     {"double", "0.1"},
                                                     {"big", "1e+21"},
                                                     {"activeGameSetup", "default"},
                                                     {"text", "a b"},
                                                     {"negative", "-3"}}));
    const CallRecord* record = env.log().Last("cloud.remote_config.set_defaults");
    ASSERT_NE(record, nullptr);
    // The trace holds the converted text and not the typed value, so it shows what a later read
    // will return.
    EXPECT_EQ(record->args["defaults"]["VerticalSpeed"], "11");

    // A later call replaces the defaults as a whole.
    ASSERT_TRUE(CloudRemoteConfig::SetDefaultsAsync({{"only", 1}}).IsSucceeded());
    EXPECT_EQ(CloudRemoteConfig::Defaults(), (Values{{"only", "1"}}));
}

// Follows one key from its default to its remote value, and checks beside it a key with only a
// default, a key only the server has, and a key nobody has.
TEST_F(RemoteConfigFixture, ValuesComeFromActiveRemoteThenDefaultsThenStatic) {
    ASSERT_TRUE(CloudRemoteConfig::SetDefaultsAsync({{"VerticalSpeed", 11.0f}, {"HorizontalSpeed", 22.0f}}).IsSucceeded());
    ASSERT_TRUE(CloudRemoteConfig::LoadRemoteValues(Write("remote.json", R"({"VerticalSpeed": 14.5, "Extra": "x"})")));

    // Loading server values changes only what the next fetch will find; reads still get the
    // default.
    EXPECT_EQ(CloudRemoteConfig::GetValue("VerticalSpeed"), ConfigValue("11", ValueSource::Default));
    ASSERT_TRUE(CloudRemoteConfig::FetchAsync(0).IsSucceeded());
    EXPECT_EQ(CloudRemoteConfig::GetValue("VerticalSpeed"), ConfigValue("11", ValueSource::Default))
        << "fetched values wait for activation";
    Tasks::Task<bool> activate = CloudRemoteConfig::ActivateAsync();
    ASSERT_TRUE(activate.IsSucceeded());
    EXPECT_TRUE(activate.Result());

    EXPECT_EQ(CloudRemoteConfig::GetValue("VerticalSpeed"), ConfigValue("14.5", ValueSource::Remote));
    EXPECT_EQ(CloudRemoteConfig::GetValue("HorizontalSpeed"), ConfigValue("22", ValueSource::Default));
    // An unknown key is not an error: it reads as empty text, and only the Static source tells it
    // from a real empty value.
    EXPECT_EQ(CloudRemoteConfig::GetValue("Unknown"), ConfigValue("", ValueSource::Static));
    const std::vector<CallRecord> reads = env.log().Find("cloud.remote_config.get_value");
    // Guards the index below: size() is unsigned, so subtracting 3 from a smaller count would wrap
    // to a huge number.
    ASSERT_GE(reads.size(), 3u);
    // The last three reads were VerticalSpeed, HorizontalSpeed and Unknown, so the third from the
    // end is the VerticalSpeed read made after activation.
    EXPECT_EQ(reads[reads.size() - 3].args, (Args{{"key", "VerticalSpeed"}, {"value", "14.5"}, {"source", "Remote"}}))
        << "the trace shows the answer a read received";

    const std::map<std::string, ConfigValue> all = CloudRemoteConfig::AllValues();
    std::vector<std::string> keys;
    for (const auto& [k, v] : all) keys.push_back(k + "=" + v.StringValue() + "/" + std::string(ToText(v.Source())));
    // The two sets are merged, and a remote value hides the default of the same key. The order is
    // the map's key order. "Unknown" is absent, so reading a missing key does not create it.
    EXPECT_THAT(keys, ::testing::ElementsAre("Extra=x/Remote", "HorizontalSpeed=22/Default", "VerticalSpeed=14.5/Remote"));

    Tasks::Task<bool> again = CloudRemoteConfig::ActivateAsync();
    ASSERT_TRUE(again.IsSucceeded());
    EXPECT_FALSE(again.Result()) << "nothing new to activate";
    // The records follow the order of the calls. Loading the server file leaves none under this
    // prefix, AllValues leaves one and not one per key, and the activation that found nothing new
    // is recorded too.
    EXPECT_THAT(env.log().Names("cloud.remote_config"),
                ::testing::ElementsAre("cloud.remote_config.set_defaults", "cloud.remote_config.get_value",
                                       "cloud.remote_config.fetch", "cloud.remote_config.get_value",
                                       "cloud.remote_config.activate", "cloud.remote_config.get_value",
                                       "cloud.remote_config.get_value", "cloud.remote_config.get_value",
                                       "cloud.remote_config.all_values", "cloud.remote_config.activate"));
}

// Each server value ends up as text whatever its JSON type, so that callers can parse structured
// settings themselves. A null has no text form and is skipped with a warning.
TEST_F(RemoteConfigFixture, RemoteFileKeepsNonTextValuesAsTheirJsonText) {
    ASSERT_TRUE(CloudRemoteConfig::LoadRemoteValues(Write("remote.json", R"({
        "activeGameSetup": "{\"levels\":[1,2]}",
        "IsAdsEnabled": true,
        "maxGameCountForInterstitial": 3,
        "VerticalSpeed": 12.25,
        "ReachLevelEvents": {"reachLevelEventData": [{"levelIndex": 5, "ios": "a", "android": "b"}]},
        "ThemeOrder": [2, 0, 1],
        "Nothing": null
    })")));
    // A JSON string is stored unquoted and unescaped, so the setup reads as {"levels":[1,2]}.
    // Objects and arrays are written back without spaces and with sorted keys: levelIndex, ios,
    // android in the file comes out as android, ios, levelIndex.
    EXPECT_EQ(CloudRemoteConfig::RemoteValues(),
              (Values{{"activeGameSetup", R"({"levels":[1,2]})"},
                      {"IsAdsEnabled", "true"},
                      {"maxGameCountForInterstitial", "3"},
                      {"VerticalSpeed", "12.25"},
                      {"ReachLevelEvents", R"({"reachLevelEventData":[{"android":"b","ios":"a","levelIndex":5}]})"},
                      {"ThemeOrder", "[2,0,1]"}}));
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "remote value 'Nothing'"));
}

TEST_F(RemoteConfigFixture, DeeplyNestedValuesAreSkippedOneByOne) {
    // Builds a valid array 40000 levels deep, far above the limit of 512 named in the error line,
    // so it is the depth and not broken syntax that is refused.
    const std::string deep = std::string(40000, '[') + std::string(40000, ']');
    // The deep value sits between two good ones. Keeping "z" shows that reading goes on after the
    // skipped value, and that an ordinary array is still accepted.
    ASSERT_TRUE(CloudRemoteConfig::LoadRemoteValuesText(R"({"a": "1", "ThemeOrder": )" + deep + R"(, "z": [2]})"));
    EXPECT_EQ(CloudRemoteConfig::RemoteValues(), (Values{{"a", "1"}, {"z", "[2]"}}));
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "remote value 'ThemeOrder' in remote values is nested more than 512"));
}

// Covers a file that is not there, one that is cut off, and two that are valid JSON but not an
// object. A failed load also empties the server values and does not keep the old ones.
TEST_F(RemoteConfigFixture, UnreadableRemoteFilesGiveAnErrorLineAndNoValues) {
    struct Case {
        std::string name;
        std::string text;  // empty name: the file is not written at all
        const char* error;
    };
    for (const Case& c : {Case{"missing.json", "", "cannot open"}, Case{"broken.json", "{\"a\": ", "cannot read"},
                          Case{"array.json", "[1, 2]", "expected a JSON object"},
                          Case{"text.json", "\"just text\"", "expected a JSON object"}}) {
        // Puts a value in place first; without it, the check that the values are empty after the
        // failed load would prove nothing.
        CloudRemoteConfig::SetRemoteValues({{"old", "1"}});
        std::filesystem::path path = dir / c.name;
        // An empty text leaves the file unwritten, which is how the missing-file case gets a path
        // that does not exist.
        if (!c.text.empty()) path = Write(c.name, c.text);
        // Two cases expect the same error text, so the log is cleared to keep an earlier line from
        // satisfying a later case.
        log.Clear();
        EXPECT_FALSE(CloudRemoteConfig::LoadRemoteValues(path)) << c.name;
        EXPECT_TRUE(CloudRemoteConfig::RemoteValues().empty()) << c.name;
        EXPECT_TRUE(log.Contains(Engine::LogType::Error, c.error)) << c.name;
        EXPECT_TRUE(log.Contains(Engine::LogType::Error, c.name)) << "the line names the file: " << c.name;
    }
    // A fetch with no server values is a success with nothing in it.
    EXPECT_TRUE(FetchAndActivate());
    // The activation just answered true although there are no values: true means that a new fetch
    // was waiting, not that it held anything.
    EXPECT_TRUE(CloudRemoteConfig::AllValues().empty());
}

TEST_F(RemoteConfigFixture, FetchWithinTheCacheExpirationDoesNotReachTheServer) {
    CloudRemoteConfig::SetRemoteValues({{"k", "first"}});
    // The first fetch has no cached answer to use, so it reaches the server despite the three-hour
    // expiration.
    EXPECT_TRUE(FetchAndActivate(3 * 3600.0));
    CloudRemoteConfig::SetRemoteValues({{"k", "second"}});
    // Ages the cache to about 60 s: far inside the three hours used next, but older than the 30 s
    // used after that.
    rt.RunFor(60.0f, 0.5f);
    // The fetch itself still succeeds, as the helper checks; false comes from the activation,
    // because a cached answer puts nothing new in the waiting set.
    EXPECT_FALSE(FetchAndActivate(3 * 3600.0)) << "answered from the cache: nothing new";
    EXPECT_EQ(CloudRemoteConfig::GetValue("k").StringValue(), "first");
    // The count rises only when the server is really asked, so it tells a cached success from a
    // fetched one.
    EXPECT_EQ(CloudRemoteConfig::ServerFetchCount(), 1);

    EXPECT_TRUE(FetchAndActivate(30.0)) << "a shorter expiration than the cache's age asks the server";
    EXPECT_EQ(CloudRemoteConfig::GetValue("k").StringValue(), "second");
    EXPECT_EQ(CloudRemoteConfig::ServerFetchCount(), 2);

    // Bad expirations are read as 0 (always ask), with a warning.
    CloudRemoteConfig::SetRemoteValues({{"k", "third"}});
    EXPECT_TRUE(FetchAndActivate(std::numeric_limits<double>::quiet_NaN()));
    // No time has passed since the last fetch, so any positive expiration would have been answered
    // from the cache. Getting "third" proves that NaN was treated as 0.
    EXPECT_EQ(CloudRemoteConfig::GetValue("k").StringValue(), "third");
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "cache expiration NaN s is not valid"));
}

TEST_F(RemoteConfigFixture, OfflineFetchFailsUnlessTheCacheCoversItAndEarlierValuesStayActive) {
    // Fills the active values as if an earlier run had activated them. They read with source
    // Remote, but they do not count as a fresh fetch, so the offline fetch below still needs the
    // network.
    CloudRemoteConfig::RestoreActiveValues({{"k", "earlier run"}});
    CloudRemoteConfig::SetRemoteValues({{"k", "server"}});
    Engine::Application::SetInternetReachability(Engine::NetworkReachability::NotReachable);

    Tasks::Task<void> fetch = CloudRemoteConfig::FetchAsync(3 * 3600.0);
    EXPECT_TRUE(fetch.IsFaulted());
    // With no fetch made yet there is no cache to cover the three hours, so the call must reach
    // the server and reports the missing network by its error code.
    EXPECT_EQ(SdkErrorCode(fetch), "NoNetwork");
    Tasks::Task<bool> activate = CloudRemoteConfig::ActivateAsync();
    ASSERT_TRUE(activate.IsSucceeded());
    EXPECT_FALSE(activate.Result());
    // The failed fetch and the empty activation leave the active values alone, so a player who
    // starts offline keeps the settings of the earlier run.
    EXPECT_EQ(CloudRemoteConfig::GetValue("k"), ConfigValue("earlier run", ValueSource::Remote));

    Engine::Application::SetInternetReachability(Engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    // Carrier data counts as a network. This fetch also fills the cache that the next offline call
    // relies on.
    EXPECT_TRUE(FetchAndActivate(3 * 3600.0));
    Engine::Application::SetInternetReachability(Engine::NetworkReachability::NotReachable);
    EXPECT_TRUE(CloudRemoteConfig::FetchAsync(3 * 3600.0).IsSucceeded()) << "a fresh cache needs no network";
    // Reachability is set through a static call and not through the fault table, so the test ends
    // by leaving it at a reachable value.
    Engine::Application::SetInternetReachability(Engine::NetworkReachability::ReachableViaLocalAreaNetwork);
}

TEST_F(RemoteConfigFixture, FetchFaultsFailHangOrAnswerLate) {
    CloudRemoteConfig::SetRemoteValues({{"k", "v"}});

    env.faults().Set("cloud.remote_config.fetch", Fault::Fail());
    Tasks::Task<void> failed = CloudRemoteConfig::FetchAsync(0);
    EXPECT_EQ(SdkErrorCode(failed), "FaultInjected");
    // An injected failure stops the fetch before the server is counted, so the count stays at 0.
    EXPECT_EQ(CloudRemoteConfig::ServerFetchCount(), 0);

    env.faults().Set("cloud.remote_config.fetch", Fault::Hang());
    // A hanging fetch never finishes by itself; the timeout wrapper gives the caller a task that
    // does. Its 8 s are 32 quarter-second steps, so the task is still open after 31 (7.75 s) and
    // fails on the next.
    Tasks::Task<void> limited = Tasks::Timeout(CloudRemoteConfig::FetchAsync(0), 8.0);
    Quarters(31);
    EXPECT_FALSE(limited.IsCompleted());
    Quarters(1);
    EXPECT_TRUE(FailedWith<Tasks::TimeoutError>(limited));
    EXPECT_EQ(CloudRemoteConfig::ServerFetchCount(), 0);

    env.faults().Set("firebase.remote_config.fetch", Fault::Delay(2.0));
    Tasks::Task<void> late = CloudRemoteConfig::FetchAsync(0);
    CloudRemoteConfig::SetRemoteValues({{"k", "changed meanwhile"}});
    Quarters(7);
    EXPECT_FALSE(late.IsCompleted());
    Quarters(1);
    ASSERT_TRUE(late.IsSucceeded());
    env.faults().ClearAll();
    EXPECT_TRUE(CloudRemoteConfig::ActivateAsync().Result());
    EXPECT_EQ(CloudRemoteConfig::GetValue("k").StringValue(), "changed meanwhile");
}

// A failed call must leave defaults, waiting values and active values as they were, so that the
// caller can simply try again.
TEST_F(RemoteConfigFixture, FailingDefaultsAndActivationChangeNothing) {
    ASSERT_TRUE(CloudRemoteConfig::SetDefaultsAsync({{"a", 1}}).IsSucceeded());
    CloudRemoteConfig::SetRemoteValues({{"a", "2"}});
    ASSERT_TRUE(CloudRemoteConfig::FetchAsync(0).IsSucceeded());

    env.faults().Parse("cloud.remote_config.set_defaults=fail");
    // The two faults have different call names, so both are in force together.
    env.faults().Parse("cloud.remote_config.activate=fail");
    EXPECT_EQ(SdkErrorCode(CloudRemoteConfig::SetDefaultsAsync({{"a", 5}})), "FaultInjected");
    EXPECT_EQ(SdkErrorCode(CloudRemoteConfig::ActivateAsync()), "FaultInjected");
    // One read covers both failures: "5" would mean that the failed call stored its defaults, and
    // "2" that the failed activation took effect.
    EXPECT_EQ(CloudRemoteConfig::GetValue("a"), ConfigValue("1", ValueSource::Default));

    env.faults().ClearAll();
    // The failed activation did not use up the waiting set, so activating again works without
    // another fetch.
    EXPECT_TRUE(CloudRemoteConfig::ActivateAsync().Result()) << "the fetched values are still waiting";
    EXPECT_EQ(CloudRemoteConfig::GetValue("a"), ConfigValue("2", ValueSource::Remote));
}

TEST_F(RemoteConfigFixture, DependencyCheckAndDefaultInstanceFollowTheirControls) {
    Tasks::Task<DependencyStatus> check = CloudApp::CheckAndFixDependencies();
    ASSERT_TRUE(check.IsSucceeded()) << "without a fault the answer comes inside the call";
    EXPECT_EQ(check.Result(), DependencyStatus::Available);
    EXPECT_TRUE(CloudApp::HasDefaultInstance());
    // The status and the default instance are separate controls: setting one does not change the
    // other, so a test that wants both broken has to set both.
    CloudApp::SetDependencyStatus(DependencyStatus::UnavailableOther);
    CloudApp::SetDefaultInstanceExists(false);
    // Result is read with no frame in between, which works only because the check finishes inside
    // the call when no fault is set.
    EXPECT_EQ(CloudApp::CheckAndFixDependencies().Result(), DependencyStatus::UnavailableOther);
    EXPECT_FALSE(CloudApp::HasDefaultInstance());
    EXPECT_EQ(ToText(DependencyStatus::UnavailableOther), "UnavailableOther");
}
