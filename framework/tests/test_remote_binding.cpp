// The remote-configuration binding of the settings asset: which keys are bound, every conversion kind, the
// failures that keep the field, the "ReachLevelEvents" JSON and the in-app defaults.

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/HalvixFrameworkSettingsRemoteConfigExtension.h"

using Binding = HalvixGames::Framework::Settings::Extensions::HalvixFrameworkSettingsRemoteConfigExtension;
using HalvixGames::Framework::HalvixConfigValue;
using HalvixGames::Framework::HalvixPlatformSpecificString;
using HalvixGames::Framework::Analytics::Settings::Keys::ReachLevelEvent;

namespace {

// Googletest constructs a new fixture object for each test, so every test starts with its own
// runtime, log capture and settings asset, and no edit to the asset carries over. The binding
// functions are static and take the asset as an argument. A test therefore hands them *s, then
// checks the field through the registry or an accessor and the messages through log.
struct HalvixRemoteBindingTest : ::testing::Test {
    Engine::Runtime rt;
    Engine::LogCapture log;
    HalvixFrameworkSettings* s = nullptr;

    // The members rt and log are constructed before this body runs, so the runtime and the capture
    // already exist when the asset is created. Creating it in the body, not in a member
    // initializer, also lets the console be switched off first.
    HalvixRemoteBindingTest() {
        Engine::Debug::SetConsoleEnabled(false);
        s = Engine::ScriptableObject::CreateInstance<HalvixFrameworkSettings>();
    }

