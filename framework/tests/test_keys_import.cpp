// The keys sheet: the cell matrix, the rows, and the import into the settings asset.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "framework/HalvixCsvParser.h"
#include "framework/HalvixFrameworkSettings.h"

using HalvixGames::Framework::HalvixPlatformSpecificString;
using HalvixGames::Framework::Analytics::Settings::Keys::ReachLevelEvent;
using HalvixGames::Framework::Common::TextResourceExtension;
using HalvixGames::Framework::Settings::Utilities::Parser::GameKeysData;
using HalvixGames::Framework::Settings::Utilities::Parser::HalvixCsvParser;
using HalvixGames::Framework::Settings::Utilities::Parser::KeysPlatform;

namespace {

// Uses a bare engine runtime, not the boot support, because the import needs no start-up. The
// order of the members matters: the runtime must exist before the log capture and before the
// settings object is created through the engine.
struct KeysImportTest : ::testing::Test {
    Engine::Runtime rt;
    Engine::LogCapture log;
    HalvixFrameworkSettings* settings = Engine::ScriptableObject::CreateInstance<HalvixFrameworkSettings>();

    KeysImportTest() { Engine::Debug::SetConsoleEnabled(false); }

    // Reads a field by name through the engine's registry and returns it as JSON text. A string
    // therefore comes back with its quotation marks, and a record as an object with its keys.
    std::string Text(std::string_view field) const {
        return Engine::Registry::TypeOf<HalvixFrameworkSettings>()->FindField(field)->GetValue(settings).dump();
    }
};

// Four columns are the least the parser accepts. The header row itself gives no data row, so tests
// append their rows directly to it.
constexpr const char* kHeader = "Type,Data,Platform,Value\n";

TEST_F(KeysImportTest, MatrixRowsAndCells) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
        std::vector<std::vector<std::string>> matrix;
    };
    // The header sets the width of the matrix: longer rows are cut and shorter ones are filled
    // with empty cells. A line holding only a space and a carriage return counts as blank, but a
    // carriage return after real content stays in the last cell.
    const Case cases[] = {
        {"missing resource", std::nullopt, {}},
        {"empty text", std::string(""), {}},
        {"header only", std::string("A,B,C,D"), {{"A", "B", "C", "D"}}},
        {"extra cells dropped", std::string("A,B\n1,2,3"), {{"A", "B"}, {"1", "2"}}},
        {"missing cells read empty", std::string("A,B,C\n1"), {{"A", "B", "C"}, {"1", "", ""}}},
        {"blank lines skipped", std::string("A,B\n\n1,2\n \r\n3,4\n"), {{"A", "B"}, {"1", "2"}, {"3", "4"}}},
        {"carriage returns stay", std::string("A,B\r\n1,2\r\n"), {{"A", "B\r"}, {"1", "2\r"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The view points into the string held by the case, which lives until the loop is over.
        const auto text = c.text ? std::optional<std::string_view>(*c.text) : std::nullopt;
        EXPECT_EQ(TextResourceExtension::CreateCsvMatrix(text), c.matrix);
    }
    // A missing resource and an empty text both give no rows, but only the missing one is logged.
    EXPECT_EQ(log.Count("CSV File is null."), 1u);
}

TEST_F(KeysImportTest, RowsTakeFourCellsAndThePlatformByCaseSensitiveMatch) {
    HalvixCsvParser parser;
    // The three rows test the value and the platform apart. A trailing space in the value is kept,
    // while the carriage returns that the matrix leaves at the end of the last row are gone after
    // parsing.
    const std::string sheet = std::string(kHeader) + "MAX,Banner,Android,id-a \r\nMAX,Banner,android,id-b\nX,Y,,\r\r\n";
    const auto rows = parser.Parse(sheet);
    // Stops here on a wrong count, because the checks below index into the rows.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (GameKeysData{"MAX", "Banner", KeysPlatform::Android, "id-a "}));
    // Lower-case "android" is not Android.
    EXPECT_EQ(rows[1].Platform, KeysPlatform::iPhone);
    EXPECT_EQ(rows[2].Value, "");
    // A header of fewer than four cells gives no rows.
    EXPECT_TRUE(parser.Parse(std::string("Type,Data,Platform\nMAX,Banner,Android")).empty());
}

TEST_F(KeysImportTest, EmptySheetsChangeNothing) {
    const std::string before = Text("maxSdkKey");
    settings->ParseFromCsv(std::nullopt);
    // A sheet with only a header reports the same empty result as a missing one, which makes two
    // such lines. The line about a null file comes from the missing sheet alone.
    settings->ParseFromCsv(std::string_view(kHeader));
    EXPECT_EQ(log.Count("[HalvixFramework] Csv parse result is empty!"), 2u);
    EXPECT_EQ(log.Count("CSV File is null."), 1u);
    EXPECT_FALSE(log.Contains("Csv parse is successful!"));
    EXPECT_EQ(Text("maxSdkKey"), before);
    EXPECT_EQ(Text("GADApplicationIdentifier"), R"({"android":"","iOS":""})");
}

TEST_F(KeysImportTest, SdkKeyAndAdUnitsFillBothUnitRecords) {
    settings->ParseFromCsv(std::string(kHeader) +
                           "AppLovin,SDK Key,iPhone, sdk-key \n"
                           "MAX,Banner,Android,banner-android \n"
                           "MAX,Rewarded,iPhone,rewarded-ios\n"
                           "MAX,Rewarded,Android,rewarded-android\n");
    EXPECT_TRUE(log.Contains("[HalvixFramework] Csv parse is successful!"));
    // The spaces around the key are trimmed. The inner quotation marks belong to the JSON text,
    // not to the key.
    EXPECT_EQ(Text("maxSdkKey"), R"("sdk-key")");
    // The same rows fill the live and the test record, so an import replaces test units as well.
    for (const char* field : {"maxSdkAdUnits", "maxSdkAdUnitsTest"}) {
        SCOPED_TRACE(field);
        // Parsed back into JSON so that the comparison does not depend on the order of the keys in
        // the text.
        const auto units = nlohmann::json::parse(Text(field));
        // Trimmed; no iPhone banner row: its iOS value is not set.
        EXPECT_EQ(units["BannerAdUnit"], nlohmann::json({{"iOS", ""}, {"android", "banner-android"}}));
        EXPECT_EQ(units["RewardedVideoAdUnit"], nlohmann::json({{"iOS", "rewarded-ios"}, {"android", "rewarded-android"}}));
    }
}

TEST_F(KeysImportTest, AnalyticsSocialAndEventsFromTheSheet) {
    // Three old level events against two in the sheet: the import has to shorten the list and
    // still reuse old level numbers.
    settings->AdjustKeys.ReachLevelEvents = {ReachLevelEvent(5, {}), ReachLevelEvent(10, {}), ReachLevelEvent(20, {})};
    settings->ParseFromCsv(std::string(kHeader) +
                           "GameAnalytics,Game Key,iPhone,gk-ios\n"
                           "GameAnalytics,Game Key,Android,gk-android\n"
                           "Facebook,App Id,Android, app-id\n"
                           "Facebook,Client Token,iPhone,token\n"
                           "Adjust,appopen_1,iPhone,day1-ios\n"
                           "Adjust,appopen_1,Android,day1-android \n"
                           "Adjust,halvixevent_a,iPhone,a-ios\n"
                           "Adjust,halvixevent_b,Android,b-android\n"
                           "AdMob,App,iPhone, gad-ios \n");
    EXPECT_EQ(settings->GameAnalyticsKeys.GameKey, HalvixPlatformSpecificString("gk-ios", "gk-android"));
    EXPECT_EQ(settings->FacebookAppId, "app-id");
    EXPECT_EQ(settings->FacebookClientToken, "token");
    // Two rows of one Data make one pair; event tokens are not trimmed.
    ASSERT_EQ(settings->AdjustKeys.ReachDayEvents.size(), 1u);
    EXPECT_EQ(settings->AdjustKeys.ReachDayEvents[0].eventId, HalvixPlatformSpecificString("day1-ios", "day1-android "));
    // Three old events, two in the sheet: two events with the first two old indices and the sheet's tokens.
    ASSERT_EQ(settings->AdjustKeys.ReachLevelEvents.size(), 2u);
    // Tokens meet the old level numbers by position: the first event name in the sheet takes 5 and
    // the second takes 10, while 20 is dropped. The platform without a row is left unset.
    EXPECT_EQ(settings->AdjustKeys.ReachLevelEvents[0], ReachLevelEvent(5, HalvixPlatformSpecificString("a-ios", "")));
    EXPECT_EQ(settings->AdjustKeys.ReachLevelEvents[1], ReachLevelEvent(10, HalvixPlatformSpecificString("", "b-android")));
    // This value keeps the spaces around it, unlike the Facebook app id, which is trimmed. Code
    // that uses the identifier gets it exactly as it stands in the sheet.
    EXPECT_EQ(settings->GADApplicationIdentifier, HalvixPlatformSpecificString(" gad-ios ", ""));
}

TEST_F(KeysImportTest, NoAdMobRowsClearTheAdNetworkIdAndOtherValuesStay) {
    settings->FacebookAppId = "kept";
    settings->GADApplicationIdentifier = HalvixPlatformSpecificString("old-ios", "old-android");
    // The row is well formed but matches nothing the import looks for. The sheet is therefore not
    // empty, and the import goes ahead instead of stopping early.
    settings->ParseFromCsv(std::string(kHeader) + "Other,Thing,iPhone,x\n");
    // The identifier is written on every import that goes ahead, so a sheet without AdMob rows
    // resets it. The Facebook id is only replaced when the sheet has a row for it.
    EXPECT_EQ(settings->GADApplicationIdentifier, HalvixPlatformSpecificString());
    EXPECT_EQ(settings->FacebookAppId, "kept");
}

}  // namespace
