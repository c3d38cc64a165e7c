/*
 * Feeds argument lists to the play command's parser and checks the options it fills in or the
 * error it returns. A result is checked with ok() before its options are relied on, and refused
 * input must name the offending option in the error text. The last test passes parsed options on
 * to CheckPlayFiles, which looks at the files on disk; parsing alone accepts a path that is
 * missing or is a directory.
 */
#include "play_options.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using HairRun::ParsePlayOptions;

TEST(PlayOptions, DefaultsWhenEmpty) {
    auto r = ParsePlayOptions({});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.options.fps, 60);
    EXPECT_EQ(r.options.seed, 0);
    EXPECT_EQ(r.options.levels, 1);
    // Not given is an empty optional, which a caller can tell apart from a number.
    EXPECT_FALSE(r.options.seconds.has_value());
    EXPECT_FALSE(r.options.offline);
}

TEST(PlayOptions, ReadsEveryOption) {
    // The values differ from the defaults checked above, so an option that is read but not stored
    // shows up. "-7" must be taken as the seed's value although it begins with a dash, and the
    // repeated --sdk-fault must add to a list in the order given.
    auto r = ParsePlayOptions({"--data-dir", "/tmp/x", "--seconds", "2.5", "--fps", "30", "--seed", "-7",
                               "--offline", "--scene", "Demo", "--verbose", "--remote-config", "rc.json",
                               "--sdk-fault", "a=fail", "--sdk-fault", "b=delay:2", "--trace", "t.jsonl",
                               "--autopilot", "--record", "fingers.jsonl", "--levels", "5"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.dataDir, "/tmp/x");
    EXPECT_DOUBLE_EQ(*r.options.seconds, 2.5);
    EXPECT_EQ(r.options.fps, 30);
    EXPECT_EQ(r.options.seed, -7);
    EXPECT_TRUE(r.options.offline);
    EXPECT_EQ(r.options.scene, "Demo");
    EXPECT_TRUE(r.options.verbose);
    EXPECT_EQ(r.options.remoteConfig, "rc.json");
    EXPECT_EQ(r.options.sdkFaults, (std::vector<std::string>{"a=fail", "b=delay:2"}));
    EXPECT_EQ(r.options.trace, "t.jsonl");
    EXPECT_TRUE(r.options.autopilot);
    EXPECT_EQ(r.options.record, "fingers.jsonl");
    EXPECT_EQ(r.options.levels, 5);
    EXPECT_TRUE(r.options.input.empty());
    // Parsed on its own because --input and --autopilot are refused together, and the long list
    // above has --autopilot.
    EXPECT_TRUE(ParsePlayOptions({"--input", "in.jsonl"}).ok());
    EXPECT_EQ(ParsePlayOptions({"--input", "in.jsonl"}).options.input, "in.jsonl");
    EXPECT_FALSE(ParsePlayOptions({}).options.autopilot);
    // The text splits at the colon into a start of 2.5 and an end of 8.
    auto bg = ParsePlayOptions({"--background", "2.5:8"});
    ASSERT_TRUE(bg.ok()) << bg.error;
    EXPECT_DOUBLE_EQ(*bg.options.backgroundAt, 2.5);
    EXPECT_DOUBLE_EQ(bg.options.backgroundUntil, 8.0);
    EXPECT_FALSE(ParsePlayOptions({}).options.backgroundAt.has_value());
}

TEST(PlayOptions, BadInputNamesTheOption) {
    struct Case {
        std::vector<std::string> args;
        std::string needle;
    };
    // Each row reaches a different way to fail. "nan" can parse as a number, yet every ordered
    // comparison with it is false, so a plain "less than" range check would let it through.
    // 86400.5 is half a second more than a day, and 99999999999 does not fit in 32 bits. "5:5"
    // fails because the end must come after the start. "Level=3" lacks its second, and "@2" lacks
    // what comes before it.
    const Case cases[] = {
        {{"--fps", "0"}, "--fps"},        {{"--fps", "abc"}, "--fps"},   {{"--seconds", "-1"}, "--seconds"},
        {{"--seconds", "nan"}, "--seconds"}, {{"--seed"}, "--seed"},     {{"--bogus"}, "--bogus"},
        {{"--seed", "12x"}, "--seed"},
        {{"--seconds", "1e18"}, "--seconds"}, {{"--seconds", "86400.5"}, "--seconds"}, {{"--fps", "1e18"}, "--fps"},
        {{"--fps", "99999999999"}, "--fps"},
        {{"--levels", "0"}, "--levels"},  {{"--levels", "-2"}, "--levels"}, {{"--levels", "2x"}, "--levels"},
        {{"--levels"}, "--levels"},
        {{"--input"}, "--input"},         {{"--record"}, "--record"},
        {{"--autopilot", "--input", "f.jsonl"}, "--autopilot"},  // two drivers of one finger
        {{"--background", "5"}, "--background"}, {{"--background", "5:5"}, "--background"},
        {{"--background", "-1:3"}, "--background"}, {{"--background", "a:3"}, "--background"},
        {{"--debug-option", "Level=3"}, "--debug-option"}, {{"--debug-option", "@2"}, "--debug-option"},
        {{"--debug-option", "Level=3@-1"}, "--debug-option"}, {{"--debug-option", "Level=3@x"}, "--debug-option"},
        {{"--tap", "SoundToggle"}, "--tap"}, {{"--tap", "@1"}, "--tap"}, {{"--tap"}, "--tap"},
    };
    for (const auto& c : cases) {
        auto r = ParsePlayOptions(c.args);
        EXPECT_FALSE(r.ok()) << c.needle;
        // Looks only for the option's name, so the rest of the message can be reworded without
        // breaking the test.
        EXPECT_NE(r.error.find(c.needle), std::string::npos) << r.error;
    }
}

TEST(PlayOptions, DebugOptionsKeepTheirOrderAndSecond) {
    auto r = ParsePlayOptions({"--debug-option", "TimeScale=0.5@0", "--debug-option", "Tag=a@b@2.5", "--debug-option", "LoadGameScene@21"});
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.options.debugOptions.size(), 3u);
    EXPECT_EQ(r.options.debugOptions[0].assignment, "TimeScale=0.5");
    // Second 0 is a valid time, and 0 and 2.5 are exact in binary, so plain equality is enough
    // here.
    EXPECT_EQ(r.options.debugOptions[0].atSecond, 0.0);
    // The last '@' starts the second, so values may hold one.
    EXPECT_EQ(r.options.debugOptions[1].assignment, "Tag=a@b");
    EXPECT_EQ(r.options.debugOptions[1].atSecond, 2.5);
    // An option without '=' is accepted too; the whole text before the '@' is kept as the
    // assignment.
    EXPECT_EQ(r.options.debugOptions[2].assignment, "LoadGameScene");

    auto taps = ParsePlayOptions({"--tap", "SettingsButton@0.2", "--tap", "SoundToggle@1"});
    ASSERT_TRUE(taps.ok()) << taps.error;
    // 0.2 has no exact binary form; the comparison holds as long as the parser rounds to the same
    // nearest double as the literal.
    EXPECT_EQ(taps.options.taps, (std::vector<std::pair<std::string, double>>{{"SettingsButton", 0.2}, {"SoundToggle", 1.0}}));
}

