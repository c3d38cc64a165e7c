// Fault texts, their checks and how each mode acts on asynchronous and synchronous calls.

#include <set>

#include "sdk_test_util.h"

using namespace Sdk;
using namespace sdk_test;

// Covers faults from their text form to their effect on calls. ParseFaultSpec turns NAME=MODE into
// a call name and a Fault, and the environment's fault table takes such entries through Parse or
// Set and refuses unsuitable ones. A call picks up its fault when it is made, so the fault has to
// be set first, and changing it later leaves a pending call as it was. The later tests then run
// frames of a quarter second to see fail, hang and delay play out on tasks and on synchronous
// calls.
TEST(SdkFaultSpec, ParsesTheThreeModesAndRejectsBadTextWithAReason) {
    struct Good {
        const char* text;
        const char* call;
        Fault fault;
    };
    // Spaces around the name and the mode are ignored, a delay of 0 is valid, and a name starting
    // with "firebase." comes back under its "cloud." name.
    for (const Good& g : {
             Good{"cloud.remote_config.fetch=fail", "cloud.remote_config.fetch", Fault::Fail()},
             Good{" cloud.app.check_dependencies = hang ", "cloud.app.check_dependencies", Fault::Hang()},
             Good{"social.init=delay:2.5", "social.init", Fault::Delay(2.5)},
             Good{"advertising_id.request=delay:0", "advertising_id.request", Fault::Delay(0)},
             Good{"firebase.remote_config.fetch=fail", "cloud.remote_config.fetch", Fault::Fail()},
             Good{"firebase.app.check_dependencies=hang", "cloud.app.check_dependencies", Fault::Hang()},
             Good{"attribution.start=fail", "attribution.start", Fault::Fail()},
         }) {
        std::string error;
        const auto parsed = ParseFaultSpec(g.text, &error);
        ASSERT_TRUE(parsed.has_value()) << g.text << ": " << error;
        EXPECT_EQ(parsed->call, g.call) << g.text;
        EXPECT_EQ(parsed->fault, g.fault) << g.text;
    }

    struct Bad {
        const char* text;
        const char* reason;
    };
    // Hang and delay hold back a later answer, which a synchronous call does not have, so they are
    // refused there. Numbers must be finite and not negative: "-1" and "Infinity" do parse as
    // numbers but fail the range check, with a different reason from "soon".
    for (const Bad& b : {
             Bad{"cloud.remote_config.fetch", "expected NAME="},
             Bad{"=fail", "name is missing"},
             Bad{"cloud.remote_config.fetchh=fail", "unknown SDK call"},
             Bad{"cloud.remote_config.fetch=explode", "unknown fault mode"},
             Bad{"cloud.remote_config.fetch=delay:soon", "not a number"},
             Bad{"cloud.remote_config.fetch=delay:-1", "finite number of seconds"},
             Bad{"cloud.remote_config.fetch=delay:Infinity", "finite number of seconds"},
             Bad{"attribution.start=hang", "only for asynchronous calls"},
             Bad{"cloud.remote_config.get_value=delay:1", "only for asynchronous calls"},
         }) {
        std::string error;
        EXPECT_FALSE(ParseFaultSpec(b.text, &error).has_value()) << b.text;
        // Only a part of the reason is compared, so the wording around it can change.
        EXPECT_THAT(error, ::testing::HasSubstr(b.reason)) << b.text;
    }
}

TEST(SdkFaultSpec, EveryKnownCallIsUniqueAndFindable) {
    std::set<std::string_view> names;
    for (const CallInfo& c : KnownCalls()) {
        // The insert reports false for a name that is already in the set, which is how a duplicate
        // shows up.
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
        // Compares addresses: FindCall must return the entry inside the KnownCalls table, not a
        // copy of it.
        EXPECT_EQ(FindCall(c.name), &c);
    }
    EXPECT_EQ(FindCall("firebase.remote_config.fetch"), FindCall("cloud.remote_config.fetch"));
    EXPECT_EQ(ToText(Fault::Delay(1.5)), "delay:1.5");
    EXPECT_EQ(ToText(Fault::Hang()), "hang");
}

// Each refused entry returns false and logs one error, and the hang set first survives them. That
// includes the bad text for the very same call, so a typing mistake does not wipe a working fault.
TEST_F(SdkFixture, BadFaultsAreLoggedAndLeaveTheTableAsItWas) {
    ASSERT_TRUE(env.faults().Parse("cloud.remote_config.fetch=hang"));
    EXPECT_FALSE(env.faults().Parse("cloud.remote_config.fetch=never"));
    EXPECT_FALSE(env.faults().Set("attribution.track_event", Fault::Delay(1)));
    EXPECT_FALSE(env.faults().Set("nobody.call", Fault::Fail()));
    EXPECT_EQ(Errors("Sdk.Faults: fault 'cloud.remote_config.fetch=never' ignored: unknown fault mode"), 1u);
    EXPECT_EQ(Errors("'attribution.track_event' is synchronous"), 1u);
    EXPECT_EQ(Errors("unknown SDK call 'nobody.call'"), 1u);
    ASSERT_EQ(env.faults().all().size(), 1u);
    EXPECT_EQ(env.faults().Find("cloud.remote_config.fetch"), Fault::Hang());
    // Looking up and clearing also accept the "firebase." spelling and reach the same single
    // entry.
    EXPECT_EQ(env.faults().Find("firebase.remote_config.fetch"), Fault::Hang());

    env.faults().Clear("firebase.remote_config.fetch");
    EXPECT_TRUE(env.faults().all().empty());
}

