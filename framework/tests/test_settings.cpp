// The framework settings asset: code defaults, the field table, the authored resource, the run copy and the
// reach-level entry of remote configuration.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/resources.h"
#include "framework/HalvixConfigAttribute.h"
#include "framework/HalvixFrameworkSettings.h"

using HalvixGames::Framework::HalvixPlatformSpecificString;
using HalvixGames::Framework::Analytics::Settings::Keys::AdjustKeys;
using HalvixGames::Framework::Analytics::Settings::Keys::ReachLevelEvent;
using HalvixGames::Framework::Analytics::Settings::Keys::ReachLevelEventData;
using HalvixGames::Framework::Analytics::Settings::Keys::ReachLevelEventsData;
using HalvixGames::Framework::Config::Attributes::HalvixConfigAttribute;

namespace {

// Gives each test a runtime, its own log capture and access to the settings through the field
// table, so that fields without a public setter can be written and read by name.
struct HalvixFrameworkSettingsTest : ::testing::Test {
    Engine::Runtime rt;
    Engine::LogCapture log;

    HalvixFrameworkSettingsTest() { Engine::Debug::SetConsoleEnabled(false); }

    // Follows the registry's pointer without a check, so the settings type has to be registered
    // before any test runs.
    static const Engine::TypeInfo& Type() { return *Engine::Registry::TypeOf<HalvixFrameworkSettings>(); }
    // An unknown name throws, which fails the one test with the name in the message; a misspelt
    // field would otherwise end in a null reference.
    static const Engine::FieldInfo& Field(std::string_view name) {
        const Engine::FieldInfo* f = Type().FindField(name);
        if (f == nullptr) throw std::runtime_error("no field " + std::string(name));
        return *f;
    }
    static std::string Text(const HalvixFrameworkSettings& s, std::string_view field) { return Field(field).GetText(s); }
};

// Every field of the data model, in declaration order, with its code default as invariant text.
struct FieldDefault {
    const char* field;
    // A null pointer means that the text is not compared, as for the nested records. An empty
    // string is different: it demands that the field's text is empty.
    const char* text;
};
// Row i is compared with field i, so a field that is added, removed or moved in the settings needs
// the same change at the same place here. The texts are those GetText gives: "True" for a bool,
// "11" for 11.0, the member name for LogLevel.
const FieldDefault kDefaults[] = {
    {"activeGameSetup", "default"},
    {"isOptimizationEnabled", "True"},
    {"qualityUpdateInterval", "300"},
    {"lowFPSThreshold", "45"},
    {"lowFPSFramesToIgnoreAtStart", "250"},
    {"canPlayWithNoInternet", "False"},
    {"levelsBeforeNoInternetPopup", "1"},
    {"hasAdOnGameSceneReload", "True"},
    {"hasAdInFirstLevel", "False"},
    {"hasAdOnLevelComplete", "False"},
    {"hasAdOnMiniGameComplete", "False"},
    {"hasAdOnStepComplete", "True"},
    {"_verticalSpeed", "11"},
    {"_horizontalSpeed", "22"},
    {"_horizontalLerpSpeed", "10"},
    {"_brushHorizontalSpeed", "5"},
    {"_brushHorizontalLerpSpeed", "30"},
    {"_themeOrderIndex", "0"},
    {"accessoryItemAdPrice", "1000"},
    {"colorItemAdPrice", "1000"},
    {"hairProgressSystemActive", "False"},
    {"endGameIndex", "0"},
    {"maxSdkKey", ""},
    {"maxSdkAdUnits", nullptr},
    {"maxSdkAdUnitsTest", nullptr},
    {"maxAutoShowBanner", "True"},
    {"timeBeforeFirstInterstitial", "10"},
    {"interstitialFrequency", "20"},
    {"maxGameCountForInterstitial", "2"},
    {"delayBetweenRewardedVideoAndInterstitial", "5"},
    {"levelsBeforeFirstInterstitial", "0"},
    {"isAdsEnabled", "True"},
    {"mediationType", "0"},
    {"GameAnalyticsKeys", nullptr},
    {"FacebookAppId", ""},
    {"FacebookClientToken", ""},
    {"AdjustKeys", nullptr},
    {"shouldShowTracking", "True"},
    {"AppleStoreId", ""},
    {"GADApplicationIdentifier", nullptr},
    {"latestAppVersion", "0.0.0"},
    {"LogLevel", "DEBUG"},
    {"authorizationType", "AutoWithSession"},
    {"sessionCountToAuthorize", "2"},
    {"registerForRemoteNotifications", "False"},
    {"firstRatingThreshold", "1"},
    {"appRaterPostponeCooldownInSeconds", "300"},
    {"appRaterMinimumNumberOfGamesPlayed", "5"},
    {"isAppRaterEnabled", "True"},
    {"DebugOverrideValues", "[]"},
};

TEST_F(HalvixFrameworkSettingsTest, FieldTableListsEveryFieldInDeclarationOrderWithItsCodeDefault) {
    const auto& fields = Type().fields();
    // Stops the test on a mismatch, because the loop uses one index for both lists and would read
    // past the end of the shorter one.
    ASSERT_EQ(fields.size(), std::size(kDefaults));
    // Built from code and not loaded from the resource, so authored values cannot cover up a wrong
    // code default.
    auto* s = Engine::ScriptableObject::CreateInstance<HalvixFrameworkSettings>();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(kDefaults[i].field);
        EXPECT_EQ(fields[i]->name(), kDefaults[i].field);
        // Rows without a text still have their name and position checked above.
        if (kDefaults[i].text != nullptr) {
            EXPECT_EQ(fields[i]->GetText(*s), kDefaults[i].text);
        }
    }
    // Records start empty: no ad units, no keys, no events.
    EXPECT_EQ(s->MaxSdkAdUnits(), HalvixGames::Framework::Ads::AdUnitDetails{});
    EXPECT_TRUE(s->AdjustKeys.ReachLevelEvents.empty());
    EXPECT_TRUE(s->AdjustKeys.ReachDayEvents.empty());
    EXPECT_EQ(s->GADApplicationIdentifier, HalvixPlatformSpecificString{});
}