TEST(PlayOptions, AppVersionAndReachability) {
    auto r = ParsePlayOptions({"--app-version", "1.4.0_internal", "--reachability", "carrier"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.appVersion, "1.4.0_internal");
    EXPECT_EQ(r.options.reachability, "carrier");
    EXPECT_TRUE(ParsePlayOptions({}).options.reachability.empty());
    auto changes = ParsePlayOptions({"--reachability-at", "3=wifi", "--reachability-at", "1.5=none"});
    ASSERT_TRUE(changes.ok()) << changes.error;
    ASSERT_EQ(changes.options.reachabilityChanges.size(), 2u);
    // The changes stay in command-line order and are not sorted by time: 3 comes before 1.5.
    EXPECT_EQ(changes.options.reachabilityChanges[0].second, 3.0);
    EXPECT_EQ(changes.options.reachabilityChanges[1].reachability, "none");
    // The first element of each row is the option's name, which the loop also looks for in the
    // error. An empty version, an unlisted network name, a missing '=' part and a negative second
    // are all refused.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--reachability", "5g"},
                                               std::vector<std::string>{"--reachability"},
                                               std::vector<std::string>{"--app-version", ""},
                                               std::vector<std::string>{"--reachability-at", "3"},
                                               std::vector<std::string>{"--reachability-at", "-1=wifi"},
                                               std::vector<std::string>{"--reachability-at", "2=lte"}}) {
        auto b = ParsePlayOptions(bad);
        EXPECT_FALSE(b.ok()) << bad[0];
        EXPECT_NE(b.error.find(bad[0]), std::string::npos) << b.error;
    }
}

TEST(PlayOptions, FilesMustBeRegularAndInputsOfASaneSize) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("hx-play-files-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path small = dir / "small.jsonl";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is checked.
    std::ofstream(small) << "{}\n";
    const fs::path large = dir / "large.json";
    {
        // The inner scope closes the stream, so the full size is on disk before the cases run.
        std::ofstream out(large, std::ios::binary);
        out.seekp(static_cast<std::streamoff>(HairRun::kMaxInputFileBytes));
        out.put('x');  // one byte past the limit, sparse on disk
    }
    // Requires the parse to succeed first, so an error returned from here comes from the file
    // check and not from the options.
    auto check = [](std::vector<std::string> args) {
        const auto r = ParsePlayOptions(args);
        EXPECT_TRUE(r.ok()) << r.error;
        return HairRun::CheckPlayFiles(r.options);
    };
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: accepted
    };
    // /dev/zero never ends and reports no size, so a size limit alone would not stop it; the
    // demand for a regular file does. Outputs may be new or already exist, but a directory or a
    // device is refused for them as well.
    const Case cases[] = {
        {{"--input", small.string(), "--remote-config", small.string()}, ""},
        {{"--input", (dir / "missing").string()}, ""},  // reported when it is read
        {{"--trace", (dir / "new.jsonl").string(), "--record", small.string()}, ""},
        {{"--input", dir.string()}, "--input: not a regular file"},
        {{"--remote-config", "/dev/zero"}, "--remote-config: not a regular file"},
        {{"--remote-config", large.string()}, "--remote-config: " + large.string() + " is larger than 64 MB"},
        {{"--input", large.string()}, "is larger than"},
        {{"--trace", dir.string()}, "--trace: not a regular file"},
        {{"--trace", "/dev/full"}, "--trace: not a regular file"},
        {{"--record", dir.string()}, "--record: not a regular file"},
    };
    for (const Case& c : cases) {
        const std::string error = check(c.args);
        // An empty expectation is compared exactly, because searching for an empty string would
        // succeed in any error text.
        if (c.error.empty()) EXPECT_EQ(error, "") << c.args[1];
        else EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::error_code ec;
    // This overload reports failure through ec instead of throwing, so a failed clean-up does not
    // fail the test. The checks above are non-fatal, so a mismatch still gets here.
    fs::remove_all(dir, ec);
}

}  // namespace