    // Looks a field up by its registered name, which may differ from the remote key
    // ("VerticalSpeed" is bound to "_verticalSpeed"). A misspelt name throws, and googletest
    // reports that as a failure of the running test. ASSERT_* cannot be used here because it needs
    // a function returning void.
    static const Engine::FieldInfo& Field(std::string_view name) {
        const Engine::FieldInfo* f = Engine::Registry::TypeOf<HalvixFrameworkSettings>()->FindField(name);
        if (f == nullptr) throw std::runtime_error("no field " + std::string(name));
        return *f;
    }
    // Reads the field in its registry text form, so a single string comparison serves every kind
    // of field: "True" for a bool, "12.5" for a float, "Manual" for an enumeration.
    std::string Text(std::string_view field) const { return Field(field).GetText(*s); }
    bool AnyLineContains(std::string_view text) const { return log.Contains(text); }
    // Counts refused conversions, not log lines. A refusal writes an error with "has failed!" and
    // then a warning without that phrase, so it adds one here, not two.
    std::size_t Failures() const { return log.Count("has failed!"); }
};

// The bound keys in order, with their fields.
const std::pair<const char*, const char*> kBindings[] = {
    {"activeGameSetup", "activeGameSetup"},
    {"IsOptimizationEnabled", "isOptimizationEnabled"},
    {"QualityUpdateInterval", "qualityUpdateInterval"},
    {"LowFPSThreshold", "lowFPSThreshold"},
    {"LowFPSFramesToIgnoreAtStart", "lowFPSFramesToIgnoreAtStart"},
    {"CanPlayWithNoInternet", "canPlayWithNoInternet"},
    {"LevelsBeforeNoInternetPopup", "levelsBeforeNoInternetPopup"},
    {"HasAdOnGameSceneReload", "hasAdOnGameSceneReload"},
    {"HasAdInFirstLevel", "hasAdInFirstLevel"},
    {"HasAdOnLevelComplete", "hasAdOnLevelComplete"},
    {"HasAdOnMiniGameComplete", "hasAdOnMiniGameComplete"},
    {"HasAdOnStepComplete", "hasAdOnStepComplete"},
    {"VerticalSpeed", "_verticalSpeed"},
    {"HorizontalSpeed", "_horizontalSpeed"},
    {"HorizontalLerpSpeed", "_horizontalLerpSpeed"},
    {"BrushHorizontalSpeed", "_brushHorizontalSpeed"},
    {"BrushHorizontalLerpSpeed", "_brushHorizontalLerpSpeed"},
    {"ThemeOrderIndex", "_themeOrderIndex"},
    {"AccessoryItemAdPrice", "accessoryItemAdPrice"},
    {"ColorItemAdPrice", "colorItemAdPrice"},
    {"HairProgressSystemActive", "hairProgressSystemActive"},
    {"EndGameIndex", "endGameIndex"},
    {"autoShowBanner", "maxAutoShowBanner"},
    {"timeBeforeFirstInterstitial", "timeBeforeFirstInterstitial"},
    {"interstitialFrequency", "interstitialFrequency"},
    {"maxGameCountForInterstitial", "maxGameCountForInterstitial"},
    {"delayBetweenRewardedVideoAndInterstitial", "delayBetweenRewardedVideoAndInterstitial"},
    {"levelsBeforeFirstInterstitial", "levelsBeforeFirstInterstitial"},
    {"isAdsEnabled", "isAdsEnabled"},
    {"mediationType", "mediationType"},
    {"ReachLevelEvents", "AdjustKeys"},
    {"shouldShowTracking", "shouldShowTracking"},
    {"latestAppVersion", "latestAppVersion"},
    {"AuthorizationType", "authorizationType"},
    {"SessionCountToAuthorize", "sessionCountToAuthorize"},
    {"FirstRatingThreshold", "firstRatingThreshold"},
    {"AppRaterPostponeCooldownInSeconds", "appRaterPostponeCooldownInSeconds"},
    {"AppRaterMinimumNumberOfGamesPlayed", "appRaterMinimumNumberOfGamesPlayed"},
    {"IsAppRaterEnabled", "isAppRaterEnabled"},
};

// Pins the order as well as the names: the tests that apply all keys expect them to be asked for
// in this same order. A new bound field needs a row in kBindings at the matching position.
TEST_F(HalvixRemoteBindingTest, BoundKeysFollowTheFieldOrderAndNameTheirFields) {
    // Held by reference, not copied, because the last check of this test compares its address.
    const auto& cache = Binding::GetConfigDictionary(true);
    // Must be an ASSERT: the loop indexes kBindings by the dictionary's size and would run past
    // the table if the dictionary were longer.
    ASSERT_EQ(cache.size(), std::size(kBindings));
    for (std::size_t i = 0; i < cache.size(); ++i) {
        SCOPED_TRACE(kBindings[i].first);
        EXPECT_EQ(cache[i].first, kBindings[i].first);
        // An entry holds a list of fields for its key. In this asset each key has exactly one, and
        // the ASSERT guards the [0] accesses below.
        ASSERT_EQ(cache[i].second.size(), 1u);
        EXPECT_EQ(cache[i].second[0].field->name(), kBindings[i].second);
        EXPECT_EQ(cache[i].second[0].attribute->Id(), kBindings[i].first);
        EXPECT_EQ(cache[i].second[0].attribute->IsJson(), std::string_view(kBindings[i].first) == "ReachLevelEvents");
    }
    // Compares addresses, not contents: the call with false has to return the very same dictionary
    // object, not an equal copy.
    EXPECT_EQ(&Binding::GetConfigDictionary(false), &cache);
}

// One remote text for one key, and what the field reads afterwards (nullptr: the conversion fails and the
// field keeps the value it had).
struct ConversionCase {
    const char* key;
    // The registered field name, kept apart from the key because the two often differ in case or
    // in a leading underscore.
    const char* field;
    const char* text;
    const char* expected;
};
// For floats a comma is a decimal separator, never a thousands separator: "1,000" gives 1, and
// "1.000,5" is refused. "1e39" lies beyond the largest float, about 3.4e38, and 2147483648 is one
// above the int32 maximum. Numbers may have spaces around them, while a bool accepts a trailing
// newline but not a leading space. Empty text means false for a bool and an empty string for text,
// but is refused for numbers and enumerations. Enumeration names are case-sensitive, and a number
// without a name, such as 5, is kept and reads back as "5".
const ConversionCase kConversions[] = {
    // bool (the fields start at the opposite value, so every accepted text is a change)
    {"HasAdInFirstLevel", "hasAdInFirstLevel", "1", "True"},
    {"HasAdInFirstLevel", "hasAdInFirstLevel", "yes", "True"},
    {"HasAdInFirstLevel", "hasAdInFirstLevel", "ON", "True"},
    {"HasAdInFirstLevel", "hasAdInFirstLevel", "t", "True"},
    {"HasAdInFirstLevel", "hasAdInFirstLevel", "True", "True"},
    {"HasAdInFirstLevel", "hasAdInFirstLevel", "true\n", "True"},
    {"IsOptimizationEnabled", "isOptimizationEnabled", "0", "False"},
    {"IsOptimizationEnabled", "isOptimizationEnabled", "Off", "False"},
    {"IsOptimizationEnabled", "isOptimizationEnabled", "n", "False"},
    {"IsOptimizationEnabled", "isOptimizationEnabled", "", "False"},
    {"IsOptimizationEnabled", "isOptimizationEnabled", "FALSE", "False"},
    {"IsOptimizationEnabled", "isOptimizationEnabled", " true", nullptr},
    {"IsOptimizationEnabled", "isOptimizationEnabled", "2", nullptr},
    {"IsOptimizationEnabled", "isOptimizationEnabled", "yes please", nullptr},
    // float
    {"VerticalSpeed", "_verticalSpeed", "12,5", "12.5"},
    {"VerticalSpeed", "_verticalSpeed", "1,000", "1"},
    {"VerticalSpeed", "_verticalSpeed", " 7.25 ", "7.25"},
    {"VerticalSpeed", "_verticalSpeed", "-3", "-3"},
    {"VerticalSpeed", "_verticalSpeed", "1e2", "100"},
    {"VerticalSpeed", "_verticalSpeed", "fast", nullptr},
    {"VerticalSpeed", "_verticalSpeed", "", nullptr},
    {"VerticalSpeed", "_verticalSpeed", "1.000,5", nullptr},
    {"VerticalSpeed", "_verticalSpeed", "1e39", nullptr},
    {"EndGameIndex", "endGameIndex", "2", "2"},
    // int32
    {"QualityUpdateInterval", "qualityUpdateInterval", "7", "7"},
    {"QualityUpdateInterval", "qualityUpdateInterval", " 7 ", "7"},
    {"QualityUpdateInterval", "qualityUpdateInterval", "-12", "-12"},
    {"QualityUpdateInterval", "qualityUpdateInterval", "+8", "8"},
    {"QualityUpdateInterval", "qualityUpdateInterval", "3.0", nullptr},
    {"QualityUpdateInterval", "qualityUpdateInterval", "3,0", nullptr},
    {"QualityUpdateInterval", "qualityUpdateInterval", "1e3", nullptr},
    {"QualityUpdateInterval", "qualityUpdateInterval", "2147483648", nullptr},
    {"QualityUpdateInterval", "qualityUpdateInterval", "", nullptr},
    // text
    {"activeGameSetup", "activeGameSetup", "", ""},
    {"activeGameSetup", "activeGameSetup", " {\"set\": 2} ", " {\"set\": 2} "},
    {"latestAppVersion", "latestAppVersion", "2.4.1", "2.4.1"},
    // enumeration
    {"AuthorizationType", "authorizationType", "Manual", "Manual"},
    {"AuthorizationType", "authorizationType", "0", "Manual"},
    {"AuthorizationType", "authorizationType", "1", "AutoWithSession"},
    {"AuthorizationType", "authorizationType", "5", "5"},
    {"AuthorizationType", "authorizationType", "manual", nullptr},
    {"AuthorizationType", "authorizationType", "Manual,", nullptr},
    {"AuthorizationType", "authorizationType", "", nullptr},
    {"AuthorizationType", "authorizationType", "99999999999", nullptr},
};

// Each row goes through the same steps: new asset, optional starting value, snapshot, cleared log,
// one conversion. A success must leave one success line and no failure. A refusal must leave the
// snapshot value, one error and the fallback warning.
TEST_F(HalvixRemoteBindingTest, EveryConversionKindAcceptsItsFormsAndFailuresKeepTheField) {
    for (const ConversionCase& c : kConversions) {
        SCOPED_TRACE(testing::Message() << c.key << " <- \"" << c.text << "\"");
        // A new asset for each row keeps rows independent. With a shared one, the second row that
        // expects "True" would start from True and pass even if its text were ignored.
        s = Engine::ScriptableObject::CreateInstance<HalvixFrameworkSettings>();
        // The starting value has to differ from the result, or an ignored text would go unnoticed.
        // Only "1" yields AutoWithSession, so that row starts at Manual and the others start at
        // AutoWithSession; "0" to Manual is then a visible change.
        if (std::string_view(c.key) == "AuthorizationType") {
            const bool toAuto = std::string_view(c.text) == "1";
            ASSERT_TRUE(Field(c.field).SetText(*s, toAuto ? "Manual" : "AutoWithSession"));
        }
        // Taken after the enumeration field has been given its starting value, so a refused text
        // is compared with what the field held just before the call.
        const std::string before = Text(c.field);
        // The counts below are for this row alone, so lines from earlier rows have to go first.
        log.Clear();
        const bool ok = Binding::SetConfigValueFirebase(*s, c.key, c.text);
        if (c.expected != nullptr) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(Text(c.field), c.expected);
            EXPECT_EQ(Failures(), 0u);
            EXPECT_EQ(log.Count("has succeeded!"), 1u);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(Text(c.field), before);
            EXPECT_EQ(log.Count(Engine::LogType::Error), 1u);
            EXPECT_TRUE(log.Contains(Engine::LogType::Warning,
                                     std::string("InApp default config value will be used for [") + c.key + "]"));
        }
    }
}