TEST_F(HalvixFrameworkSettingsTest, AccessorsReadTheFieldsWrittenThroughTheTable) {
    auto* s = Engine::ScriptableObject::CreateInstance<HalvixFrameworkSettings>();
    // SetText returns whether the text could be converted, so a refused write stops the test here
    // and does not show up later as a wrong value.
    ASSERT_TRUE(Field("_verticalSpeed").SetText(*s, "12.5"));
    // Lower-case "false" is read, although the table itself writes "False". It also differs from
    // the default, so the checks below cannot pass on an untouched field.
    ASSERT_TRUE(Field("maxAutoShowBanner").SetText(*s, "false"));
    ASSERT_TRUE(Field("authorizationType").SetText(*s, "Manual"));
    ASSERT_TRUE(Field("activeGameSetup").SetText(*s, "setup-b"));
    EXPECT_EQ(s->VerticalSpeed(), 12.5f);
    EXPECT_FALSE(s->MaxAutoShowBanner());
    // Two accessors for one setting; they must agree after the write too, not only on the default.
    EXPECT_EQ(s->AutoShowBanner(), s->MaxAutoShowBanner());
    EXPECT_EQ(s->AuthorizationType(), HalvixFrameworkSettings::AuthorizationTypeEnum::Manual);
    EXPECT_EQ(s->ActiveGameSetup(), "setup-b");
    // Compares addresses: the lookup by name and the lookup by type must lead to the same type
    // record, not to two equal ones.
    EXPECT_EQ(Engine::Registry::Find("HalvixFrameworkSettings"), &Type());
}

