// The command line's editor-side tools and its debug options, run as a developer or tester would.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e_run.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using e2e::ReadText;
using e2e::RunHairrun;
using e2e::RunResult;

// Works on a copy of the settings asset, so imports and edits leave the authored file alone. gtest
// builds a new fixture for each test, so each one starts from a fresh copy.
class ToolsEndToEnd : public ::testing::Test {
protected:
    // The members are already initialised when the constructor body runs, so Asset() can use dir_
    // here.
    ToolsEndToEnd() { fs::copy_file(fs::path(HX_ASSETS_DIR) / "resources/HalvixFrameworkSettings.json", Asset()); }
    // The counter is raised before use, giving out1.txt, out2.txt and so on, so no run in a test
    // overwrites another's output.
    RunResult Run(const std::vector<std::string>& args) {
        return RunHairrun(args, dir_ / ("out" + std::to_string(++runs_) + ".txt"));
    }
    fs::path Asset() const { return dir_ / "HalvixFrameworkSettings.json"; }
    Json Fields() const { return Json::parse(ReadText(Asset()), nullptr, false)["fields"]; }
    // Each call replaces the one sheet.csv, so a sheet has to be used before the next is written.
    // Binary mode keeps line ends and control bytes exactly as given, and the temporary stream has
    // closed the file before the path is returned.
    fs::path Sheet(const std::string& text) const {
        std::ofstream(dir_ / "sheet.csv", std::ios::binary | std::ios::trunc) << text;
        return dir_ / "sheet.csv";
    }

    // Declared before dir_, which is initialised from it.
    HalvixGames::TestSupport::TempFolder folder_{"hx-e2e-tools"};
    const fs::path dir_ = folder_.path();
    int runs_ = 0;
};

