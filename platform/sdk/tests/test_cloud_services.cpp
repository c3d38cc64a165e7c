// Cloud analytics, crash reports, the messaging token event and installation tokens.

#include <stdexcept>

#include "sdk_test_util.h"

using namespace Sdk;
using namespace sdk_test;
using ::testing::ElementsAre;

TEST_F(SdkFixture, AnalyticsAndCrashCallsAreRecordedWithTheirArgumentsAndState) {
    CloudAnalytics::SetCollectionEnabled(false);
    CloudAnalytics::SetUserProperty("internet_status", "NotReachable");
    CloudAnalytics::SetUserProperty("internet_status", "ReachableViaLocalAreaNetwork");
    CloudAnalytics::SetCurrentScreen("GameScene");
    CloudAnalytics::LogEvent("screen_view", {{"screen_name", "GameScene"}});
    CloudCrashlytics::SetCollectionEnabled(true);
    CloudCrashlytics::SetCustomKey("levelId", "L7");
    CloudCrashlytics::SetUserId("ad-id");
    CloudCrashlytics::Log("a line");

    EXPECT_FALSE(CloudAnalytics::CollectionEnabled());
    // The second value replaced the first in the stored properties, while the log still holds both
    // calls, hence the count of 2 below.
    EXPECT_EQ(CloudAnalytics::UserProperties().at("internet_status"), "ReachableViaLocalAreaNetwork");
    EXPECT_EQ(CloudCrashlytics::CustomKeys().at("levelId"), "L7");
    EXPECT_EQ(CloudCrashlytics::UserId(), "ad-id");
    // The screen class was not passed, yet it is recorded as an empty string, so the record has
    // the same keys either way.
    EXPECT_EQ(env.log().Last("cloud.analytics.set_current_screen")->args,
              (Args{{"screen_name", "GameScene"}, {"screen_class", ""}}));
    EXPECT_EQ(env.log().Last("cloud.crash_reports.log")->args, (Args{{"message", "a line"}}));
    EXPECT_EQ(env.log().Count("cloud.analytics.set_user_property"), 2u);
}

// Known error types are reported by a readable name. A thrown value that is no exception class,
// such as the int 42, becomes "unknown", and a null pointer gives two empty texts but still leaves
// a record, which is why the count reaches five.
TEST_F(SdkFixture, NonFatalReportsNameTheErrorTypeAndMessage) {
    struct Case {
        std::exception_ptr error;
        const char* type;
        const char* message;
    };
    const Case cases[] = {
        {std::make_exception_ptr(std::runtime_error("Firebase Remote Config Fetch Exception: x")), "std::runtime_error",
         "Firebase Remote Config Fetch Exception: x"},
        {std::make_exception_ptr(Tasks::TimeoutError()), "Tasks.TimeoutError", "The operation has timed out."},
        {std::make_exception_ptr(SdkError("c.d", "Code", "boom")), "Sdk.SdkError", "boom"},
        {std::make_exception_ptr(42), "unknown", "unknown exception"},
        {nullptr, "", ""},
    };
    for (const Case& c : cases) {
        CloudCrashlytics::LogException(c.error);
        // Looked up again after each report, so each case reads its own record and not that of the
        // case before.
        const CallRecord* r = env.log().Last("cloud.crash_reports.log_exception");
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->args["type"], c.type);
        EXPECT_EQ(r->args["message"], c.message);
    }
    EXPECT_EQ(env.log().Count("cloud.crash_reports.log_exception"), 5u);
}

// Firing the event leaves no record of its own: listening is the only entry in the log.
TEST_F(SdkFixture, TokenEventReachesItsListenersOnlyWhenFired) {
    std::vector<std::string> tokens;
    CloudMessaging::ListenTokenReceived([&](const std::string& t) { tokens.push_back(t); });
    CloudMessaging::FireTokenReceived("tok");
    EXPECT_THAT(tokens, ElementsAre("tok"));
    EXPECT_THAT(env.log().Names(), ElementsAre("cloud.messaging.listen_token_received")) << "the token is not recorded";
}