TEST_F(HalvixFrameworkSettingsTest, AuthoredResourceLoadsCleanlyWithPlaceholderSecretsOnly) {
    auto* asset = Engine::Resources::Load<HalvixFrameworkSettings>(HalvixFrameworkSettings::kResourceName);
    ASSERT_NE(asset, nullptr);
    // The capture starts with the fixture, so this covers the load just above. On failure the
    // captured messages are printed to show which field was at fault.
    EXPECT_EQ(log.Count(Engine::LogType::Error), 0u) << testing::PrintToString(log.messages());
    EXPECT_EQ(asset->LatestAppVersion(), "0.0.0");
    EXPECT_EQ(asset->LogLevel, HalvixGames::Framework::HalvixLogLevel::DEBUG);
    // Also makes sure that the loop over these events further down has something to check; an
    // empty list would pass it unseen.
    EXPECT_FALSE(asset->AdjustKeys.ReachLevelEvents.empty());

    // Every identifier, key and token the repository holds is a placeholder.
    const auto placeholder = [](const std::string& s) { return s.find("PLACEHOLDER") != std::string::npos; };
    // Both platforms must hold a placeholder; one of the two is not enough.
    const auto pair = [&](const HalvixPlatformSpecificString& p) { return placeholder(p.iOS) && placeholder(p.android); };
    EXPECT_TRUE(placeholder(asset->MaxSdkKey()));
    // Goes over pointers to the two records, so the live and the test ad units pass through the
    // same checks without being copied.
    for (const auto* units : {&asset->MaxSdkAdUnits(), &asset->MaxSdkAdUnitsTest()}) {
        EXPECT_TRUE(pair(units->BannerAdUnit));
        EXPECT_TRUE(pair(units->InterstitialAdUnit));
        EXPECT_TRUE(pair(units->RewardedVideoAdUnit));
    }
    EXPECT_TRUE(pair(asset->GameAnalyticsKeys.GameKey));
    EXPECT_TRUE(pair(asset->GameAnalyticsKeys.SecretKey));
    EXPECT_TRUE(pair(asset->AdjustKeys.AppToken));
    for (const auto& e : asset->AdjustKeys.ReachLevelEvents) EXPECT_TRUE(pair(e.eventId));
    for (const auto& e : asset->AdjustKeys.ReachDayEvents) EXPECT_TRUE(pair(e.eventId));
    EXPECT_TRUE(placeholder(asset->FacebookAppId));
    EXPECT_TRUE(placeholder(asset->FacebookClientToken));
    EXPECT_TRUE(placeholder(asset->AppleStoreId));
    EXPECT_TRUE(pair(asset->GADApplicationIdentifier));
}

TEST_F(HalvixFrameworkSettingsTest, RunCopyIsIndependentAndIgnoresAnAuthoredLatestVersion) {
    auto* asset = Engine::Resources::Load<HalvixFrameworkSettings>(HalvixFrameworkSettings::kResourceName);
    ASSERT_NE(asset, nullptr);
    HalvixFrameworkSettings* copy = HalvixFrameworkSettings::LoadRunCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, asset);
    // The name with "(Clone)" added shows that the copy was made from the asset as an engine
    // object, not put together field by field from defaults.
    EXPECT_EQ(copy->name(), asset->name() + "(Clone)");
    // The nested records come along in full, event lists included.
    EXPECT_EQ(copy->AdjustKeys, asset->AdjustKeys);
    // Written on the copy only. If the two shared their storage, the asset would now read 30 and
    // not 22.
    ASSERT_TRUE(Field("_horizontalSpeed").SetText(*copy, "30"));
    EXPECT_EQ(asset->HorizontalSpeed(), 22.0f) << "the resource itself never changes";

    // The version cannot be authored: a value in the source is dropped from the copy, with a warning.
    auto* source = Engine::ScriptableObject::CreateInstance<HalvixFrameworkSettings>();
    // Writes the field on a source made in code, as if someone had authored a version. The copy
    // must fall back to the code default "0.0.0"; during a run a real version can still arrive
    // through remote configuration.
    ASSERT_TRUE(Field("latestAppVersion").SetText(*source, "9.9.9"));
    // Cleared so that the warning looked for below can only come from making the copy.
    log.Clear();
    HalvixFrameworkSettings* run = HalvixFrameworkSettings::CreateRunCopy(source);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->LatestAppVersion(), "0.0.0");
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "latestAppVersion"));
    // No source gives no copy: null is passed through and does not crash.
    EXPECT_EQ(HalvixFrameworkSettings::CreateRunCopy(nullptr), nullptr);
}

TEST_F(HalvixFrameworkSettingsTest, MissingResourceGivesNoCopyAndOneErrorLine) {
    // Points the loader at a folder that does not hold the settings resource, so the load fails
    // the way it would with the asset absent.
    Engine::Resources::SetRoot(::testing::TempDir());
    HalvixFrameworkSettings* copy = HalvixFrameworkSettings::LoadRunCopy();
    // The root is set through a static call and outlives this test, so it is changed back at once;
    // otherwise later tests would look for the resource in the temporary folder.
    Engine::Resources::SetRoot("");
    EXPECT_EQ(copy, nullptr);
    // Exactly one: the missing resource must not set off further errors while the copy is being
    // made.
    EXPECT_EQ(log.Count(Engine::LogType::Error), 1u);
    EXPECT_TRUE(log.Contains("HalvixFrameworkSettings"));
}

