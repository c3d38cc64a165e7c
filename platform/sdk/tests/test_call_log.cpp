// The call log: order, look-ups, the JSON-lines trace, masking and per-environment isolation.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "sdk_test_util.h"
#include "test_support/temp_folder.h"

using namespace Sdk;
using namespace sdk_test;
using ::testing::ElementsAre;

namespace {

// Checks what the call log keeps and how it is written out. The fixture tests make SDK calls, or
// add records by hand, while an Environment is current, then read that environment's log as names,
// single records or JSON-lines text. ParseLines turns the text back into one JSON value per line,
// so most trace checks compare values and not spelling. The masking and number tests call their
// helpers directly and need no environment. The isolation test opens a second Environment, which
// takes over as the current one until its scope ends.
std::vector<nlohmann::json> ParseLines(const std::string& text) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
    return out;
}

}  // namespace

// The frame number starts at 0 and moves on with each Step, so the two calls between the steps
// carry frame 1 and the crash key carries frame 2. Record 3 is the crash key, because the event
// and the activation come before it.
TEST_F(SdkFixture, CallsOfEverySdkAreRecordedInCallOrderWithTheirFrame) {
    Attribution::Start({});
    rt.Step();
    CloudAnalytics::LogEvent("log_progress", {{"progressName", "adjust_init"}, {"status", "0"}});
    Social::ActivateApp();
    rt.Step();
    CloudCrashlytics::SetCustomKey("levelId", "L1");
    env.log().Record("framework", "apply", {{"key", "VerticalSpeed"}});  // non-SDK records share the trace

    EXPECT_THAT(env.log().Names(), ElementsAre("attribution.start", "cloud.analytics.log_event", "social.activate_app",
                                               "cloud.crash_reports.set_custom_key", "framework.apply"));
    // The filter takes a leading part of the SDK name: "cloud" picks both cloud.analytics and
    // cloud.crash_reports, still in call order.
    EXPECT_THAT(env.log().Names("cloud"), ElementsAre("cloud.analytics.log_event", "cloud.crash_reports.set_custom_key"));
    EXPECT_EQ(env.log().records()[0].frame, 0);
    EXPECT_EQ(env.log().records()[1].frame, 1);
    EXPECT_EQ(env.log().records()[3].frame, 2);

    // Last gives a null pointer when no call of that name was recorded, so the assertion has to
    // stand before the record is read.
    const CallRecord* event = env.log().Last("cloud.analytics.log_event");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->args["name"], "log_progress");
    EXPECT_EQ(event->args["params"]["status"], "0");
    // Parameters keep the order they were given in.
    EXPECT_EQ(event->args["params"].begin().key(), "progressName");
    EXPECT_EQ(env.log().Count("social.activate_app"), 1u);
    EXPECT_EQ(env.log().Count("social.activate"), 0u) << "full names match whole";
    EXPECT_EQ(env.log().Last("attribution.track_event"), nullptr);
}

// By default the JSON library throws when it dumps a string that is not valid UTF-8, so one bad
// event name could lose the whole trace. The log has to put the replacement character U+FFFD in
// its place.
TEST_F(SdkFixture, JsonLinesHoldOneObjectPerCallAndSurviveBadText) {
    CloudAnalytics::SetUserProperty("isNewUser", "1");
    CloudAnalytics::LogEvent("bad\xff text");  // remote text may be anything
    // Arguments that are not an object are wrapped under the key "value", so "args" is still an
    // object for a reader of the trace.
    env.log().Record("framework", "note", nlohmann::ordered_json("not an object"));

    const std::vector<nlohmann::json> lines = ParseLines(env.log().ToJsonLines());
    ASSERT_EQ(lines.size(), 3u);
    // nlohmann::json sorts its keys, so this comparison says nothing about member order; that
    // needs the raw text below.
    EXPECT_EQ(lines[0], (nlohmann::json{{"sdk", "cloud.analytics"},
                                        {"call", "set_user_property"},
                                        {"args", {{"name", "isNewUser"}, {"value", "1"}}},
                                        {"frame", 0}}));
    EXPECT_EQ(lines[1]["args"]["name"], "bad\xEF\xBF\xBD text") << "invalid UTF-8 is replaced, not fatal";
    EXPECT_EQ(lines[2]["args"], (nlohmann::json{{"value", "not an object"}}));

    // The members of a line come in the documented order.
    const std::string first = env.log().ToJsonLines().substr(0, 40);
    // rfind with position 0 matches only at the start. The expected prefix is 32 characters long
    // and so fits in the 40 that were cut out.
    EXPECT_EQ(first.rfind("{\"sdk\":\"cloud.analytics\",\"call\":", 0), 0u) << first;
}