TEST_F(SdkFixture, InstallationTokenArrivesThroughThePostingQueueAndIsNeverRecorded) {
    Tasks::Task<std::string> first = CloudInstallations::GetTokenAsync();
    EXPECT_FALSE(first.IsCompleted()) << "never inside the call";
    rt.Step();
    ASSERT_TRUE(first.IsSucceeded());
    const std::string token = first.Result();
    EXPECT_FALSE(token.empty());

    // Both calls are made before the frame runs. The plain one must still get the old token
    // although a refresh is waiting beside it; only the forced one gets a new token.
    Tasks::Task<std::string> same = CloudInstallations::GetTokenAsync(false);
    Tasks::Task<std::string> fresh = CloudInstallations::GetTokenAsync(true);
    rt.Step();
    EXPECT_EQ(same.Result(), token);
    EXPECT_NE(fresh.Result(), token);
    EXPECT_EQ(env.log().Last("cloud.installations.get_token")->args, (Args{{"force_refresh", true}}));
    // Searches the whole trace, not just the last record, for either token.
    EXPECT_EQ(env.log().ToJsonLines().find(token), std::string::npos);
    EXPECT_EQ(env.log().ToJsonLines().find(fresh.Result()), std::string::npos);

    // A token set by hand is what the next call without a forced refresh returns.
    CloudInstallations::SetToken("chosen");
    Tasks::Task<std::string> chosen = CloudInstallations::GetTokenAsync();
    rt.Step();
    EXPECT_EQ(chosen.Result(), "chosen");
}

TEST_F(SdkFixture, InstallationTokenFaults) {
    env.faults().Set("cloud.installations.get_token", Fault::Fail());
    Tasks::Task<std::string> failed = CloudInstallations::GetTokenAsync();
    // No frame has run since the call, so the fail fault must have failed the task already.
    EXPECT_EQ(SdkErrorCode(failed), "FaultInjected");

    // Set replaces the fault that the call had before.
    env.faults().Set("cloud.installations.get_token", Fault::Delay(0.5));
    Tasks::Task<std::string> late = CloudInstallations::GetTokenAsync();
    std::vector<std::string> seenInLateUpdate;
    // Sampling in late update shows where in the frame the task completes; a check after
    // Quarters(2) alone would see only that it did.
    rt.AddPhaseHook(Engine::Phase::LateUpdate, [&] {
        seenInLateUpdate.push_back(late.IsCompleted() ? "done" : "pending");
    });
    Quarters(2);
    // The delay ends in frame 2's update phase and posts; that frame's drain delivers, after late update.
    EXPECT_THAT(seenInLateUpdate, ElementsAre("pending", "pending"));
    EXPECT_TRUE(late.IsSucceeded());

    env.faults().Set("cloud.installations.get_token", Fault::Hang());
    // A hanging call never ends by itself, so the timeout is what finishes this task: four
    // quarter-second frames make up its 1.0 s.
    Tasks::Task<std::string> hung = Tasks::Timeout(CloudInstallations::GetTokenAsync(), 1.0);
    Quarters(4);
    EXPECT_TRUE(FailedWith<Tasks::TimeoutError>(hung));
}

// Kept off the fixture, which would bring a Runtime with it. With no loop to deliver the answer,
// the task is cancelled within the call, so an awaiter is not left waiting forever. The console is
// silenced by hand because the fixture's constructor does not run.
TEST(SdkNoLoop, InstallationTokenWithoutAFrameLoopIsCancelledNotLost) {
    Engine::Debug::SetConsoleEnabled(false);
    Sdk::Environment env;
    Tasks::Task<std::string> token = CloudInstallations::GetTokenAsync();
    EXPECT_TRUE(token.IsCancelled());
}