// Two calls give three lines: one for the accepted value, then an error and a warning for the
// refused one. Target shows the converted value, so source "12,5" appears as 12.5, and a refused
// text has the target null.
TEST_F(HalvixRemoteBindingTest, ConversionLogLinesNameKeySourceTargetAndType) {
    Binding::SetConfigValueFirebase(*s, "HorizontalSpeed", "12,5");
    Binding::SetConfigValueFirebase(*s, "IsOptimizationEnabled", "maybe");
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].type, Engine::LogType::Log);
    EXPECT_EQ(lines[0].message, "Creating config value for [HorizontalSpeed] has succeeded! => Source:12,5 - Target:12.5 - Type:float");
    EXPECT_EQ(lines[1].type, Engine::LogType::Error);
    EXPECT_EQ(lines[1].message,
              "Creating config value for [IsOptimizationEnabled] has failed! => Source:maybe - Target:null - Type:bool - "
              "Ex:Config source is not a boolean value for [IsOptimizationEnabled]!");
    EXPECT_EQ(lines[2].type, Engine::LogType::Warning);
    EXPECT_EQ(lines[2].message,
              "InApp default config value will be used for [IsOptimizationEnabled] => Source:maybe - Target:null - Type:bool");
}

// Being a field of the asset is not enough: "maxSdkKey" exists as a field but has no bound key, so
// the Firebase setter and the default lookup both turn it down. The Halvix and object setters are
// checked with other unbound keys.
TEST_F(HalvixRemoteBindingTest, UnboundKeysAreIgnoredEverywhere) {
    const std::string before = Text("maxSdkKey");
    EXPECT_FALSE(Binding::SetConfigValueFirebase(*s, "maxSdkKey", "x"));
    EXPECT_FALSE(Binding::SetConfigValueFirebase(*s, "verticalspeed", "3"));  // keys compare exactly
    EXPECT_FALSE(Binding::SetConfigValueHalvix(*s, "LogLevel", HalvixConfigValue("ERROR")));
    EXPECT_FALSE(Binding::SetConfigValueObject(*s, "Nope", nlohmann::json(true)));
    EXPECT_FALSE(Binding::GetConfigValue(*s, "maxSdkKey").has_value());
    EXPECT_EQ(Text("maxSdkKey"), before);
    EXPECT_EQ(s->VerticalSpeed(), 11.0f);
    // An unbound key is passed over silently. This sets it apart from a refused conversion, which
    // logs an error and a warning.
    EXPECT_TRUE(log.lines().empty());
}

