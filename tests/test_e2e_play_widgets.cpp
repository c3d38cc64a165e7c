// The play widgets on the built command line: the swipe hint leaves once play starts, and the carrier
// booster button is offered from the third level on and, tapped and watched, gives the runner its carrier.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e_run.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Starts the program from a save written by hand, so a test can begin at a chosen level without
// playing the ones before it.
class PlayWidgetsEndToEnd : public ::testing::Test {
protected:
    e2e::RunResult Play(int levelNumber, const std::string& tag) {
        const fs::path data = dir_ / tag;
        // The folder has to exist first, because an ofstream creates the file but not its parent
        // folders.
        fs::create_directories(data);
        // The stream is a temporary that is destroyed at the end of this statement, so the save is
        // flushed and closed before the program starts and reads it.
        std::ofstream(data / "Save.dat") << R"({"version":1,"values":{"Halvix.LevelService.CurrentLevelNumber":{"kind":"int","value":)"
                                         << levelNumber << "}}}";
        // The tap on the booster button is requested in every run, offered or not, so that the
        // test can also see it not happen.
        e2e::RunResult r = e2e::RunHairrun({"play", "--data-dir", data.string(), "--remote-config", (fs::path(HX_ASSETS_DIR) / "remote/CarrierBoosterLevel.json").string(),
                                            "--autopilot", "--verbose", "--seconds", "8", "--tap", "CarrierBoosterButton@3"},
                                           dir_ / ("out" + tag + ".txt"));
        // A non-fatal check, since gtest's ASSERT macros cannot be used in a function that returns
        // a value.
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r;
    }

    // Declared before dir_, which is initialised from it.
    HalvixGames::TestSupport::TempFolder folder_{"hx-e2e-widgets"};
    const fs::path dir_ = folder_.path();
};

TEST_F(PlayWidgetsEndToEnd, TheBoosterIsOfferedFromTheThirdLevelAndTheHintLeavesWhenPlayStarts) {
    struct Case {
        int levelNumber;
        bool offered;
    };
    // Saved level numbers count from 0, so 1 is the second level, without the offer, and 2 is the
    // third, with it.
    for (const Case c : {Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.levelNumber);
        const e2e::RunResult r = Play(c.levelNumber, std::to_string(c.levelNumber));
        const std::size_t playing = r.output.find("game state Playing");
        ASSERT_NE(playing, std::string::npos) << r.output;
        // The search begins at the Playing line, so a hint removed before play started would not
        // count.
        EXPECT_NE(r.output.find("swipe hint removed", playing), std::string::npos) << r.output;
        // Comparing "was found" with the expected flag lets one line check presence for level 2
        // and absence for level 1; the next two checks work the same way.
        EXPECT_EQ(r.output.find("carrier booster offered") != std::string::npos, c.offered) << r.output;
        EXPECT_EQ(r.output.find("carrier booster claimed: the runner carries a carrier") != std::string::npos, c.offered) << r.output;
        EXPECT_EQ(r.output.find("hairrun: tapped CarrierBoosterButton") != std::string::npos, c.offered) << r.output;
    }
}

}  // namespace