TEST_F(ToolsEndToEnd, KeysImportFillsTheAssetsKeysAndNamesFieldsNotValues) {
    const RunResult r = Run({"keys", "import", std::string(HX_ASSETS_DIR) + "/samples/keys.csv", "--settings", Asset().string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const Json fields = Fields();
    EXPECT_EQ(fields["maxSdkKey"], "PLACEHOLDER-SAMPLE-MEDIATION-SDK-KEY");
    EXPECT_EQ(fields["maxSdkAdUnitsTest"]["RewardedVideoAdUnit"]["android"], "PLACEHOLDER-SAMPLE-ANDROID-REWARDED");
    EXPECT_EQ(fields["AdjustKeys"]["ReachLevelEvents"].size(), 2u);
    EXPECT_EQ(fields["AdjustKeys"]["ReachLevelEvents"][1]["levelIndex"], 10);  // indices stay with positions
    EXPECT_EQ(fields["GADApplicationIdentifier"]["iOS"], "PLACEHOLDER-SAMPLE-IOS-AD-NETWORK-APP-ID");
    // Fields the sheet does not fill stay as authored.
    EXPECT_EQ(fields["activeGameSetup"], Json::parse(ReadText(fs::path(HX_ASSETS_DIR) / "resources/HalvixFrameworkSettings.json"))["fields"]["activeGameSetup"]);
    EXPECT_NE(r.output.find("keys import: maxSdkKey updated"), std::string::npos) << r.output;
    // The imported values checked above all contain "SAMPLE" in capitals, so this one search
    // catches any of them in the output. It is case sensitive, so the "samples" folder in the
    // sheet's path does not trip it.
    EXPECT_EQ(r.output.find("SAMPLE"), std::string::npos) << "values are secrets: " << r.output;
}

// Exit code 2 stands for refused input or arguments, 1 for a readable sheet that has no rows. The
// asset's text is compared with a snapshot to show that neither case touches it.
TEST_F(ToolsEndToEnd, MalformedSheetsAreRefusedWithTheLineAndWriteNothing) {
    const std::string before = ReadText(Asset());
    struct Case {
        const char* name;
        std::string sheet;
        const char* says;
    };
    const Case cases[] = {
        {"quoted cell", "Type,Data,Platform,Value\nMAX,Banner,Android,ok\nMAX,\"Ban,ner\",iPhone,x\n", "line 3: a quote"},
        {"control character", std::string("Type,Data,Platform,Value\nMAX,Banner,Android,a\0b\n", 47), "line 2: a control character"},
        {"not UTF-8", "Type,Data,Platform,Value\n\xff\xfe,,,\n", "line 2: not UTF-8"},
        {"short header", "Type,Data,Platform\nMAX,Banner,Android\n", "line 1: the header has 3 cells"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = Run({"keys", "import", Sheet(c.sheet).string(), "--settings", Asset().string()});
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("nothing written"), std::string::npos) << r.output;
        EXPECT_EQ(ReadText(Asset()), before);
    }
    // A sheet with only its header has no rows: nothing written either.
    const RunResult empty = Run({"keys", "import", Sheet("Type,Data,Platform,Value\n").string(), "--settings", Asset().string()});
    EXPECT_EQ(empty.exitCode, 1) << empty.output;
    EXPECT_EQ(ReadText(Asset()), before);
    // Folders, missing files and missing arguments.
    EXPECT_EQ(Run({"keys", "import", dir_.string(), "--settings", Asset().string()}).exitCode, 2);
    EXPECT_EQ(Run({"keys", "import", (dir_ / "missing.csv").string()}).exitCode, 2);
    EXPECT_EQ(Run({"keys", "import"}).exitCode, 2);
}

TEST_F(ToolsEndToEnd, ValidateReportsPlaceholdersAsMissingAndPassesAFilledAsset) {
    const RunResult authored = Run({"validate"});
    EXPECT_EQ(authored.exitCode, 1) << authored.output;
    for (const char* line : {"----The AppleStoreId is empty or null.", "----The FacebookAppId is null.",
                             "----The GameKey is empty or null.", "----The AppToken is empty or null."}) {
        // If the line is missing, at is npos and at + 1 wraps to 0, so the second search scans the
        // whole text, finds nothing either, and only the first check fails.
        const auto at = authored.output.find(line);
        EXPECT_NE(at, std::string::npos) << line << "\n" << authored.output;
        EXPECT_EQ(authored.output.find(line, at + 1), std::string::npos) << "reported twice: " << line;
    }

    Json doc = Json::parse(ReadText(Asset()));
    // A reference into doc, so the edits below end up in the text that is dumped back to the
    // asset.
    Json& f = doc["fields"];
    // A list of two-element lists that start with a string becomes a JSON object, here with the
    // keys iOS and android.
    const Json pair = {{"iOS", "real-ios"}, {"android", "real-android"}};
    f["GameAnalyticsKeys"] = {{"GameKey", pair}, {"SecretKey", pair}};
    f["FacebookAppId"] = "real";
    f["FacebookClientToken"] = "real";
    // Sets just this one key and keeps the rest of AdjustKeys, whereas GameAnalyticsKeys above is
    // replaced as a whole.
    f["AdjustKeys"]["AppToken"] = pair;
    f["AppleStoreId"] = "real";
    f["GADApplicationIdentifier"] = pair;
    std::ofstream(Asset(), std::ios::trunc) << doc.dump(2);
    const RunResult filled = Run({"validate", "--settings", Asset().string()});
    EXPECT_EQ(filled.exitCode, 0) << filled.output;
    EXPECT_NE(filled.output.find("HalvixFrameworkSettings is valid for use."), std::string::npos) << filled.output;

    // A settings file that does not exist counts as a failed validation, 1, while an unknown
    // argument is a usage error, 2.
    EXPECT_EQ(Run({"validate", "--settings", (dir_ / "nope.json").string()}).exitCode, 1);
    EXPECT_EQ(Run({"validate", "--bogus"}).exitCode, 2);
}

// The runs share a data folder, which is how the level set in the first reaches the second. The
// option fires at 20 s, inside the 25 s run, and number 2 loads demo_03 because numbers count from
// 0.
TEST_F(ToolsEndToEnd, ADebugOptionSetsTheLevelTheNextStartPlays) {
    const std::string data = (dir_ / "data").string();
    const RunResult first = Run({"play", "--data-dir", data, "--seconds", "25", "--debug-option", "Level=2@20"});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("hairrun: debug option Level=2 at 20.000 s: done"), std::string::npos) << first.output;
    const RunResult second = Run({"play", "--data-dir", data, "--seconds", "25"});
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("hairrun: level demo_03 (number 2) loaded"), std::string::npos) << second.output;
    // A bad option is named and the run goes on.
    const RunResult bad = Run({"play", "--data-dir", data, "--seconds", "2", "--debug-option", "NoSuchOption@1"});
    EXPECT_EQ(bad.exitCode, 0) << bad.output;
    EXPECT_NE(bad.output.find("debug option NoSuchOption at 1.000 s: failed"), std::string::npos) << bad.output;
}

}  // namespace