// --- "ReachLevelEvents" ---

constexpr const char* kTwoRows =
    R"({"reachLevelEventData":[{"levelIndex":12,"ios":"TOKEN-I12","android":"TOKEN-A12"},{"levelIndex":4,"android":"TOKEN-A4"}]})";

// An accepted list replaces the old one. Three events are stored first and two rows arrive, so
// appending would leave five and overwriting in place would leave three; only replacement leaves
// two.
TEST_F(HalvixRemoteBindingTest, ReachLevelJsonWithTwoRowsGivesExactlyTwoEventsInRowOrder) {
    s->AdjustKeys.ReachLevelEvents = {ReachLevelEvent(1, {}), ReachLevelEvent(2, {}), ReachLevelEvent(3, {})};
    // AppToken sits in the same AdjustKeys record as the events. It is set here to show that the
    // row form changes the event list and leaves its neighbours alone.
    s->AdjustKeys.AppToken = HalvixPlatformSpecificString("APP-I", "APP-A");
    ASSERT_TRUE(Binding::SetConfigValueFirebase(*s, "ReachLevelEvents", kTwoRows));
    const auto& events = s->AdjustKeys.ReachLevelEvents;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], ReachLevelEvent(12, HalvixPlatformSpecificString("TOKEN-I12", "TOKEN-A12")));
    // The second row has no "ios" member. It is still accepted, and the missing token reads as an
    // empty string.
    EXPECT_EQ(events[1], ReachLevelEvent(4, HalvixPlatformSpecificString("", "TOKEN-A4")));
    EXPECT_EQ(s->AdjustKeys.AppToken, HalvixPlatformSpecificString("APP-I", "APP-A"));
    EXPECT_TRUE(log.Contains("Reach Level Events: "));
    EXPECT_TRUE(log.Contains("HalvixFramework.RemoteConfigExtension : ReachLevelEvents : "));
    EXPECT_FALSE(log.Contains("TOKEN")) << "event tokens never reach the log";
}

