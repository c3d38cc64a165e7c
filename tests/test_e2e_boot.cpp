// The built command line, run as the phone app starts: boot scene, framework start-up, loading screen, the
// game's first scene. Several runs share one data folder, as restarts of the app do.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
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

// Each test gets a new fixture and so an empty data folder of its own. Within a test, every run
// reads and writes the same prefs.json and Save.dat there, which is how one run's state reaches
// the next. Tests prepare a run by writing those files first, and judge it by its printed output,
// the files it leaves and its trace.
class HalvixBootEndToEnd : public ::testing::Test {
protected:
    HalvixBootEndToEnd() { fs::create_directories(dir_ / "data"); }

    // One run of 30 simulated seconds: past the start-up and the framework's 10 s wait for the game.
    RunResult Play(std::vector<std::string> extra = {}) {
        // Extra arguments follow these defaults, so a test that passes its own --seconds hands the
        // option over twice, with the 30 first.
        std::vector<std::string> args = {"play", "--data-dir", DataDir().string(), "--seconds", "30"};
        args.insert(args.end(), extra.begin(), extra.end());
        // The counter is raised before use, giving run1.txt, run2.txt and so on, so the output of
        // an earlier run stays on disk while the test goes on.
        RunResult r = RunHairrun(args, dir_ / ("run" + std::to_string(++runs_) + ".txt"));
        // A fatal ASSERT cannot be used in a function that returns a value. A bad exit code is
        // therefore recorded here with the whole output, and the caller carries on with the
        // result.
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r;
    }

    fs::path DataDir() const { return dir_ / "data"; }
    // With exceptions turned off, text that does not parse gives a discarded value instead of
    // throwing. A missing file reads as empty text and ends the same way, so is_object() is the
    // test to make before looking inside.
    Json Prefs() const { return Json::parse(ReadText(DataDir() / "prefs.json"), nullptr, false); }
    Json Save() const { return Json::parse(ReadText(DataDir() / "Save.dat"), nullptr, false); }