TEST_F(SdkFixture, FailMakesTheTaskFaultWithTheSdkErrorAndSynchronousCallsThrow) {
    env.faults().Set("cloud.app.check_dependencies", Fault::Fail());
    env.faults().Set("game_analytics.initialize", Fault::Fail());
    Tasks::Task<DependencyStatus> check = CloudApp::CheckAndFixDependencies();
    EXPECT_TRUE(check.IsFaulted());
    EXPECT_EQ(SdkErrorCode(check), "FaultInjected");
    // Checks the start of the text only; what follows the call name is left open.
    EXPECT_EQ(Tasks::DescribeError(check.Error()).rfind("Sdk.SdkError: cloud.app.check_dependencies failed", 0), 0u);

    try {
        GameAnalytics::Initialize();
        FAIL() << "expected a throw";
    } catch (const SdkError& e) {
        EXPECT_EQ(e.call(), "game_analytics.initialize");
    }
    // The fault strikes before the call changes its state, so a failed start-up does not count as
    // initialized.
    EXPECT_FALSE(GameAnalytics::IsInitialized());
    EXPECT_EQ(env.log().Count("game_analytics.initialize"), 1u) << "a failing call is still recorded";
}

TEST_F(SdkFixture, HangNeverAnswersSoATimeoutAroundItFires) {
    env.faults().Set("cloud.app.check_dependencies", Fault::Hang());
    Tasks::Task<DependencyStatus> hung = CloudApp::CheckAndFixDependencies();
    Tasks::Task<DependencyStatus> limited = Tasks::Timeout(hung, 5.0);
    // 19 frames make 4.75 s, just short of the limit; the twentieth reaches 5.0 s and fires the
    // timeout.
    Quarters(19);
    EXPECT_FALSE(limited.IsCompleted());
    Quarters(1);
    EXPECT_TRUE(FailedWith<Tasks::TimeoutError>(limited));
    // Another 100 s of frames. The timeout failed only its own wrapper task and does not end the
    // call inside it.
    Quarters(400);
    EXPECT_FALSE(hung.IsCompleted()) << "a hanging call stays pending";
}

// The delay counts scaled time. At scale 0.5 a quarter-second frame adds 0.125 s, so the 1.0 s
// delay needs eight frames.
TEST_F(SdkFixture, DelayAnswersAfterScaledSimulatedTimeWithTheStateOfThatMoment) {
    Engine::Time::SetTimeScale(0.5f);
    env.faults().Set("cloud.app.check_dependencies", Fault::Delay(1.0));
    Tasks::Task<DependencyStatus> check = CloudApp::CheckAndFixDependencies();
    CloudApp::SetDependencyStatus(DependencyStatus::UnavailableUpdating);  // read when it answers
    Quarters(7);
    EXPECT_FALSE(check.IsCompleted()) << "1.75 s of frames at scale 0.5 is 0.875 s of scaled time";
    Quarters(1);
    ASSERT_TRUE(check.IsSucceeded());
    EXPECT_EQ(check.Result(), DependencyStatus::UnavailableUpdating);
    EXPECT_EQ(Engine::Format("{0}", check.Result()), "UnavailableUpdating") << "usable in log lines";
}

TEST_F(SdkFixture, HangingCallsAreCancelledWithTheirEnvironmentAndLateAnswersFindItGone) {
    // Both tasks are declared outside the inner scope so they can be checked after their
    // environment is gone.
    Tasks::Task<bool> hung;
    Tasks::Task<bool> late;
    {
        Environment inner;
        inner.faults().Set("cloud.remote_config.activate", Fault::Hang());
        hung = CloudRemoteConfig::ActivateAsync();
        // The first call keeps the hang it started with; the new fault applies only to the call
        // after it.
        inner.faults().Set("cloud.remote_config.activate", Fault::Delay(0.5));
        late = CloudRemoteConfig::ActivateAsync();
        EXPECT_FALSE(hung.IsCompleted());
    }
    EXPECT_TRUE(hung.IsCancelled());
    // Two frames make the 0.5 s delay run out. The loop belongs to the fixture and keeps running,
    // so the late answer does come due, and it must then cancel the task instead of reading state
    // that no longer exists.
    Quarters(2);
    EXPECT_TRUE(late.IsCancelled()) << "the answer came after its environment was gone";
}