// Separates two outcomes that both leave the events as they were: text that is accepted but
// supplies no rows, and text that is refused. The return value and the log tell them apart.
TEST_F(HalvixRemoteBindingTest, ReachLevelTextsWithoutRowsOrUnreadableKeepTheEvents) {
    const std::vector<ReachLevelEvent> authored = {ReachLevelEvent(9, HalvixPlatformSpecificString("I", "A"))};
    struct Case {
        const char* text;
        bool accepted;
    };
    // Rows are read from the member "reachLevelEventData". The in-app default's form names its
    // list "ReachLevelEvents" instead, so it parses but yields no rows. The refused texts are
    // broken JSON, a level index that is a string, and a top level that is an array, not an
    // object.
    const Case cases[] = {
        {"", true},
        {R"({"ReachLevelEvents":[{"levelIndex":1,"eventId":{"iOS":"x","android":"y"}}]})", true},  // the default's form
        {"{", false},
        {R"({"reachLevelEventData":[{"levelIndex":"one"}]})", false},
        {"[]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Restored for every case, so a case that did change the list could not affect the next
        // one.
        s->AdjustKeys.ReachLevelEvents = authored;
        log.Clear();
        EXPECT_EQ(Binding::SetConfigValueFirebase(*s, "ReachLevelEvents", c.text), c.accepted);
        EXPECT_EQ(s->AdjustKeys.ReachLevelEvents, authored);
        if (c.accepted) {
            EXPECT_TRUE(log.Contains("Reach Level Events: ")) << "the list is logged even when it stays";
            EXPECT_EQ(Failures(), 0u);
        } else {
            EXPECT_EQ(Failures(), 1u);
            EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "InApp default config value will be used for [ReachLevelEvents]"));
        }
    }
}

// --- applying every key ---

TEST_F(HalvixRemoteBindingTest, ApplyingEveryKeySkipsBadValuesAndGoesOn) {
    // Holds values for a few of the bound keys only. Two of them cannot be converted, and good
    // values come both before and after them in binding order.
    const std::map<std::string, std::string> remote = {
        {"activeGameSetup", "remote-setup"},
        {"QualityUpdateInterval", "3.5"},  // bad
        {"LowFPSThreshold", "30"},
        {"ReachLevelEvents", "{broken"},  // bad JSON: logged and skipped
        {"shouldShowTracking", "false"},
        {"latestAppVersion", "3.0.0"},
        {"IsAppRaterEnabled", "off"},
    };
    std::vector<std::string> asked;
    s->AdjustKeys.ReachLevelEvents = {ReachLevelEvent(5, {})};
    // The callback is the source of the remote texts and is asked once for each bound key, in
    // binding order. Since only bound keys are asked for, the optional from GetConfigValue holds a
    // value when it is dereferenced.
    Binding::SetConfigValuesFirebase(*s, true, [&](std::string_view key) {
        asked.emplace_back(key);
        auto it = remote.find(std::string(key));
        // A key the server does not hold reads back the field's own in-app default.
        return it != remote.end() ? it->second : Binding::GetConfigValue(*s, key)->text;
    });
    ASSERT_EQ(asked.size(), std::size(kBindings));
    for (std::size_t i = 0; i < asked.size(); ++i) EXPECT_EQ(asked[i], kBindings[i].first);
    EXPECT_EQ(s->ActiveGameSetup(), "remote-setup");
    // 300 is the value the asset started with: "3.5" is not an int32, so it is refused, not
    // rounded.
    EXPECT_EQ(s->QualityUpdateInterval(), 300);
    EXPECT_EQ(s->LowFPSThreshold(), 30);
    EXPECT_EQ(s->AdjustKeys.ReachLevelEvents.size(), 1u);
    EXPECT_FALSE(s->ShouldShowTracking());
    EXPECT_EQ(s->LatestAppVersion(), "3.0.0");
    EXPECT_FALSE(s->IsAppRaterEnabled());
    // One failure for "3.5" and one for the broken JSON. The count also shows that the in-app
    // defaults fed back for the other keys all convert.
    EXPECT_EQ(Failures(), 2u);
}