    // The game's first scene loaded and told the framework so.
    static void ExpectGameLoaded(const RunResult& r) {
        // Judged by absence: the check passes when neither text was printed. Play has already
        // checked the exit code.
        EXPECT_EQ(r.output.find("GameLoadCompleted()"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("could not be loaded"), std::string::npos) << r.output;
    }

    HalvixGames::TestSupport::TempFolder folder_{"hx-e2e-boot"};
    // Must stay below folder_, because members are initialized in declaration order and this one
    // copies the path from it.
    const fs::path dir_ = folder_.path();
    int runs_ = 0;
};

// Two runs on one folder: the session count must go from 1 to 2, the first-time message must
// appear only in the first run, and a level number written in between must survive the second.
TEST_F(HalvixBootEndToEnd, ASecondStartCountsOneMoreSessionOfAUserNoLongerNew) {
    const RunResult first = Play();
    ExpectGameLoaded(first);
    EXPECT_NE(first.output.find("App is running for the first time..."), std::string::npos) << first.output;
    const Json prefs1 = Prefs();
    ASSERT_TRUE(prefs1.is_object()) << ReadText(DataDir() / "prefs.json");
    // The fallback -1 can't be mistaken for a real count, so a missing key fails the comparison
    // with 1.
    const int sessions1 = prefs1["int"].value("HalvixFramework.SessionCountKey", -1);
    EXPECT_EQ(sessions1, 1);
    // 1 = no longer new (written once the first start-up has fetched its remote values).
    EXPECT_EQ(prefs1["int"].value("HalvixFramework.IsNewUser", 0), 1);

    // The save file exists from the first run on; progress the game stored between runs is read in and
    // written back at the next quit.
    const Json save1 = Save();
    ASSERT_TRUE(save1.is_object());
    EXPECT_EQ(save1.value("version", 0), 1);
    Json progressed = save1;
    // The nested braces become a JSON object, since each inner pair starts with a string. The []
    // operator creates the entry if the first run did not store one.
    progressed["values"]["Halvix.LevelService.CurrentLevelNumber"] = {{"kind", "int"}, {"value", 6}};
    // The stream is a temporary that is destroyed at the end of this statement, so the text is
    // flushed and the file closed before the next run opens it.
    std::ofstream(DataDir() / "Save.dat", std::ios::trunc) << progressed.dump();

    const RunResult second = Play();
    ExpectGameLoaded(second);
    EXPECT_NE(second.output.find("Reading save data from disk..."), std::string::npos) << second.output;
    EXPECT_EQ(second.output.find("App is running for the first time..."), std::string::npos);
    const Json prefs2 = Prefs();
    EXPECT_EQ(prefs2["int"].value("HalvixFramework.SessionCountKey", -1), sessions1 + 1);
    EXPECT_EQ(prefs2["int"].value("HalvixFramework.IsNewUser", 0), 1);
    const Json save2 = Save();
    ASSERT_TRUE(save2.is_object()) << ReadText(DataDir() / "Save.dat");
    // The 6 was put there by the test, not by the first run, so finding it shows that the edited
    // file was accepted and not replaced by a new one.
    EXPECT_EQ(save2["values"]["Halvix.LevelService.CurrentLevelNumber"]["value"], 6);
    EXPECT_FALSE(fs::exists(DataDir() / "Save.dat.tmp"));
}

// Counting starts at 0 for demo_01, so plain wrapping would give 8 mod 3 = 2, which is demo_03.
// The test expects demo_02 instead, the only level of the set allowed to repeat.
TEST_F(HalvixBootEndToEnd, ALevelNumberPastTheEndOfTheSetPlaysTheSameRepeatableLevelEveryRun) {
    // The authored set is demo_01..demo_03 and only demo_02 may repeat; 8 wrapped round the set would be demo_03.
    const Json save = {{"version", 1},
                       {"values", {{"Halvix.LevelService.CurrentLevelNumber", {{"kind", "int"}, {"value", 8}}}}}};
    std::ofstream(DataDir() / "Save.dat", std::ios::trunc) << save.dump();

    // The second run starts from the save file the first one leaves behind, so this covers both
    // the choice of level and the stored number staying 8 across a restart.
    for (int run = 0; run < 2; ++run) {
        const RunResult r = Play({"--levels", "3"});
        ExpectGameLoaded(r);
        EXPECT_NE(r.output.find("hairrun: level demo_02 (number 8) loaded"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("hairrun: level demo_01"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("hairrun: level demo_03"), std::string::npos) << r.output;
        EXPECT_EQ(Save()["values"]["Halvix.LevelService.CurrentLevelNumber"]["value"], 8) << "the number is kept";
    }
}

// No save file is written beforehand, so the level number starts at 0, and the set counts from
// there: number 0 is demo_01.
TEST_F(HalvixBootEndToEnd, AFreshStartPlaysTheFirstLevelOfTheSet) {
    const RunResult r = Play();
    ExpectGameLoaded(r);
    EXPECT_NE(r.output.find("hairrun: level demo_01 (number 0) loaded"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("a level cannot end yet"), std::string::npos) << "one level was asked for";
}

TEST_F(HalvixBootEndToEnd, AVerboseRunShowsTheGameSceneLoadedBehindTheLoadingPanelAndTheQualityLevel) {
    const RunResult r = Play({"--verbose"});
    ExpectGameLoaded(r);
    const std::size_t shown = r.output.find("hairrun: loading panel shown");
    const std::size_t loaded =
        r.output.find("hairrun: scene GameScene loaded by the scene service into slot 0, behind the loading panel");
    const std::size_t level = r.output.find("hairrun: level demo_01 (number 0) loaded");
    const std::size_t hidden = r.output.find("hairrun: loading panel hidden");
    // All four positions are required before any are compared. npos is the largest size_t, so a
    // missing "hidden" line would otherwise pass as coming after everything else.
    ASSERT_NE(shown, std::string::npos) << r.output;
    ASSERT_NE(loaded, std::string::npos) << r.output;
    ASSERT_NE(level, std::string::npos) << r.output;
    ASSERT_NE(hidden, std::string::npos) << r.output;
    // The scene must load between the panel's two lines. The level line only has to be present;
    // its place among the others is not checked.
    EXPECT_LT(shown, loaded);
    EXPECT_LT(loaded, hidden);
    EXPECT_NE(r.output.find("by the adaptive-quality service"), std::string::npos) << r.output;
}

TEST_F(HalvixBootEndToEnd, AnUnreadableSaveFileIsKeptAsideAndTheGameStillLoads) {
    // Valid JSON up to the point where it breaks off inside the entry of one value, as a file cut
    // short would be. No brace is closed, so the parser can't accept it.
    const std::string broken = "{\"version\": 1, \"values\": {\"Halvix.ScoreService.BestScore\": {\"kind\"";
    std::ofstream(DataDir() / "Save.dat") << broken;

    const RunResult run = Play();
    ExpectGameLoaded(run);
    EXPECT_NE(run.output.find("Reading error: "), std::string::npos) << run.output;
    // Compared with the whole original text, so the copy set aside must be the broken file
    // unchanged, not a repaired or shortened form.
    EXPECT_EQ(ReadText(DataDir() / "Save.dat.corrupt"), broken);
    const Json save = Save();
    ASSERT_TRUE(save.is_object()) << ReadText(DataDir() / "Save.dat");
    // The store started empty: it holds only what this run stored itself (the new-user flag of the started
    // game, the adaptive quality's level).
    for (const auto& [key, value] : save["values"].items())
        EXPECT_TRUE(key == "Halvix.DataService.IsNewUser" || key == "Halvix.OptimizationService.CurrentQualityLevel")
            << save.dump();
}

TEST_F(HalvixBootEndToEnd, TheGameLoadsWhenTheRemoteConfigurationFails) {
    // Both runs use the same data folder, so the second starts from the files written by the run
    // whose fetch failed.
    ExpectGameLoaded(Play({"--sdk-fault", "cloud.remote_config.fetch=fail"}));
    ExpectGameLoaded(Play({"--sdk-fault", "cloud.remote_config.fetch=hang"}));
}

TEST_F(HalvixBootEndToEnd, ARemoteConfigurationFileChangesASettingVisibleInTheTrace) {
    // The value differs from the in-app default of 11, so a 15 in the trace can only have come
    // from this file.
    std::ofstream(dir_ / "remote.json") << R"({"VerticalSpeed": "15"})";
    const fs::path trace = dir_ / "trace.jsonl";
    ExpectGameLoaded(Play({"--remote-config", (dir_ / "remote.json").string(), "--trace", trace.string()}));

    std::istringstream lines(ReadText(trace));
    std::string line;
    bool defaultsOffered = false;
    Json received;
    std::vector<std::string> progress;
    // The trace holds one JSON object per line. The loop picks out three kinds of call and passes
    // over the others.
    while (std::getline(lines, line)) {
        const Json record = Json::parse(line, nullptr, false);
        ASSERT_TRUE(record.is_object()) << line;
        const std::string call = record.value("sdk", "") + "." + record.value("call", "");
        // The record is const, so [] can't add a missing key and requires it to exist: each trace
        // record has to carry "args".
        const Json& args = record["args"];
        if (call == "cloud.remote_config.set_defaults")
            defaultsOffered = args["defaults"].value("VerticalSpeed", "") == "11";
        // Every matching read replaces the one before, so the last one counts. Without a match the
        // value stays null and the comparison below fails.
        if (call == "cloud.remote_config.get_value" && args.value("key", "") == "VerticalSpeed") received = args;
        if (call == "cloud.analytics.log_event" && args.value("name", "") == "log_progress")
            progress.push_back(args["params"].value("progressName", "") + "=" + args["params"].value("status", ""));
    }
    EXPECT_TRUE(defaultsOffered) << "the in-app default of the setting is 11";
    // The whole object is compared, so a missing or additional field fails as well as a wrong
    // value. The order of the keys does not matter.
    EXPECT_EQ(received, (Json{{"key", "VerticalSpeed"}, {"value", "15"}, {"source", "Remote"}}));
    EXPECT_FALSE(progress.empty()) << "every start-up step reports its progress";
}

TEST_F(HalvixBootEndToEnd, BadOptionsAndTargetsEndWithAMessageAndAStatus) {
    // A folder stands in for a file in several cases: it exists, yet it is not a regular file, so
    // opening it as input or as a recording has to be refused.
    const fs::path folder = dir_ / "a-folder";
    fs::create_directories(folder);
    const std::string data = DataDir().string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // The expected status separates two kinds of failure: 2 for an option whose value is refused,
    // such as 100000 frames where 1000 is the most, and 1 for a place that turns out not to be
    // writable. The last case names a trace below "no", a folder that was never made.
    const Case cases[] = {
        {{"play", "--seconds", "1e18"}, 2, "--seconds: not a number from 0 to 86400"},
        {{"play", "--fps", "100000"}, 2, "--fps: not a whole number from 1 to 1000"},
        {{"play", "--data-dir", data, "--input", folder.string()}, 2, "--input: not a regular file"},
        {{"play", "--data-dir", data, "--remote-config", "/dev/zero"}, 2, "--remote-config: not a regular file"},
        {{"play", "--data-dir", data, "--trace", "/dev/full"}, 2, "--trace: not a regular file"},
        {{"play", "--data-dir", data, "--record", folder.string()}, 2, "--record: not a regular file"},
        // A folder nothing can be written into: the save file and preferences would be lost silently.
        {{"play", "--data-dir", "/proc/self", "--seconds", "1"}, 1, "cannot write in the data folder /proc/self"},
        {{"play", "--data-dir", data, "--seconds", "1", "--trace", (folder / "no" / "t.jsonl").string()}, 1,
         "cannot write the trace"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // RunHairrun is called directly because Play would add its own data folder and duration
        // and expect status 0.
        const RunResult r = RunHairrun(c.args, dir_ / ("bad" + std::to_string(++n) + ".txt"));
        // Printing the second and third argument relies on every case having at least three. Keep
        // to that when adding one.
        EXPECT_EQ(r.exitCode, c.status) << c.args[1] << " " << c.args[2] << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

}  // namespace

// The sound switch holds across runs: a run that taps the settings drawer's sound toggle stores it off, and
// the next run of the level plays no sound effect (its music still starts); switched on again, the same run
// lists the level's pick-up sounds.
TEST_F(HalvixBootEndToEnd, TheSoundToggleTappedInOneRunSilencesTheNextRunsSoundEffects) {
    // Used unchanged for three of the five runs, so that the stored sound switch is what differs
    // between them. The runs share one save file, and their order is part of the test.
    const std::vector<std::string> level = {"--scene", "RunnerDemo", "--autopilot", "--verbose", "--seconds", "12"};
    auto soundLines = [](const std::string& output) {
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            if (line.find(" sound ") != std::string::npos) lines.push_back(line);
        return lines;
    };

    const RunResult withSound = Play(level);
    const std::vector<std::string> sounds = soundLines(withSound.output);
    // A lower bound makes the final comparison meaningful: with no sounds here, a last run that
    // stayed silent would count as equal.
    EXPECT_GE(sounds.size(), 5u) << withSound.output;
    EXPECT_NE(withSound.output.find("sound HalvixReach on Sound"), std::string::npos) << withSound.output;
    EXPECT_NE(withSound.output.find("music GamePlay on Music"), std::string::npos);

    const RunResult tapped =
        Play({"--scene", "RunnerDemo", "--seconds", "1", "--tap", "SettingsButton@0.2", "--tap", "SoundToggle@0.5"});
    EXPECT_NE(tapped.output.find("hairrun: tapped SoundToggle"), std::string::npos) << tapped.output;
    // The level runs above and below never tap the toggle, so the false stored here is what the
    // next run starts with.
    EXPECT_EQ(Save()["values"]["Halvix.SoundService.IsSoundEnabled"]["value"], false) << ReadText(DataDir() / "Save.dat");

    const RunResult silent = Play(level);
    EXPECT_TRUE(soundLines(silent.output).empty()) << silent.output;
    EXPECT_NE(silent.output.find("account: 0 sounds played: none"), std::string::npos) << silent.output;
    EXPECT_NE(silent.output.find("music GamePlay on Music"), std::string::npos) << "music has its own switch";

    // The same button flips the stored value back, so this second tap turns the sound on again. It
    // needs a run of its own, since the comparison run must use the same arguments as the first.
    Play({"--scene", "RunnerDemo", "--seconds", "1", "--tap", "SoundToggle@0.5"});
    const RunResult again = Play(level);
    // Compares the full lines in order, so every sound has to come back with the same printed
    // details, not just the same number of sounds.
    EXPECT_EQ(soundLines(again.output), sounds) << "the same level sounds as the first run";
}
// --- the home menu: the only start of a level from the home screen ---

namespace {
// Where a line occurs in the output (npos when it does not).
std::size_t At(const RunResult& r, const std::string& text) { return r.output.find(text); }
}  // namespace

TEST_F(HalvixBootEndToEnd, TheAutopilotTapsPlayOnTheHomeMenuAndTheGameplayMenuShows) {
    const RunResult r = Play({"--autopilot", "--verbose", "--seconds", "5"});
    ExpectGameLoaded(r);
    const std::size_t home = At(r, "menu HomeMenu shows");
    const std::size_t tap = At(r, "tap PlayButton");
    const std::size_t playing = At(r, "game state Playing");
    const std::size_t gameplay = At(r, "menu GamePlayMenu shows");
    // Tap and playing need no check of their own. Once the gameplay line is known to exist, the
    // chain of comparisons below puts both positions before it, which npos could never satisfy.
    ASSERT_NE(home, std::string::npos) << r.output;
    ASSERT_NE(gameplay, std::string::npos) << r.output;
    EXPECT_LT(home, tap);
    EXPECT_LT(tap, playing);
    EXPECT_LT(playing, gameplay);
    EXPECT_EQ(At(r, "no level started"), std::string::npos) << r.output;
    // The tap is a finger's: the play button sounds its press, release and tap.
    for (const char* sound : {"sound ButtonDown on Sound", "sound ButtonUp on Sound", "sound ButtonTap on Sound"})
        EXPECT_LT(tap, At(r, sound)) << sound << "\n" << r.output;

    // Nobody taps without a finger: the level waits on the home menu.
    const RunResult idle = Play({"--verbose", "--seconds", "3"});
    EXPECT_NE(At(idle, "menu HomeMenu shows"), std::string::npos) << idle.output;
    EXPECT_NE(At(idle, "account: no level started (game state Ready)"), std::string::npos) << idle.output;
}

// The settings drawer sits on the home menu of the game scene: its sound toggle, tapped there, is stored.
TEST_F(HalvixBootEndToEnd, TheHomeMenusSettingsDrawerStoresTheSoundSwitch) {
    // The settings button is tapped half a second before the toggle, and the run lasts half a
    // second beyond that, so both taps fall within its two seconds.
    const RunResult r = Play({"--verbose", "--seconds", "2", "--tap", "SettingsButton@1", "--tap", "SoundToggle@1.5"});
    EXPECT_NE(At(r, "hairrun: tapped SettingsButton"), std::string::npos) << r.output;
    EXPECT_NE(At(r, "hairrun: tapped SoundToggle"), std::string::npos) << r.output;
    // The value is read from the file after the process has ended, so it shows what was stored,
    // not just what the menu displayed.
    EXPECT_EQ(Save()["values"]["Halvix.SoundService.IsSoundEnabled"]["value"], false) << ReadText(DataDir() / "Save.dat");
}

TEST_F(HalvixBootEndToEnd, OfflineFromTheConfiguredLevelOnTheTapShowsTheNoInternetPopupUntilTheNetworkReturns) {
    // Level number 1 is stored first, because a fresh folder would start at number 0 and the
    // network is demanded only from a configured level on.
    const Json save = {{"version", 1},
                       {"values", {{"Halvix.LevelService.CurrentLevelNumber", {{"kind", "int"}, {"value", 1}}}}}};
    std::ofstream(DataDir() / "Save.dat", std::ios::trunc) << save.dump();

    const RunResult offline = Play({"--autopilot", "--verbose", "--seconds", "5", "--reachability", "none"});
    EXPECT_NE(At(offline, "tap PlayButton"), std::string::npos) << offline.output;
    EXPECT_NE(At(offline, "popup NoInternetPopup shows"), std::string::npos) << offline.output;
    // The tap was printed, yet the game never reached Playing: the popup has to hold the start
    // back, not merely appear over a running level.
    EXPECT_EQ(At(offline, "game state Playing"), std::string::npos) << offline.output;
    EXPECT_NE(At(offline, "account: no level started"), std::string::npos) << offline.output;

    // The network comes back at 3 s: the popup closes itself and the tap is retried.
    const RunResult back = Play({"--autopilot", "--verbose", "--seconds", "5", "--reachability", "none",
                                 "--reachability-at", "3=wifi"});
    const std::size_t popup = At(back, "popup NoInternetPopup shows");
    const std::size_t network = At(back, "t=3.00s network wifi");
    const std::size_t playing = At(back, "game state Playing");
    // Only the last position needs to be required. If it exists, the two comparisons below also
    // prove that the popup and network lines were printed, and in that order.
    ASSERT_NE(playing, std::string::npos) << back.output;
    EXPECT_LT(popup, network);
    EXPECT_LT(network, playing);
}

TEST_F(HalvixBootEndToEnd, AFingerScriptTapsPlayByNameAndTheRecordingKeepsTheTap) {
    const fs::path script = dir_ / "tap.jsonl";
    // The script names the button instead of giving a position. Without --autopilot nothing else
    // taps, so reaching Playing is the work of this one line.
    std::ofstream(script) << "{\"frame\":90,\"tap\":\"PlayButton\"}\n";
    const fs::path recording = dir_ / "recorded.jsonl";
    const RunResult r = Play({"--input", script.string(), "--record", recording.string(), "--verbose", "--seconds", "3"});
    EXPECT_NE(At(r, "game state Playing"), std::string::npos) << r.output;
    // Compared as exact text: the recording must hold the tap by its name and at the same frame,
    // with no further events, so it can serve as a script again.
    EXPECT_EQ(ReadText(recording), "{\"frame\":90,\"tap\":\"PlayButton\"}\n");
}

namespace {

// The calls of a trace file, in order.
std::vector<Json> TraceRecords(const fs::path& trace) {
    // A line that does not parse is kept as a discarded value, not dropped, so callers can notice
    // it with is_object().
    std::vector<Json> out;
    std::istringstream lines(ReadText(trace));
    std::string line;
    while (std::getline(lines, line)) out.push_back(Json::parse(line, nullptr, false));
    return out;
}

// Joins the two fields with a dot, so "mediation" and "banner.show" give "mediation.banner.show".
// The record has to be an object, because value() throws on any other kind of JSON.
std::string FullName(const Json& record) { return record.value("sdk", "") + "." + record.value("call", ""); }

}  // namespace

TEST_F(HalvixBootEndToEnd, AdsRunOnTheMediationStandInAndTheirCallsAndTheAnalyticsEventsAreInTheTrace) {
    const fs::path trace = dir_ / "ads.jsonl";
    const RunResult r = Play({"--levels", "3", "--autopilot", "--trace", trace.string()});
    ExpectGameLoaded(r);
    std::vector<std::string> ads;
    std::vector<std::string> events;
    for (const Json& record : TraceRecords(trace)) {
        ASSERT_TRUE(record.is_object());
        const std::string call = FullName(record);
        const Json& args = record["args"];
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        // Readiness and size queries are left out, as they would shift the positions of the calls
        // compared below.
        if (call.rfind("mediation.", 0) == 0 && call.find("is_ready") == std::string::npos &&
            call.find("screen_density") == std::string::npos && call.find("adaptive_height") == std::string::npos)
            ads.push_back(call + (args.contains("placement") ? ":" + args.value("placement", "") : std::string()));
        if (call == "cloud.analytics.log_event") events.push_back(args.value("name", ""));
        if (args.contains("ad_unit")) EXPECT_EQ(args.value("ad_unit", "").rfind("***", 0), 0u) << "ad-unit ids are masked: " << call;
    }
    // Fatal on purpose: the comparison below builds a range from begin() to begin() + 6, which is
    // valid only with at least six entries.
    ASSERT_GE(ads.size(), 6u) << r.output;
    // Start-up, then the staged loading: interstitial at once, the banner a quarter second later, shown by
    // the settings, the rewarded a second after that.
    EXPECT_EQ(std::vector<std::string>(ads.begin(), ads.begin() + 6),
              (std::vector<std::string>{"mediation.set_has_user_consent", "mediation.set_sdk_key", "mediation.set_do_not_sell",
                                        "mediation.initialize", "mediation.interstitial.load", "mediation.banner.create"}))
        << r.output;
    // Checked for presence only, because the later loads and the banner's display have no fixed
    // place in this list.
    EXPECT_NE(std::find(ads.begin(), ads.end(), "mediation.banner.show"), ads.end());
    EXPECT_NE(std::find(ads.begin(), ads.end(), "mediation.rewarded.load"), ads.end());
    // The start-up's analytics: its progress steps and the loading screen, then the banner's paid impression.
    const auto screen = std::find(events.begin(), events.end(), "screen_view");
    const auto impression = std::find(events.begin(), events.end(), "custom_ad_impression");
    EXPECT_NE(std::find(events.begin(), events.end(), "log_progress"), events.end());
    // Both must be found before they are compared, as an event that is missing would be the end
    // iterator and sort after every real one.
    ASSERT_NE(screen, events.end());
    ASSERT_NE(impression, events.end()) << "the banner's paid impression";
    EXPECT_LT(screen, impression);
}

TEST_F(HalvixBootEndToEnd, WithTheMediationStartOrTheAdLoadsFailingTheGameStillPlaysAndNoAdShows) {
    // Each fault is "call=outcome". The two start-up faults take away both ad formats, the two
    // load faults only their own.
    for (const std::string fault : {"mediation.initialize=fail", "mediation.initialize=hang", "mediation.interstitial.load=fail",
                                    "mediation.rewarded.load=fail"}) {
        const fs::path trace = dir_ / "faulted.jsonl";
        const RunResult r = Play({"--levels", "3", "--autopilot", "--sdk-fault", fault, "--trace", trace.string()});
        ExpectGameLoaded(r);
        EXPECT_NE(r.output.find("hairrun: level demo_01"), std::string::npos) << fault << "\n" << r.output;
        // No ad of a format that never loaded shows (none at all when the start-up failed); the other format
        // still plays its part in the levels' menus.
        const bool startUp = fault.rfind("mediation.initialize", 0) == 0;
        for (const Json& record : TraceRecords(trace)) {
            const std::string call = FullName(record);
            if (startUp || fault.find(".interstitial.") != std::string::npos) EXPECT_NE(call, "mediation.interstitial.show") << fault;
            if (startUp || fault.find(".rewarded.") != std::string::npos) EXPECT_NE(call, "mediation.rewarded.show") << fault;
        }
    }
}

TEST_F(HalvixBootEndToEnd, OfflineRunsUseTheOfflineAdService) {
    const fs::path trace = dir_ / "offline.jsonl";
    const RunResult r = Play({"--offline", "--trace", trace.string()});
    ExpectGameLoaded(r);
    // An empty trace would let the loop below pass without checking a single call.
    ASSERT_FALSE(TraceRecords(trace).empty());
    // A result of 0 would mean that the name begins with "mediation", so no record may give it.
    for (const Json& record : TraceRecords(trace)) EXPECT_NE(record.value("sdk", "").rfind("mediation", 0), 0u);
}

namespace {

// The calls of the trace file with this full name ("sdk.call"), as their positions in the trace.
std::vector<std::size_t> TraceIndexes(const fs::path& trace, const std::string& fullName) {
    std::vector<std::size_t> out;
    std::istringstream lines(ReadText(trace));
    std::string line;
    // The index counts every line of the trace, not just the matches, so positions found for
    // different calls can be compared with each other.
    for (std::size_t i = 0; std::getline(lines, line); ++i) {
        const Json j = Json::parse(line, nullptr, false);
        if (j.is_object() && j.value("sdk", "") + "." + j.value("call", "") == fullName) out.push_back(i);
    }
    return out;
}

TEST_F(HalvixBootEndToEnd, LeavingTheGameHandsTheReminderToTheDeviceAndReturningWithdrawsIt) {
    const fs::path trace = dir_ / "trace.jsonl";
    // Leaves at 15 s and returns at 20 s, both well inside the 30 s of the run, so the return is
    // part of the trace too.
    const RunResult r = Play({"--background", "15:20", "--trace", trace.string()});
    ExpectGameLoaded(r);
    EXPECT_NE(r.output.find("hairrun: the game goes to the background at 15"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("hairrun: the game goes to the foreground at 20"), std::string::npos) << r.output;
    const auto sent = TraceIndexes(trace, "local_notifications.send_with_explicit_id");
    const auto cancelled = TraceIndexes(trace, "local_notifications.cancel_all_scheduled");
    // The sizes are fatal checks because the elements are indexed below. The expected order is
    // cancel, send, cancel.
    ASSERT_EQ(sent.size(), 1u) << ReadText(trace);
    // Once when the service starts, once on the return.
    ASSERT_EQ(cancelled.size(), 2u) << ReadText(trace);
    EXPECT_LT(cancelled[0], sent[0]);
    EXPECT_LT(sent[0], cancelled[1]);
}

TEST_F(HalvixBootEndToEnd, TheMiniGameDemoLevelPlaysItsMiniGamesToTheEnd) {
    // Started without Play, which would add a limit of 30 seconds: this run is meant to last until
    // the level is over.
    const RunResult r = RunHairrun({"play", "--data-dir", DataDir().string(), "--scene", "MiniGameDemo", "--autopilot",
                                    "--verbose"},
                                   dir_ / "minigames.txt");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> course;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
        // Keeps what follows the bracketed part: the 2 skips the bracket and one space. Step lines
        // still begin with two spaces, which the expected texts include.
        const std::size_t at = line.find("] ");
        if (line.rfind("hairrun: [", 0) == 0 && at != std::string::npos) course.push_back(line.substr(at + 2));
    }
    // The full course is compared, so a step that is repeated, skipped or out of order fails: two
    // mini-games of two steps each, inside the start and end of the level.
    EXPECT_EQ(course, (std::vector<std::string>{
                          "mini-game level 0 starts", "mini-game 1 starts (1 of the level)", "  step 0 starts",
                          "  step 0 done", "  step 1 starts", "  step 1 done", "mini-game 1 done",
                          "mini-game 2 starts (2 of the level)", "  step 0 starts", "  step 0 done", "  step 1 starts",
                          "  step 1 done", "mini-game 2 done", "mini-game level 0 done"}))
        << r.output;
    EXPECT_NE(r.output.find("hairrun: level won"), std::string::npos) << r.output;
    // The demo's scene service says once that the game settings name no initial scene; nothing else fails.
    std::istringstream all(r.output);
    // Goes through the output a second time for lines that start with "[Error]". A single known
    // message is allowed, and any other error fails the test with its own text.
    for (std::string line; std::getline(all, line);)
        if (line.rfind("[Error]", 0) == 0) EXPECT_NE(line.find("no initial scene"), std::string::npos) << line;
}

}  // namespace
