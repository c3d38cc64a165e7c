/*
 * Checks the framework's logger against a pinned clock: the text of a line, the level filter in
 * front of the engine log, and the hook that hears lines before that filter. A log call passes its
 * tag and message to the hook, then writes a stamped line if the level lets it through. The level
 * and the hook are static and shared by the tests, so the fixture puts the level back and
 * subscriptions end with their test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "framework/HalvixLog.h"

using namespace HalvixGames::Framework;
using Engine::LogType;

namespace {

// A runtime with a pinned local clock (UTC+2) and a capture of every engine line; restores the level.
class HalvixLogTest : public ::testing::Test {
protected:
    // The body runs after the members are built, so the clock is set while the scope already
    // refers to these facts. 07:08:09 UTC plus two hours gives the 09:08:09 expected below.
    HalvixLogTest() {
        facts_.clock = std::make_shared<Engine::ManualWallClock>(
            Engine::DateTime::FromParts(2024, 3, 5, 7, 8, 9, 0, Engine::DateTimeKind::Utc),
            Engine::TimeSpan::FromHours(2));
    }
    // ERROR is the start value that the hook test counts on, so a level set by one test must not
    // outlive it.
    ~HalvixLogTest() override { HalvixLog::SetLogLevel(HalvixLogLevel::ERROR); }

    // Declared before the scope built from it, and so destroyed after it.
    Engine::AppFacts facts_;
    Engine::ScopedAppFacts scope_{facts_};
    Engine::Runtime runtime_;
    Engine::LogCapture capture_;

    void WriteOneOfEach() {
        HalvixLog::Log("Tag", "debug line");
        HalvixLog::LogW("Tag", "warning line");
        HalvixLog::LogE("Tag", "error line");
    }
};

TEST_F(HalvixLogTest, LineShapeIsTimeFrameworkTagMessage) {
    EXPECT_EQ(HalvixLog::Format("Ads", "loaded"), "03/05/2024 09:08:09 - HalvixFramework/Ads: loaded");
    // Empty parts keep the shape.
    EXPECT_EQ(HalvixLog::Format("", "m"), "03/05/2024 09:08:09 - HalvixFramework/: m");
    EXPECT_EQ(HalvixLog::Format("T", ""), "03/05/2024 09:08:09 - HalvixFramework/T: ");
    // Remote or stored text is inserted verbatim, never read as a format.
    EXPECT_EQ(HalvixLog::Format("{0}", "{1} {{x}}"), "03/05/2024 09:08:09 - HalvixFramework/{0}: {1} {{x}}");

    HalvixLog::LogE("Remote", "fetch failed");
    ASSERT_EQ(capture_.lines().size(), 1u);
    EXPECT_EQ(capture_.lines()[0].type, LogType::Error);
    EXPECT_EQ(capture_.lines()[0].message, "03/05/2024 09:08:09 - HalvixFramework/Remote: fetch failed");
}

TEST_F(HalvixLogTest, LevelFiltersWhatReachesTheEngineLog) {
    struct Case {
        HalvixLogLevel level;
        bool debug, warning, error;
    };
    const Case cases[] = {
        {HalvixLogLevel::ERROR, false, false, true},
        {HalvixLogLevel::WARNING, false, true, true},
        {HalvixLogLevel::DEBUG, true, true, true},
        {HalvixLogLevel::NONE, true, true, true},  // NONE writes every line, like DEBUG
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToText(c.level));
        // Without this the line count would include the lines of earlier levels.
        capture_.Clear();
        HalvixLog::SetLogLevel(c.level);
        EXPECT_EQ(HalvixLog::LogLevel(), c.level);
        WriteOneOfEach();
        EXPECT_EQ(capture_.Contains(LogType::Log, "HalvixFramework/Tag: debug line"), c.debug);
        EXPECT_EQ(capture_.Contains(LogType::Warning, "HalvixFramework/Tag: warning line"), c.warning);
        EXPECT_EQ(capture_.Contains(LogType::Error, "HalvixFramework/Tag: error line"), c.error);
        // The sum of the flags rules out extra lines: 1 at ERROR, 2 at WARNING, 3 at DEBUG and
        // NONE.
        EXPECT_EQ(capture_.lines().size(), std::size_t(c.debug) + c.warning + c.error);
    }
}

TEST_F(HalvixLogTest, OnLogSeesEveryLineUnformattedBeforeFiltering) {
    std::vector<std::pair<std::string, std::string>> seen;
    Engine::ScopedConnection sub =
        HalvixLog::OnLog.Connect([&](std::string_view tag, std::string_view msg) { seen.emplace_back(tag, msg); });

    // Level still at its start value ERROR: only the error reaches the engine log, the hook sees all three.
    WriteOneOfEach();
    // Empty parts still reach the hook; they are not dropped as nothing to say.
    HalvixLog::Log("", "");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Tag", "debug line"}, {"Tag", "warning line"}, {"Tag", "error line"}, {"", ""}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(capture_.lines().size(), 1u);

    // The hook runs before the line is written: at that moment nothing of it is in the engine log yet.
    std::size_t linesWhenHookRan = 99;
    Engine::ScopedConnection order = HalvixLog::OnLog.Connect(
        [&](std::string_view, std::string_view) { linesWhenHookRan = capture_.lines().size(); });
    capture_.Clear();
    HalvixLog::LogE("Tag", "x");
    EXPECT_EQ(linesWhenHookRan, 0u);
    EXPECT_EQ(capture_.lines().size(), 1u);
}

TEST_F(HalvixLogTest, HandlersMayUnsubscribeFromInsideTheHook) {
    int calls = 0;
    // Declared ahead of the lambda, which captures it by reference and reads it once a line is
    // logged, after the assignment.
    Engine::Connection self;
    self = HalvixLog::OnLog.Connect([&](std::string_view, std::string_view) {
        ++calls;
        self.Disconnect();
    });
    HalvixLog::Log("a", "1");
    HalvixLog::Log("a", "2");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(HalvixLog::OnLog.empty());
}

TEST(HalvixLogLevelText, NamesMembersAndNumbersOthers) {
    EXPECT_EQ(ToText(HalvixLogLevel::ERROR), "ERROR");
    EXPECT_EQ(ToText(HalvixLogLevel::NONE), "NONE");
    // A value outside the enum falls back to its number.
    EXPECT_EQ(ToText(static_cast<HalvixLogLevel>(7)), "7");
    EXPECT_EQ(static_cast<int>(HalvixLogLevel::WARNING), 1);
    EXPECT_EQ(static_cast<int>(HalvixLogLevel::DEBUG), 2);
}

}  // namespace