TEST_F(HalvixFrameworkSettingsTest, EnumerationValuesThatNameNoMemberAreKept) {
    auto* s = Engine::ScriptableObject::CreateInstance<HalvixFrameworkSettings>();
    // SetValue takes JSON, and a plain number is accepted for an enumeration. 5 belongs to no
    // member, yet it is stored as it is and neither refused nor replaced by the default.
    ASSERT_TRUE(Field("authorizationType").SetValue(s, nlohmann::json(5)));
    EXPECT_EQ(static_cast<int>(s->AuthorizationType()), 5);
    // With no name to print, the text falls back to the number; the table and the free ToText
    // function must do so alike.
    EXPECT_EQ(Text(*s, "authorizationType"), "5");
    EXPECT_EQ(ToText(s->AuthorizationType()), "5");
}

TEST_F(HalvixFrameworkSettingsTest, JsonFormOfAttributionKeysLeavesTheAppTokenOut) {
    AdjustKeys keys;
    // Both platform texts contain the word "secret", so the one search at the end covers the two
    // of them.
    keys.AppToken = HalvixPlatformSpecificString("secret-ios", "secret-android");
    keys.ReachLevelEvents = {ReachLevelEvent(3, HalvixPlatformSpecificString("a", "b"))};
    // Filled in on purpose: the expected JSON below has no day events, so the exact comparison
    // shows that these are left out too.
    keys.ReachDayEvents = {{1, HalvixPlatformSpecificString("c", "d")}};
    const nlohmann::json j = keys.ToJson();
    // Compares parsed values and not text, so the order of the keys within an object does not
    // matter.
    EXPECT_EQ(j, nlohmann::json::parse(R"({"ReachLevelEvents":[{"levelIndex":3,"eventId":{"iOS":"a","android":"b"}}]})"));
    // Searches the whole written form, which would also catch the token under some other key.
    EXPECT_EQ(j.dump().find("secret"), std::string::npos);
}

// --- the remote "ReachLevelEvents" JSON ---

TEST_F(HalvixFrameworkSettingsTest, ReachLevelJsonRowsBecomeEventsInRowOrder) {
    std::optional<ReachLevelEventsData> data;
    std::string error;
    // The levels run 7, then 3, to show that rows are not sorted. The second row lacks "ios" and
    // has an unknown key "extra"; neither makes the text invalid.
    ASSERT_TRUE(ReachLevelEventsData::Parse(
        R"({"reachLevelEventData":[{"levelIndex":7,"ios":"i7","android":"a7"},{"levelIndex":3,"android":"a3","extra":1}]})",
        data, &error))
        << error;
    // Two levels can be absent: the record as a whole, and the row list inside it. Both are
    // checked before the data is used.
    ASSERT_TRUE(data && data->reachLevelEventData);
    const std::vector<ReachLevelEvent> events = data->GetReachLevelData();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], ReachLevelEvent(7, HalvixPlatformSpecificString("i7", "a7")));
    EXPECT_EQ(events[1].LevelIndex(), 3);
    EXPECT_EQ(events[1].EventId().iOS, "") << "a row without \"ios\" has no iOS token";
    EXPECT_EQ(events[1].EventId().android, "a3");
}

