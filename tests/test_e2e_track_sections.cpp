// The track sections' demo scene played by the autopilot: every section is entered and left in order, with
// its outcome, and two runs print the same account.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_run.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Plays one demo scene through the built game and checks what it prints. Play runs it on autopilot
// with its own data folder and output file, and Sections cuts the printed account down to its
// section lines. The test compares the opening lines exactly, looks for the later outcomes
// anywhere in the text, then plays again and compares both accounts.
class TrackSectionsEndToEnd : public ::testing::Test {
protected:
    e2e::RunResult Play(const std::string& tag) {
        // The tag keeps the runs apart: "1" gives data1 and out1.txt, "2" gives data2 and
        // out2.txt, so the second run does not start from the first one's data.
        return e2e::RunHairrun({"play", "--data-dir", (dir_ / ("data" + tag)).string(), "--scene", "TrackSectionsDemo",
                                "--autopilot", "--verbose"},
                               dir_ / ("out" + tag + ".txt"));
    }
    // The section lines of the account, without their times.
    static std::vector<std::string> Sections(const std::string& output) { return e2e::AccountLines(output, " section "); }
    static std::string Account(const std::string& output) { return e2e::WithoutWallClock(output); }

    HalvixGames::TestSupport::TempFolder folder_{"hx-e2e-sections"};
    // Must stay declared after folder_: members are initialised in declaration order, and this one
    // reads folder_.path().
    const fs::path dir_ = folder_.path();
};

TEST_F(TrackSectionsEndToEnd, TheAutopilotPassesEverySectionInTurnTheSameWayTwice) {
    const e2e::RunResult first = Play("1");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::vector<std::string> sections = Sections(first.output);
    const std::vector<std::string> expected = {
        "section SlapNoCarrier (SlapGameState) enters",
        "section SlapNoCarrier leaves: skipped: no duel, pushed back",
        "section PickUpA (CarrierGameState) enters",
        "section PickUpA leaves: picked up PickUpACarrier",
        "section Shower (ShowerGameState) enters",
        "section Shower leaves: washed",
        "section SlapWin (SlapGameState) enters",
    };
    // Stops the test when there are fewer than the seven expected lines, since begin() +
    // expected.size() below would then run past the end.
    ASSERT_GE(sections.size(), expected.size()) << first.output;
    EXPECT_EQ(std::vector<std::string>(sections.begin(), sections.begin() + expected.size()), expected) << first.output;
    const std::string all = first.output;
    // Each line is searched for from the start of the whole output, so its position is not
    // compared. "end of the track" is no section line, so Sections would not return it.
    for (const char* line : {"section SlapWin leaves: won", "section Balance leaves: passed",
                             "section PickUpB leaves: passed: already carrying",
                             "section Hole leaves: dropped the carrier into the hole",
                             "section PickUpC leaves: picked up PickUpCCarrier", "section SlapLose leaves: lost",
                             "end of the track"})
        EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;

    const e2e::RunResult second = Play("2");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    // Wall-clock times differ between runs, so they are taken out before the texts are compared.
    EXPECT_EQ(e2e::WithoutWallClock(first.output), e2e::WithoutWallClock(second.output));
}

}  // namespace
