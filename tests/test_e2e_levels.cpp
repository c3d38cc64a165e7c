// Levels in a row on the built command line: each level runs to Won or Failed, through its end menu's choice
// and the reload, to the next level; money and progress carry over to a second run in the same data folder;
// a failed level's retry replays it; the advertisement and analytics calls of the levels show in the trace.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_run.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct LevelLine {
    int number = 0;
    std::string id;
    std::string outcome;
    int score = 0;
    double money = 0;
    std::string skin;
};

std::vector<LevelLine> LevelLines(const std::string& output) {
    static const std::regex line(R"(^hairrun: level (\S+) number (\d+): (\w+), score (\d+), money ([0-9.e+]+), skin (\S+)$)");
    std::vector<LevelLine> out;
    std::istringstream lines(output);
    for (std::string text; std::getline(lines, text);) {
        std::smatch m;
        if (!std::regex_match(text, m, line)) continue;
        out.push_back({std::stoi(m[2]), m[1], m[3], std::stoi(m[4]), std::stod(m[5]), m[6]});
    }
    return out;
}

// The output without the wall-clock part of the summary line.
std::string Deterministic(const std::string& output) {
    std::string out;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.find("wall") == std::string::npos) out += line + "\n";
    return out;
}

std::vector<std::string> TraceLines(const fs::path& trace) {
    std::vector<std::string> out;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class LevelsEndToEnd : public ::testing::Test {
protected:
    e2e::RunResult Play(const std::string& data, std::vector<std::string> extra, const std::string& tag) {
        std::vector<std::string> args = {"play", "--data-dir", (dir_ / data).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return e2e::RunHairrun(args, dir_ / ("out" + tag + ".txt"));
    }

    HalvixGames::TestSupport::TempFolder folder_{"hx-e2e-levels"};
    const fs::path dir_ = folder_.path();
};

TEST_F(LevelsEndToEnd, ThreeLevelsInARowThenASecondRunContinuesWithTheMoneyKept) {
    const e2e::RunResult first = Play("D", {"--levels", "3", "--autopilot"}, "1");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::vector<LevelLine> levels = LevelLines(first.output);
    ASSERT_EQ(levels.size(), 3u) << first.output;
    double money = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(levels[i].number, static_cast<int>(i)) << "saved level numbers count from 0";
        EXPECT_EQ(levels[i].outcome, "won");
        EXPECT_GT(levels[i].score, 0);
        EXPECT_GE(levels[i].money, money + levels[i].score) << "a win pays at least its score";
        money = levels[i].money;
        EXPECT_NE(levels[i].skin, "none");
    }

    const e2e::RunResult second = Play("D", {"--levels", "1", "--autopilot"}, "2");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    const std::vector<LevelLine> next = LevelLines(second.output);
    ASSERT_EQ(next.size(), 1u) << second.output;
    EXPECT_EQ(next[0].number, 3) << "the fourth level";
    EXPECT_GE(next[0].money, money) << "the money of the first run is kept";

    // Same inputs, same game: a fresh folder gives the first run's output again.
    const e2e::RunResult again = Play("E", {"--levels", "3", "--autopilot"}, "3");
    ASSERT_EQ(again.exitCode, 0) << again.output;
    std::string expected = Deterministic(first.output);
    std::string actual = Deterministic(again.output);
    // The data folder's name is the one thing the runs differ in.
    for (std::string* text : {&expected, &actual})
        for (std::size_t at; (at = text->find(dir_.string())) != std::string::npos;) text->replace(at, dir_.string().size() + 2, "<dir>");
    EXPECT_EQ(actual, expected);
}

}  // namespace

namespace {

// A finger script that taps play, then (once the level has been failed) the fail menu's retry, then play on
// the home menu of the retried level and, once that level is won, the won menu's plain reward.
void WriteRetryScript(const fs::path& file) {
    std::ofstream(file) << R"({"frame":43,"tap":"PlayButton"})" "\n"
                        << R"({"frame":480,"tap":"RetryButton"})" "\n"
                        << R"({"frame":600,"tap":"PlayButton"})" "\n"
                        << R"({"frame":2860,"tap":"NormalGetButton"})" "\n";  // the won menu after the chest stop
}

}  // namespace

