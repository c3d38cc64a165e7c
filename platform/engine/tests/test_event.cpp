// Event: subscribe/unsubscribe during a raise, re-entrance, connections outliving the event; log filter/capture.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/log.h"
#include "engine/runtime.h"

using namespace Engine;
using ::testing::ElementsAre;

namespace {

// Raise and the call operator go through the same handlers in the same order, so each raise leaves
// its "a" entry before its "b" entry.
TEST(Event, RaiseCallsInSubscriptionOrderWithArguments) {
    Event<int, const std::string&> e;
    std::vector<std::string> seen;
    e.Subscribe([&](int n, const std::string& s) { seen.push_back("a" + std::to_string(n) + s); });
    e.Subscribe([&](int n, const std::string& s) { seen.push_back("b" + std::to_string(n) + s); });
    e.Raise(1, "x");
    e(2, "y");
    EXPECT_THAT(seen, ElementsAre("a1x", "b1x", "a2y", "b2y"));
    EXPECT_EQ(e.subscriberCount(), 2u);
}

TEST(Event, ChangesDuringARaise) {
    Event<> e;
    std::vector<std::string> seen;
    // Both handles are declared before the first lambda because it captures them by reference.
    // `later` gets its value only after that lambda is subscribed, which is early enough because
    // the lambda first runs inside Raise.
    EventHandle self, later;
    self = e.Subscribe([&] {
        seen.push_back("self");
        e.Unsubscribe(self);   // removing the running handler is fine
        e.Unsubscribe(later);  // one not yet reached is skipped
        e.Subscribe([&] { seen.push_back("added"); });  // not called by this raise
    });
    later = e.Subscribe([&] { seen.push_back("later"); });
    e.Subscribe([&] { seen.push_back("last"); });
    e.Raise();
    EXPECT_THAT(seen, ElementsAre("self", "last"));
    seen.clear();
    // The first handler removed itself during the first raise, so it cannot subscribe a second
    // "added" here. What remains is "last", then the one "added" that was appended behind it.
    e.Raise();
    EXPECT_THAT(seen, ElementsAre("last", "added"));
    EXPECT_EQ(e.subscriberCount(), 2u);
}

TEST(Event, ClearDuringRaiseStopsTheRest) {
    Event<> e;
    int calls = 0;
    e.Subscribe([&] {
        ++calls;
        e.Clear();
    });
    e.Subscribe([&] { ++calls; });
    // The first raise counts one call, then the Clear inside it keeps the second handler from
    // running. The second raise finds no handlers, so the total stays at 1.
    e.Raise();
    e.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(e.empty());
}

TEST(Event, ReentrantRaise) {
    Event<int> e;
    std::vector<int> seen;
    e.Subscribe([&](int depth) {
        seen.push_back(depth);
        // The depth check ends the recursion. Depths 1, 2 and 3 are recorded on the way down,
        // before the second handler has run at all. It then runs for the innermost raise first,
        // giving 103, 102, 101 as the raises unwind.
        if (depth < 3) e.Raise(depth + 1);
    });
    e.Subscribe([&](int depth) { seen.push_back(100 + depth); });
    e.Raise(1);
    EXPECT_THAT(seen, ElementsAre(1, 2, 3, 103, 102, 101));
}

TEST(Event, HandlerDestroyingTheEventIsSafe) {
    auto e = std::make_unique<Event<>>();
    int calls = 0;
    e->Subscribe([&] {
        ++calls;
        // Destroys the event while its own Raise is still on the stack. Unlike Clear, this does
        // not stop the second handler, so the count reaches 2.
        e.reset();
    });
    e->Subscribe([&] { ++calls; });
    e->Raise();
    EXPECT_EQ(calls, 2) << "the raise finishes on its own copy of the handler list";
}

TEST(Event, ConnectionsAndScopedConnections) {
    Event<> e;
    int calls = 0;
    {
        // The scoped connection ends with this block, so the raise after the block adds nothing
        // and the count stays at 1.
        ScopedConnection scoped = e.Connect([&] { ++calls; });
        EXPECT_TRUE(scoped.connected());
        e.Raise();
    }
    e.Raise();
    EXPECT_EQ(calls, 1);
    // Declared outside the block so that it outlives `shortLived` and can be asked about an event
    // that no longer exists.
    Connection c;
    {
        Event<> shortLived;
        c = shortLived.Connect([] {});
        EXPECT_TRUE(c.connected());
    }
    EXPECT_FALSE(c.connected());
    c.Disconnect();  // event gone: harmless
    // A default-made handle belongs to no subscriber, and Unsubscribe reports that by returning
    // false.
    EXPECT_FALSE(e.Unsubscribe(EventHandle{}));
}

TEST(Event, HandlerExceptionPropagatesAndTheEventStaysUsable) {
    Event<> e;
    int calls = 0;
    EventHandle thrower = e.Subscribe([] { throw std::runtime_error("x"); });
    e.Subscribe([&] { ++calls; });
    // The throwing handler comes first, so this raise never reaches the counting one. The single
    // call counted below comes from the second raise.
    EXPECT_THROW(e.Raise(), std::runtime_error);
    e.Unsubscribe(thrower);  // sweeps normally: the raise depth was restored
    e.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(e.subscriberCount(), 1u);
}

// --- log ---

struct Log : ::testing::Test {
    // Built anew for each test, so a filter set by one test does not carry over into the next.
    Runtime rt;
};

TEST_F(Log, FilterDropsForFilteredSinksButCaptureSeesAll) {
    struct Filtered : LogSink {
        std::vector<std::string> got;
        void Write(const LogLine& l) override { got.push_back(std::string(LogTypeName(l.type)) + ":" + l.message); }
    } filtered;
    LogCapture capture;
    Debug::AddSink(&filtered);
    Debug::SetConsoleEnabled(false);
    Debug::SetFilterLogType(LogType::Warning);
    Debug::Log("info");
    Debug::LogWarning("warn");
    Debug::LogError("err");
    Debug::LogException(std::runtime_error("boom"));
    Debug::Assert(false, "assert");
    // Assert logs only when its condition is false. That leaves five lines for the capture: info,
    // warn, err, boom and assert.
    Debug::Assert(true, "never");
    EXPECT_THAT(filtered.got,
                ElementsAre("Warning:warn", "Error:err", "Exception:std::runtime_error: boom", "Assert:assert"));
    EXPECT_EQ(capture.lines().size(), 5u);
    EXPECT_TRUE(capture.Contains(LogType::Log, "info"));
    EXPECT_FALSE(capture.Contains("never"));

    Debug::SetFilterLogType(LogType::Exception);
    EXPECT_FALSE(Debug::IsLogTypeAllowed(LogType::Error));
    EXPECT_TRUE(Debug::IsLogTypeAllowed(LogType::Exception));
    Debug::SetFilterLogType(LogType::Log);
    EXPECT_TRUE(Debug::IsLogTypeAllowed(LogType::Log));
    // The sink is a local that is destroyed before the fixture's runtime, so its pointer has to be
    // taken out of the log first.
    Debug::RemoveSink(&filtered);
}

TEST_F(Log, LinesCarryTheFrameAndLogStateIsPerRuntime) {
    LogCapture capture;
    rt.Step();
    rt.Step();
    Debug::Log("second frame");
    // Frames count from 0 and each Step adds one, so a line logged after two steps carries frame
    // 2.
    EXPECT_EQ(capture.lines().back().frame, 2);
    {
        // The newer runtime is the current one while it lives, so the filter and the line below
        // belong to it. When the block ends, the fixture's runtime is current again with its own
        // filter.
        Runtime other;
        Debug::SetFilterLogType(LogType::Error);
        Debug::Log("elsewhere");
    }
    EXPECT_EQ(Debug::filterLogType(), LogType::Log);
    EXPECT_FALSE(capture.Contains("elsewhere")) << "a capture listens to the runtime it was made under";
    capture.Clear();
    EXPECT_TRUE(capture.lines().empty());
}

TEST(LogNoRuntime, CaptureOutlivingItsRuntimeIsSafe) {
    auto rt = std::make_unique<Runtime>();
    LogCapture capture;
    Debug::Log("inside");
    rt.reset();
    Debug::Log("after");  // goes to the process-wide log, not to the capture
    // The captured lines are held by the capture itself, so they can still be read after the
    // runtime is gone.
    EXPECT_TRUE(capture.Contains("inside"));
    EXPECT_FALSE(capture.Contains("after"));
}

}  // namespace