TEST_F(HalvixFrameworkSettingsTest, ReachLevelJsonThatGivesNoRecordOrIsRefused) {
    struct Case {
        const char* text;
        bool accepted;
        // Whether a record comes out at all; blank text and null are accepted and give none.
        bool hasRecord;
        // Whether the record has a row list. An empty list counts as having one, which matters
        // because SetReachLevelEvents treats the two cases differently.
        bool hasRows;
    };
    // One bad row refuses the whole text. A level must be a whole number that fits an int: 2.0
    // passes, 2.5 does not, and 3000000000 is above the int limit of 2147483647. A number given as
    // text, "4", is refused as well, and so is a token that is not text.
    const Case cases[] = {
        {"", true, false, false},
        {"  \n", true, false, false},
        {"null", true, false, false},
        {"{}", true, true, false},
        {R"({"reachLevelEventData":null})", true, true, false},
        {R"({"ReachLevelEvents":[]})", true, true, false},  // the in-app default's form
        {R"({"reachLevelEventData":[]})", true, true, true},
        {R"({"reachLevelEventData":[{"levelIndex":2.0}]})", true, true, true},
        {"{not json", false, false, false},
        {"[1,2]", false, false, false},
        {"5", false, false, false},
        {R"({"reachLevelEventData":{}})", false, false, false},
        {R"({"reachLevelEventData":[3]})", false, false, false},
        {R"({"reachLevelEventData":[{"levelIndex":"4"}]})", false, false, false},
        {R"({"reachLevelEventData":[{"levelIndex":2.5}]})", false, false, false},
        {R"({"reachLevelEventData":[{"levelIndex":3000000000}]})", false, false, false},
        {R"({"reachLevelEventData":[{"levelIndex":1,"ios":7}]})", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<ReachLevelEventsData> data = ReachLevelEventsData{};
        // Filled with one row before each call, so it shows whether Parse wrote to the output:
        // accepted text must replace it, even by nothing, and refused text must leave it.
        data->reachLevelEventData = std::vector<ReachLevelEventData>{ReachLevelEventData{}};  // sentinel
        std::string error;
        EXPECT_EQ(ReachLevelEventsData::Parse(c.text, data, &error), c.accepted);
        if (c.accepted) {
            // For blank text and null this expects no value, so Parse has to clear the output and
            // not merely skip it.
            EXPECT_EQ(data.has_value(), c.hasRecord);
            if (data) {
                EXPECT_EQ(data->reachLevelEventData.has_value(), c.hasRows);
            }
        } else {
            EXPECT_FALSE(error.empty());
            ASSERT_TRUE(data && data->reachLevelEventData) << "a refused text leaves the output alone";
            // One row is the sentinel; any other count would mean that a refused text had written
            // part of its rows.
            EXPECT_EQ(data->reachLevelEventData->size(), 1u);
        }
    }
}

TEST_F(HalvixFrameworkSettingsTest, RefusalReasonsNeverQuoteTheText) {
    std::optional<ReachLevelEventsData> data;
    std::string error;
    // The row object is closed by the wrong bracket right after the token. A JSON parser's own
    // message tends to quote the text it read last, which here would be the token, so that message
    // must not be handed on as it is.
    EXPECT_FALSE(ReachLevelEventsData::Parse(R"({"reachLevelEventData":[{"ios":"TOKEN-123"]})", data, &error));
    EXPECT_EQ(error.find("TOKEN-123"), std::string::npos) << error;
}

TEST_F(HalvixFrameworkSettingsTest, SetReachLevelEventsReplacesOnlyWithRowsAndAlwaysLogsTheMaskedList) {
    auto* s = Engine::ScriptableObject::CreateInstance<HalvixFrameworkSettings>();
    s->AdjustKeys.ReachLevelEvents = {ReachLevelEvent(9, HalvixPlatformSpecificString("AUTHORED-I", "AUTHORED-A"))};
    // A copy by value, so it stays as it was while the calls below work on the original.
    const auto authored = s->AdjustKeys.ReachLevelEvents;

    s->SetReachLevelEvents(std::nullopt);
    EXPECT_EQ(s->AdjustKeys.ReachLevelEvents, authored);
    s->SetReachLevelEvents(ReachLevelEventsData{});
    EXPECT_EQ(s->AdjustKeys.ReachLevelEvents, authored) << "data without a row list keeps the authored events";
    // Two calls, two lines: the list is logged even when nothing was replaced.
    EXPECT_EQ(log.Count("Reach Level Events: "), 2u);

    ReachLevelEventsData rows;
    // Level 4 with an iOS token and no Android one, to follow a missing token through both the
    // stored event and the log line.
    rows.reachLevelEventData = std::vector<ReachLevelEventData>{{4, "REMOTE-I", std::nullopt}};
    log.Clear();
    s->SetReachLevelEvents(rows);
    ASSERT_EQ(s->AdjustKeys.ReachLevelEvents.size(), 1u);
    // The missing token is stored as an empty string, and the authored event for level 9 is gone:
    // the rows replace the list and are not merged into it.
    EXPECT_EQ(s->AdjustKeys.ReachLevelEvents[0], ReachLevelEvent(4, HalvixPlatformSpecificString("REMOTE-I", "")));
    // Makes the read of the first line below valid and shows that one call logs one line.
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0].message;
    // A token that is present becomes "***" while an empty one stays empty, so the log still tells
    // which platform has none.
    EXPECT_EQ(line, R"(Reach Level Events: [{"eventId":{"android":"","iOS":"***"},"levelIndex":4}])");
    EXPECT_EQ(line.find("REMOTE"), std::string::npos);

    // A list that is present but empty does replace, unlike a missing one, so remote configuration
    // can switch all of these events off.
    s->SetReachLevelEvents(ReachLevelEventsData{std::vector<ReachLevelEventData>{}});
    EXPECT_TRUE(s->AdjustKeys.ReachLevelEvents.empty()) << "an empty row list empties the events";
}

}  // namespace