TEST_F(LevelsEndToEnd, AFailedLevelsRetryReplaysTheSameLevel) {
    const fs::path script = dir_ / "retry.jsonl";
    WriteRetryScript(script);
    // The demo track has no finger-made fall, so the level is failed from the debug console at 5 s.
    const e2e::RunResult r = Play("R", {"--levels", "2", "--input", script.string(), "--debug-option", "FailGame@5"}, "r");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<LevelLine> levels = LevelLines(r.output);
    ASSERT_EQ(levels.size(), 2u) << r.output;
    EXPECT_EQ(levels[0].outcome, "failed");
    EXPECT_EQ(levels[0].money, 0.0);
    EXPECT_EQ(levels[1].number, levels[0].number) << "the retry plays the same level";
    EXPECT_EQ(levels[1].id, levels[0].id);
    EXPECT_EQ(levels[1].outcome, "won");
    EXPECT_EQ(levels[1].money, levels[1].score) << "the plain reward, tapped by the script";
}

namespace {

struct Call {
    std::string name;       // "sdk.call"
    std::string placement;  // the placement argument, when the call has one
    std::string event;      // the event name of an analytics call
    std::string index;      // its "index" parameter (level events)
};

std::vector<Call> Calls(const fs::path& trace) {
    static const std::regex sdk(R"re("sdk":"([^"]+)","call":"([^"]+)")re");
    static const std::regex placement(R"re("placement":"([^"]*)")re");
    static const std::regex event(R"re("name":"([^"]+)","params")re");
    static const std::regex index(R"re("index":"([^"]+)")re");
    std::vector<Call> out;
    for (const std::string& line : TraceLines(trace)) {
        std::smatch m;
        if (!std::regex_search(line, m, sdk)) continue;
        Call c{m[1].str() + "." + m[2].str(), "", "", ""};
        if (std::regex_search(line, m, placement)) c.placement = m[1];
        if (c.name == "cloud.analytics.log_event" && std::regex_search(line, m, event)) c.event = m[1];
        if (std::regex_search(line, m, index)) c.index = m[1];
        out.push_back(c);
    }
    return out;
}

}  // namespace

TEST_F(LevelsEndToEnd, TheTraceShowsEachLevelsEventsInOrderAndTheAdvertisementsWithTheirPlacements) {
    const fs::path trace = dir_ / "trace.jsonl";
    // No rewarded fill: the won menu takes the plain reward, which asks for its interstitial.
    const e2e::RunResult r = Play("T", {"--levels", "3", "--autopilot", "--ad-answer", "rewarded=no_fill", "--trace", trace.string()}, "t");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<LevelLine> levels = LevelLines(r.output);
    ASSERT_EQ(levels.size(), 3u) << r.output;
    int paid = 0;
    for (const LevelLine& l : levels) paid += l.score;
    EXPECT_EQ(levels.back().money, paid) << "plain rewards only: no reward for an advertisement not shown";

    std::vector<std::string> levelEvents;
    bool bannerShown = false;
    int interstitials = 0;
    for (const Call& c : Calls(trace)) {
        if (c.event == "custom_level_start" || c.event == "custom_level_end") levelEvents.push_back(c.event + " " + c.index);
        if (c.name == "mediation.banner.show") bannerShown = true;
        if (c.name == "mediation.interstitial.show") {
            ++interstitials;
            EXPECT_TRUE(c.placement == "game_won_normal_button_interstitial" || c.placement == "gamescenereloaded_interstitial")
                << c.placement;
        }
        EXPECT_NE(c.name, "mediation.rewarded.show");
    }
    EXPECT_EQ(levelEvents, (std::vector<std::string>{"custom_level_start 0", "custom_level_end 0", "custom_level_start 1",
                                                      "custom_level_end 1", "custom_level_start 2", "custom_level_end 2"}));
    EXPECT_TRUE(bannerShown);
    EXPECT_GE(interstitials, 1);
}

TEST_F(LevelsEndToEnd, WithTheMediationStartOrTheRewardedLoadFailingTheLevelsPlayAndNoRewardIsGrantedForAnAdNotShown) {
    for (const std::string fault : {"mediation.initialize=fail", "mediation.rewarded.load=fail"}) {
        SCOPED_TRACE(fault);
        const fs::path trace = dir_ / "faulted.jsonl";
        const e2e::RunResult r = Play("F" + fault.substr(11, 4), {"--levels", "3", "--autopilot", "--sdk-fault", fault, "--trace", trace.string()}, "f");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const std::vector<LevelLine> levels = LevelLines(r.output);
        ASSERT_EQ(levels.size(), 3u) << r.output;
        int paid = 0;
        for (const LevelLine& l : levels) paid += l.score;
        EXPECT_EQ(levels.back().money, paid);
        for (const Call& c : Calls(trace)) EXPECT_NE(c.name, "mediation.rewarded.show");
    }
}
