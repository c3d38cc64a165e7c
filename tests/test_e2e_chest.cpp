// The first demo level's chest stop, end to end: the chest gives the level's accessory after the rewarded
// video, the runner wears it at once, and the next run starts wearing it with the next accessory on offer.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e_run.h"
#include "test_support/temp_folder.h"

namespace {

using HalvixGames::TestSupport::TempFolder;

// The account lines of a run ("t=2.65s section ..." without the time).
std::vector<std::string> Account(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find("s ");
        if (line.rfind("t=", 0) == 0 && at != std::string::npos) lines.push_back(line.substr(at + 2));
    }
    return lines;
}

std::string After(const std::vector<std::string>& lines, const std::string& prefix, std::size_t nth = 0) {
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0 && nth-- == 0) return line.substr(prefix.size());
    return "(none)";
}

TEST(HalvixChestEndToEnd, TheChestsAccessoryIsWornAtOnceAndStillWornOnTheNextRun) {
    TempFolder data("hx-e2e-chest");
    const std::vector<std::string> args = {"play", "--data-dir", data.string(), "--autopilot", "--verbose", "--seconds", "15"};
    const e2e::RunResult first = e2e::RunHairrun(args, data / "first.txt");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::vector<std::string> one = Account(first.output);
    EXPECT_EQ(After(one, "runner wears "), "nothing") << first.output;
    EXPECT_EQ(After(one, "theme "), "Meadow, colour set MeadowDay (1 of 1)") << first.output;
    const std::string given = After(one, "section ChestStopSlot leaves: accessory ");
    ASSERT_NE(given, "(none)") << first.output;
    EXPECT_NE(After(one, "runner wears ", 1).find(" " + given), std::string::npos) << first.output;

    const e2e::RunResult second = e2e::RunHairrun(args, data / "second.txt");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    const std::vector<std::string> two = Account(second.output);
    EXPECT_NE(After(two, "runner wears ").find(" " + given), std::string::npos) << second.output;
    const std::string next = After(two, "section ChestStopSlot leaves: accessory ");
    ASSERT_NE(next, "(none)") << second.output;
    EXPECT_NE(next, given) << "the bought accessory is not offered again";
}

}  // namespace
