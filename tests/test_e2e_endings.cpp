// The level endings played by the autopilot in the game scene: the default, VIP, slap and painting finishes
// each win their level and pay their score, the VIP offers are accepted first, the tap rate decides the slap
// bonus, and two runs print the same account.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_run.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Every run gets a data folder and an output file of its own below one temporary folder, both
// named by the tag. Two calls with the same tag would share a save, and the later one would go on
// from the earlier one's progress.
class EndingsEndToEnd : public ::testing::Test {
protected:
    // The extra arguments go after the fixed ones. Tag "slow" gives the data folder "dataslow" and
    // the output file "outslow.txt".
    e2e::RunResult Play(const std::string& remote, const std::string& tag, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"play", "--data-dir", (dir_ / ("data" + tag)).string(), "--remote-config",
                                         std::string(HX_ASSETS_DIR) + "/remote/" + remote, "--autopilot", "--verbose"};
        args.insert(args.end(), extra.begin(), extra.end());
        return e2e::RunHairrun(args, dir_ / ("out" + tag + ".txt"));
    }
    static std::vector<std::string> Lines(const std::string& output, const std::string& text) { return e2e::AccountLines(output, text); }
    static std::string Account(const std::string& output) { return e2e::WithoutWallClock(output); }

    // Must stay declared before dir_: members are initialised in declaration order, and dir_ is
    // built from folder_.path().
    HalvixGames::TestSupport::TempFolder folder_{"hx-e2e-endings"};
    const fs::path dir_ = folder_.path();
};

TEST_F(EndingsEndToEnd, EachEndingWinsItsLevelAndPaysItsScoreTheSameWayTwice) {
    struct Case {
        const char* remote;
        const char* finish;  // the start of the account's finish line
        const char* popup;   // the offer that opens first (empty: none)
    };
    // The finish texts are prefixes, so the first three rows leave the score open and only the
    // painting row names one, 100.
    const Case cases[] = {
        {"DefaultEndingLevel.json", "finish default won, score ", ""},
        {"VipLevel.json", "finish VIP won, score ", "popup VipHairPopUp shows"},
        {"SlapLevel.json", "finish slap won, score ", ""},
        {"PaintingLevel.json", "finish painting won, score 100", "popup VipPaintingPopUp shows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote);
        // The prefixes "a" and "b" keep the pair of runs in separate data folders. With a shared
        // folder the second run would load the first one's save, and the accounts could differ for
        // that reason alone.
        const e2e::RunResult first = Play(c.remote, std::string("a") + c.remote);
        ASSERT_EQ(first.exitCode, 0) << first.output;
        EXPECT_EQ(first.output.find("[Error]"), std::string::npos) << first.output;
        const std::vector<std::string> finishes = Lines(first.output, "finish ");
        // An assertion that stops the test, since finishes[0] is read next and would be out of
        // range on an empty list.
        ASSERT_EQ(finishes.size(), 1u) << first.output;
        // Searching backwards from position 0 can match only at the very start of the line, so
        // this is a "starts with" check.
        EXPECT_EQ(finishes[0].rfind(c.finish, 0), 0u) << finishes[0];
        EXPECT_EQ(Lines(first.output, "game state Won").size(), 1u) << first.output;
        // An empty popup text skips the offer checks for endings that have no offer in the table.
        if (*c.popup != '\0') {
            EXPECT_EQ(Lines(first.output, c.popup).size(), 1u) << first.output;
            EXPECT_FALSE(Lines(first.output, "tap OpenNowButton").empty()) << first.output;
        }
        const e2e::RunResult second = Play(c.remote, std::string("b") + c.remote);
        EXPECT_EQ(Account(first.output), Account(second.output));
    }
}

TEST_F(EndingsEndToEnd, TheLevelsLoopReachesEveryEndingAndPaysItsScore) {
    // Starts the program directly instead of through Play, because Play passes a remote config
    // that picks one ending, while here the levels follow the program's own sequence.
    const auto play = [this](const std::string& tag) {
        return e2e::RunHairrun({"play", "--data-dir", (dir_ / ("loop" + tag)).string(), "--levels", "6", "--autopilot", "--verbose"},
                               dir_ / ("loop" + tag + ".txt"));
    };
    const e2e::RunResult first = play("1");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    std::vector<std::string> endings;
    // Cuts each line before " won", so "finish VIP won, score 120" becomes "finish VIP". A line
    // without " won" is kept whole, as find then returns npos, and so fails the comparison below.
    for (const std::string& line : Lines(first.output, "finish ")) endings.push_back(line.substr(0, line.find(" won")));
    EXPECT_EQ(endings, (std::vector<std::string>{"finish default", "finish default", "finish default", "finish VIP", "finish slap",
                                                  "finish painting"}));
    std::size_t paid = 0;
    // Counts the occurrences by resuming one character after each hit; six levels have to give six
    // payments.
    for (std::size_t at = first.output.find(": won, score "); at != std::string::npos; at = first.output.find(": won, score ", at + 1)) ++paid;
    EXPECT_EQ(paid, 6u) << first.output;
    const e2e::RunResult second = play("2");
    EXPECT_EQ(Account(first.output), Account(second.output));
}

// Both runs use the same level and fresh data folders, so the tap rate is the only game setting
// that differs: no taps has to end with bonus 0, a rate of 12 with bonus 1.
TEST_F(EndingsEndToEnd, TheTapRateDecidesTheSlapBonus) {
    const e2e::RunResult slow = Play("SlapLevel.json", "slow", {"--tap-rate", "0"});
    const e2e::RunResult fast = Play("SlapLevel.json", "fast", {"--tap-rate", "12"});
    ASSERT_EQ(slow.exitCode, 0) << slow.output;
    ASSERT_EQ(fast.exitCode, 0) << fast.output;
    const std::vector<std::string> a = Lines(slow.output, "finish slap won");
    const std::vector<std::string> b = Lines(fast.output, "finish slap won");
    ASSERT_EQ(a.size(), 1u) << slow.output;
    ASSERT_EQ(b.size(), 1u) << fast.output;
    EXPECT_NE(a[0].find("bonus 0"), std::string::npos) << a[0];
    EXPECT_NE(b[0].find("bonus 1"), std::string::npos) << b[0];
}

}  // namespace