TEST_F(SdkFixture, WriteJsonLinesWritesTheFileOrReportsWhyNot) {
    const HalvixGames::TestSupport::TempFolder dir("hx_sdk_trace_test");
    const std::filesystem::path file = dir / "trace.jsonl";
    Attribution::TrackEvent("tok1");
    Attribution::TrackEvent("tok2");
    ASSERT_TRUE(env.log().WriteJsonLines(file));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), env.log().ToJsonLines());
    EXPECT_EQ(ParseLines(text.str()).size(), 2u);

    // The parent folder does not exist and is not created: the write returns false and logs one
    // error instead of throwing.
    EXPECT_FALSE(env.log().WriteJsonLines(dir / "missing-folder" / "trace.jsonl"));
    EXPECT_EQ(Errors("cannot write the trace file"), 1u);
}

TEST(SdkMask, SecretsKeepAtMostTheirLastTwoCharacters) {
    struct Case {
        const char* secret;
        const char* masked;
    };
    // Up to four characters are hidden completely, as two visible ones would give away half or
    // more. From five on, the last two show. The three stars do not change with the length, so
    // they do not tell it, and an empty secret stays empty.
    for (const Case& c : {Case{"", ""}, Case{"a", "***"}, Case{"abcd", "***"}, Case{"abcde", "***de"},
                          Case{"REPLACE_WITH_APP_TOKEN", "***EN"}}) {
        EXPECT_EQ(MaskSecret(c.secret), c.masked) << c.secret;
    }
}

// Widened to double, 0.1f would print as 0.10000000149011612. JSON has no literal for NaN, so it
// is recorded as a string.
TEST(SdkMask, FloatsRecordTheirShortestDigits) {
    EXPECT_EQ(JsonNumber(0.1f).dump(), "0.1");
    EXPECT_EQ(JsonNumber(3.0f).dump(), "3.0");
    EXPECT_TRUE(JsonNumber(std::numeric_limits<float>::quiet_NaN()).is_string());
}

TEST_F(SdkFixture, EnvironmentsAreIsolatedAndNestLikeAStack) {
    Attribution::TrackEvent("outer");
    ASSERT_TRUE(env.faults().Parse("attribution.get_idfa=fail"));
    {
        Environment inner;
        EXPECT_EQ(&Environment::Current(), &inner);
        EXPECT_EQ(&CallLog::Current(), &inner.log());
        EXPECT_TRUE(inner.log().empty()) << "a new environment starts with an empty log";
        EXPECT_NO_THROW(Attribution::GetIdfa()) << "and with no faults";
        EXPECT_FALSE(Attribution::IsStarted());
        Attribution::Start({});
        // GetIdfa and Start make the two records; the IsStarted query leaves none.
        EXPECT_EQ(inner.log().size(), 2u);
    }
    EXPECT_EQ(&Environment::Current(), &env);
    EXPECT_FALSE(Attribution::IsStarted()) << "state of the inner environment went with it";
    // Has to come before the GetIdfa check below, since a failing call is recorded too and would
    // add a second name.
    EXPECT_THAT(env.log().Names(), ElementsAre("attribution.track_event"));
    EXPECT_THROW(Attribution::GetIdfa(), SdkError);
}

TEST_F(SdkFixture, RecordedEventSeesEachRecordAndMayClearTheLog) {
    std::vector<std::string> seen;
    // The name is read before Clear runs, so the listener does not depend on the record outliving
    // the log's contents.
    env.log().recorded().Subscribe([&](const CallRecord& r) {
        seen.push_back(r.FullName());
        env.log().Clear();
    });
    Social::ActivateApp();
    Social::SetAutoLogAppEventsEnabled(true);
    EXPECT_THAT(seen, ElementsAre("social.activate_app", "social.set_auto_log_app_events_enabled"));
    EXPECT_TRUE(env.log().empty());
}