TEST_F(HalvixRemoteBindingTest, DeeplyNestedValuesAreRefusedAndTheKeysAfterThemApplied) {
    // 40000 opening and 40000 closing brackets make well-formed JSON, so it is the depth that gets
    // it refused, not its syntax.
    const std::string deep = std::string(40000, '[') + std::string(40000, ']');
    // Puts the nesting under the member that the row form reads, so the text has the expected
    // outer shape and differs only in its depth.
    const std::string deepObject = std::string(R"({"reachLevelEventData":)") + deep + "}";
    s->AdjustKeys.ReachLevelEvents = {ReachLevelEvent(5, {})};
    const std::map<std::string, std::string> remote = {{"ReachLevelEvents", deepObject}, {"LowFPSThreshold", "31"}};
    Binding::SetConfigValuesFirebase(*s, true, [&](std::string_view key) {
        auto it = remote.find(std::string(key));
        return it != remote.end() ? it->second : Binding::GetConfigValue(*s, key)->text;
    });
    EXPECT_EQ(s->AdjustKeys.ReachLevelEvents.size(), 1u) << "the refused value keeps the field";
    EXPECT_EQ(s->LowFPSThreshold(), 31) << "keys after it are applied";
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Creating config value for [ReachLevelEvents] has failed!"));
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "nested more than 512 levels deep"));

    // A JSON value handed over as such, and a debug edit, go the same way.
    nlohmann::json value = 1;
    // Each pass wraps the value in one more array. Moving it avoids copying the whole structure
    // built so far, which would make the loop's cost grow with the square of the depth.
    for (int i = 0; i < 40000; ++i) value = nlohmann::json::array({std::move(value)});
    EXPECT_FALSE(Binding::SetConfigValueObject(*s, "ReachLevelEvents", value));
    // This text is the bare nested array without the object around it, and the debug path refuses
    // it too.
    EXPECT_FALSE(Binding::SetConfigValueHalvix(*s, "ReachLevelEvents", HalvixConfigValue(deep)));
    EXPECT_EQ(s->AdjustKeys.ReachLevelEvents.size(), 1u);
}

// A value that cannot be converted is skipped, but an exception from the source itself leaves
// SetConfigValuesFirebase and ends the run. Nothing is rolled back: activeGameSetup, the first
// key, keeps its new text.
TEST_F(HalvixRemoteBindingTest, ApplyingStopsAtAnErrorOfTheSourceAndKeepsWhatWasApplied) {
    // The return type has to be written out, because the branches return both string literals and
    // a std::string, and deduction would not compile.
    const auto source = [](std::string_view key) -> std::string {
        // This is the eighth bound key, so the run ends with some keys applied and others,
        // IsAppRaterEnabled at the end among them, never asked for.
        if (key == "HasAdOnGameSceneReload") throw std::runtime_error("remote store unavailable");
        if (key == "activeGameSetup") return "early";
        if (key == "IsAppRaterEnabled") return "false";
        return Binding::GetConfigValue(*Engine::ScriptableObject::CreateInstance<HalvixFrameworkSettings>(), key)->text;
    };
    EXPECT_THROW(Binding::SetConfigValuesFirebase(*s, false, source), std::runtime_error);
    EXPECT_EQ(s->ActiveGameSetup(), "early");
    EXPECT_TRUE(s->IsAppRaterEnabled()) << "keys after the failing one are not reached";
}

