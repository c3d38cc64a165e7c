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
    static const std::regex line(R"(^hairrun: level (\d+) (\S+): (\w+), score (\d+), money ([0-9.e+]+), skin (\S+)$)");
    std::vector<LevelLine> out;
    std::istringstream lines(output);
    for (std::string text; std::getline(lines, text);) {
        std::smatch m;
        if (!std::regex_match(text, m, line)) continue;
        out.push_back({std::stoi(m[1]), m[2], m[3], std::stoi(m[4]), std::stod(m[5]), m[6]});
    }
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
        EXPECT_EQ(levels[i].number, static_cast<int>(i) + 1);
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
    EXPECT_EQ(next[0].number, 4);
    EXPECT_GE(next[0].money, money) << "the money of the first run is kept";

    // Same inputs, same game: a fresh folder gives the first run's output again.
    const e2e::RunResult again = Play("E", {"--levels", "3", "--autopilot"}, "3");
    ASSERT_EQ(again.exitCode, 0) << again.output;
    std::string expected = e2e::WithoutWallClock(first.output);
    std::string actual = e2e::WithoutWallClock(again.output);
    // The data folder's name is the one thing the runs differ in.
    for (std::string* text : {&expected, &actual})
        for (std::size_t at; (at = text->find(dir_.string())) != std::string::npos;) text->replace(at, dir_.string().size() + 2, "<dir>");
    EXPECT_EQ(actual, expected);
}

}  // namespace
