// Levels in a row on the autopilot, in the sanitizer build: thirty levels end with nothing leaked, and two
// runs of twenty levels print the same account line for line (only the wall-clock figures differ).

#include <gtest/gtest.h>

#include <future>
#include <regex>
#include <sstream>
#include <string>

#include "e2e_run.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class LongRunEndToEnd : public ::testing::Test {
protected:
    e2e::RunResult Play(int levels, const std::string& tag) {
        return e2e::RunHairrun({"play", "--data-dir", (dir_ / ("data" + tag)).string(), "--levels", std::to_string(levels),
                                "--autopilot"},
                               dir_ / ("out" + tag + ".txt"));
    }
    // Levels the loop says were played to their end (won or failed).
    static int LevelsEnded(const std::string& output) {
        static const std::regex line(R"(^hairrun: level \S+ number \d+: (won|failed), .*)");
        int n = 0;
        std::istringstream lines(output);
        for (std::string text; std::getline(lines, text);) n += std::regex_match(text, line) ? 1 : 0;
        return n;
    }

    HalvixGames::TestSupport::TempFolder folder_{"hx-e2e-long-run"};
    const fs::path dir_ = folder_.path();
};

TEST_F(LongRunEndToEnd, ThirtyLevelsInARowLeakNothing) {
    const e2e::RunResult run = Play(30, "30");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("LeakSanitizer"), std::string::npos) << run.output;
    EXPECT_EQ(LevelsEnded(run.output), 30) << run.output;
    EXPECT_NE(run.output.find("hairrun: levels 1-30: "), std::string::npos) << run.output;
}

TEST_F(LongRunEndToEnd, TwoRunsOfTwentyLevelsPrintTheSameAccount) {
    // Side by side: each run is a process of its own with its own data folder.
    auto second = std::async(std::launch::async, [this] { return Play(20, "b"); });
    const e2e::RunResult first = Play(20, "a");
    const e2e::RunResult other = second.get();
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_EQ(other.exitCode, 0) << other.output;
    EXPECT_EQ(LevelsEnded(first.output), 20) << first.output;
    EXPECT_EQ(e2e::WithoutWallClock(first.output), e2e::WithoutWallClock(other.output));
}

}  // namespace