// --- in-app defaults ---

TEST_F(HalvixRemoteBindingTest, InAppDefaultsReadBackToTheSameValues) {
    // A settings copy with values away from the code defaults, an unnamed enumeration value included.
    ASSERT_TRUE(Field("_verticalSpeed").SetText(*s, "0.1"));
    // Like the other values set here, this differs from the code default, so a value lost on the
    // way to the second asset shows up. The spaced text checks that text is not trimmed, and 0.1
    // checks a float that binary cannot hold exactly.
    ASSERT_TRUE(Field("_themeOrderIndex").SetText(*s, "-4"));
    ASSERT_TRUE(Field("isAdsEnabled").SetText(*s, "false"));
    ASSERT_TRUE(Field("activeGameSetup").SetText(*s, "  spaced  "));
    // 7 is stored as a raw number because it has no name. Its text form is the number, which the
    // enumeration conversion accepts, as with "5" in the conversion table.
    ASSERT_TRUE(Field("authorizationType").SetValue(s, nlohmann::json(7)));
    // The same token for both platforms lets one search of the default's text below catch either
    // of them.
    s->AdjustKeys.AppToken = HalvixPlatformSpecificString("APP-SECRET", "APP-SECRET");
    s->AdjustKeys.ReachLevelEvents = {ReachLevelEvent(8, HalvixPlatformSpecificString("E-I", "E-A"))};

    const auto defaults = Binding::GetConfigValues(*s);
    ASSERT_EQ(defaults.size(), std::size(kBindings));
    // The second asset starts from the code defaults, so it can match the first only if the values
    // travelled through their text form.
    auto* fresh = Engine::ScriptableObject::CreateInstance<HalvixFrameworkSettings>();
    fresh->AdjustKeys.ReachLevelEvents = {ReachLevelEvent(1, {})};
    for (const auto& d : defaults) {
        SCOPED_TRACE(d.key);
        EXPECT_TRUE(Binding::SetConfigValueFirebase(*fresh, d.key, d.text)) << d.text;
    }
    EXPECT_EQ(Failures(), 0u);
    for (const auto& [key, field] : kBindings) {
        // The JSON key is left out because its default form supplies no rows when read back. The
        // second asset keeps its own event, and the two records differ on purpose.
        if (std::string_view(key) == "ReachLevelEvents") continue;
        EXPECT_EQ(Field(field).GetText(*fresh), Field(field).GetText(*s)) << field;
    }
    // The JSON key lists the marked members only, and reading it back leaves the events alone.
    const auto reach = Binding::GetConfigValue(*s, "ReachLevelEvents");
    ASSERT_TRUE(reach.has_value());
    // For the JSON key, value is a JSON string holding the text, not the parsed object. For
    // VerticalSpeed, checked at the end, it is a number.
    EXPECT_EQ(reach->value, nlohmann::json(reach->text));
    // Both sides are parsed before comparing, so spacing and the order of members in the text do
    // not matter.
    EXPECT_EQ(nlohmann::json::parse(reach->text),
              nlohmann::json::parse(R"({"ReachLevelEvents":[{"levelIndex":8,"eventId":{"iOS":"E-I","android":"E-A"}}]})"));
    EXPECT_EQ(reach->text.find("APP-SECRET"), std::string::npos);
    EXPECT_EQ(fresh->AdjustKeys.ReachLevelEvents.size(), 1u);
    EXPECT_EQ(fresh->AdjustKeys.ReachLevelEvents[0].LevelIndex(), 1);

    const auto speed = Binding::GetConfigValue(*s, "VerticalSpeed");
    ASSERT_TRUE(speed.has_value());
    EXPECT_EQ(speed->kind, Engine::FieldKind::Float);
    EXPECT_EQ(speed->text, "0.1");
    EXPECT_TRUE(speed->value.is_number());
}

// --- debug edits ---

TEST_F(HalvixRemoteBindingTest, DebugEditsConvertTextAndReadJsonAsTheWholeRecord) {
    EXPECT_TRUE(Binding::SetConfigValueHalvix(*s, "interstitialFrequency", HalvixConfigValue("35,5")));
    EXPECT_EQ(s->InterstitialFrequency(), 35.5f);
    // A default-constructed config value is refused for a float, and the field keeps the 35.5 from
    // the edit before.
    EXPECT_FALSE(Binding::SetConfigValueHalvix(*s, "interstitialFrequency", HalvixConfigValue()));
    EXPECT_EQ(s->InterstitialFrequency(), 35.5f);

    s->AdjustKeys.AppToken = HalvixPlatformSpecificString("KEEP-I", "KEEP-A");
    // A second event list that the edit below does not mention. It has to survive, since an
    // omitted member means "leave as is", not "clear".
    s->AdjustKeys.ReachDayEvents = {{2, HalvixPlatformSpecificString("D", "D")}};
    const std::string edited = R"({"ReachLevelEvents":[{"levelIndex":6,"eventId":{"iOS":"N-I","android":"N-A"}}]})";
    EXPECT_TRUE(Binding::SetConfigValueHalvix(*s, "ReachLevelEvents", HalvixConfigValue(edited)));
    ASSERT_EQ(s->AdjustKeys.ReachLevelEvents.size(), 1u);
    EXPECT_EQ(s->AdjustKeys.ReachLevelEvents[0], ReachLevelEvent(6, HalvixPlatformSpecificString("N-I", "N-A")));
    EXPECT_EQ(s->AdjustKeys.AppToken, HalvixPlatformSpecificString("KEEP-I", "KEEP-A")) << "members left out keep their values";
    EXPECT_EQ(s->AdjustKeys.ReachDayEvents.size(), 1u);

    // A refused record changes nothing, not even the members read before the bad one.
    const auto before = s->AdjustKeys;
    // "ReachLevelEvents":[] is valid by itself and would empty the list, but "ReachDayEvents" is a
    // string where a list belongs. Comparing the whole record shows that the valid part was not
    // applied either.
    EXPECT_FALSE(Binding::SetConfigValueHalvix(
        *s, "ReachLevelEvents", HalvixConfigValue(R"({"ReachLevelEvents":[],"ReachDayEvents":"wrong"})")));
    EXPECT_EQ(s->AdjustKeys, before);
    EXPECT_FALSE(Binding::SetConfigValueHalvix(*s, "ReachLevelEvents", HalvixConfigValue("{")));
    EXPECT_EQ(s->AdjustKeys, before);
    EXPECT_FALSE(log.Contains("KEEP-")) << "the app token never reaches the log";
    EXPECT_FALSE(log.Contains("N-I"));
}

// Each JSON value is turned into text and then converted like a remote one: 12 becomes "12" and is
// read as an int32. A null value is refused even for a bound key.
TEST_F(HalvixRemoteBindingTest, ObjectValuesGoThroughTheirTextForm) {
    EXPECT_FALSE(Binding::SetConfigValueObject(*s, "QualityUpdateInterval", nlohmann::json()));
    EXPECT_TRUE(Binding::SetConfigValueObject(*s, "QualityUpdateInterval", nlohmann::json(12)));
    EXPECT_TRUE(Binding::SetConfigValueObject(*s, "HasAdInFirstLevel", nlohmann::json(true)));
    EXPECT_TRUE(Binding::SetConfigValueObject(*s, "ColorItemAdPrice", nlohmann::json(250.5)));
    // A JSON string passes on its content without the quotes, so the field holds x and not "x" in
    // quotes.
    EXPECT_TRUE(Binding::SetConfigValueObject(*s, "activeGameSetup", nlohmann::json("x")));
    EXPECT_EQ(s->QualityUpdateInterval(), 12);
    EXPECT_TRUE(s->HasAdInFirstLevel());
    EXPECT_EQ(s->ColorItemAdPrice(), 250.5f);
    EXPECT_EQ(s->ActiveGameSetup(), "x");
}

// "VerticalSpeed" is a bound key and "99" would convert to a float, so the unchanged 11 comes from
// the override operations themselves and not from a refused key or text.
TEST_F(HalvixRemoteBindingTest, OverrideOperationsChangeNothing) {
    Binding::AddOverrideConfig(*s, "VerticalSpeed", "99");
    Binding::RemoveOverrideFromHalvixFrameworkSettings(*s, "VerticalSpeed");
    EXPECT_EQ(s->VerticalSpeed(), 11.0f);
    EXPECT_TRUE(s->DebugOverrideValues.empty());
}

}  // namespace
