// The framework start-up sequence: step order and progress values, both timeouts, the A/B-test
// bookkeeping over several starts, failures, the watchdog and the pause relay.

#include <gtest/gtest.h>

#include <limits>

#include "boot_test_support.h"
#include "services/ads/AdService.h"

namespace {

using boot_test::BootRun;
using boot_test::HandlerRig;
using boot_test::RecordingHub;
using HalvixGames::Framework::HalvixFramework;
using HalvixGames::Framework::HalvixFrameworkData;
using HalvixGames::Framework::HalvixFrameworkHandler;
using Step = RecordingHub::Step;

using HalvixStartUp = boot_test::BootTest;

TEST_F(HalvixStartUp, StepsAndProgressInOrder) {
    BootRun run(folder);
    HandlerRig rig;
    HalvixFrameworkHandler* handler = rig.CreateHandler();
    EXPECT_EQ(HalvixFramework::frameworkHandler(), handler);
    EXPECT_FALSE(handler->IsInitialized());
    run.Seconds(1.0);

    ASSERT_TRUE(handler->IsInitialized());
    EXPECT_EQ(rig.progress, (std::vector<float>{0.3f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f}));
    const std::vector<Step> expected = {
        {"firebase_app_init", 0, 0.3f},     {"firebase_app_init", 1, 0.3f},   {"firebase_remote_init", 0, 0.5f},
        {"firebase_remote_init", 1, 0.5f},  {"ads_service_install", 0, 0.7f}, {"ads_service_install", 1, 0.7f},
        {"analytics_init", 0, 0.7f},        {"analytics_init", 1, 0.7f},      {"ads_service_init", 0, 0.7f},
        {"rating_service_init", 0, 0.9f},   {"notification_service_init", 0, 0.9f},
        // The mediation SDK answers its start on the frame loop: the ads step ends in the background.
        {"ads_service_init", 1, 1.0f},
    };
    EXPECT_EQ(rig.hub->HandlerSteps(), expected);
    // The remote service's own steps sit inside "firebase_remote_init".
    EXPECT_EQ(rig.hub->StatusesOf("firebase_config_fetch"), (std::vector<int>{0, 1}));

    EXPECT_NE(handler->AdsService(), nullptr);
    EXPECT_TRUE(handler->isAdvertiserTrackingEnabled());
    EXPECT_TRUE(handler->adsConsent());
    EXPECT_TRUE(handler->analyticsConsent());
    EXPECT_EQ(HalvixFrameworkData::SessionCount(), 1);
    EXPECT_FALSE(HalvixFrameworkData::IsNewUser());
    EXPECT_TRUE(rig.handler->NotificationService()->isInitialized());
    EXPECT_NE(std::find(rig.hub->events.begin(), rig.hub->events.end(), "Init consent=1 tracking=1"), rig.hub->events.end());
    EXPECT_NE(std::find(rig.hub->events.begin(), rig.hub->events.end(), "screen Loading"), rig.hub->events.end());
    EXPECT_TRUE(run.Logged(Engine::LogType::Log, "[HalvixFramework] Ads Consent:True"));
    EXPECT_TRUE(run.Logged(Engine::LogType::Log, "[HalvixFramework] Analytics Consent:True"));
    const Sdk::CallRecord* options = run.env.log().Last("social.set_data_processing_options");
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->args["options"], Sdk::Args::array());
    EXPECT_TRUE(run.Logged(Engine::LogType::Log, "[HalvixFramework] AdvertiserTrackingEnabled:True"));
    // The handler survives scene changes.
    EXPECT_EQ(handler->gameObject()->scene(), Engine::SceneManager::dontDestroyOnLoadScene());
}

TEST_F(HalvixStartUp, BothTimeoutsCountScaledTimeAndTheStartUpGoesOn) {
    BootRun run(folder);
    // The dependency check never answers: the app initialisation and the remote configuration both hang.
    BootRun::Fault("cloud.app.check_dependencies=hang");
    HandlerRig rig;
    HalvixFrameworkHandler* handler = rig.CreateHandler();
    Engine::Time::SetTimeScale(2.0f);

    run.Seconds(2.4);  // 4.8 s of scaled time
    EXPECT_EQ(rig.hub->StatusesOf("firebase_app_init"), (std::vector<int>{0}));
    run.Seconds(0.2);  // past 5 s
    EXPECT_EQ(rig.hub->StatusesOf("firebase_app_init"), (std::vector<int>{0, 2}));
    EXPECT_TRUE(rig.hub->crashes.empty());  // the app step's failure is no crash
    EXPECT_EQ(rig.hub->StatusesOf("firebase_remote_init"), (std::vector<int>{0}));

    run.Seconds(4.8);  // 14.6 s scaled: the remote step has had 9.6 s
    EXPECT_EQ(rig.hub->StatusesOf("firebase_remote_init"), (std::vector<int>{0}));
    EXPECT_FALSE(handler->IsInitialized());
    run.Seconds(0.4);
    EXPECT_EQ(rig.hub->StatusesOf("firebase_remote_init"), (std::vector<int>{0, 2}));
    ASSERT_EQ(rig.hub->crashes.size(), 1u);
    EXPECT_EQ(rig.hub->crashes[0].rfind("Firebase Remote Timeout or Exception. ", 0), 0u) << rig.hub->crashes[0];
    EXPECT_NE(rig.hub->crashes[0].find("timed out"), std::string::npos) << rig.hub->crashes[0];
    EXPECT_TRUE(run.Logged(Engine::LogType::Log, "[HalvixFramework] Firebase Remote Timeout or Exception. The operation has timed out."));

    run.Frames(2);
    EXPECT_TRUE(handler->IsInitialized());
    EXPECT_EQ(rig.progress.back(), 1.0f);
    EXPECT_EQ(rig.hub->StatusesOf("ads_service_install"), (std::vector<int>{0, 1}));
    // Nothing was fetched: no A/B event, the user is no longer new all the same.
    EXPECT_FALSE(handler->RemoteService()->isFetched());
    EXPECT_FALSE(HalvixFrameworkData::IsNewUser());
}

// One start with the given remote values; returns the A/B events and the stored list afterwards.
struct StartOutcome {
    std::vector<std::string> events;
    std::string stored;
};

StartOutcome StartWith(const std::filesystem::path& folder, std::map<std::string, std::string> remote,
                       const char* fault = nullptr) {
    BootRun run(folder);
    BootRun::ServeRemote(std::move(remote));
    if (fault != nullptr) BootRun::Fault(fault);
    HandlerRig rig;
    rig.CreateHandler();
    run.Seconds(12.0);
    EXPECT_TRUE(rig.handler->IsInitialized());
    StartOutcome out;
    for (const std::string& e : rig.hub->events)
        if (e.rfind("AB", 0) == 0 || e.rfind("HasABTest", 0) == 0) out.events.push_back(e);
    out.stored = Engine::PlayerPrefs::GetString(HalvixFrameworkHandler::ABTestDetailsSaveKey);
    run.prefs.Save();
    return out;
}

TEST_F(HalvixStartUp, ABTestBookkeepingAcrossStarts) {
    // First start: one test, value A (an entry with an empty value is not a test).
    StartOutcome first = StartWith(folder, {{"ABTestKey_color", "A"}, {"ABTestKey_empty", ""}, {"other", "x"}});
    EXPECT_EQ(first.events, (std::vector<std::string>{"ABTestStart ABTestKey_color=A", "HasABTest=1"}));
    EXPECT_EQ(first.stored, R"([{"Key":"ABTestKey_color","Value":"A"}])");

    // Same value again: nothing is sent for it.
    StartOutcome second = StartWith(folder, {{"ABTestKey_color", "A"}});
    EXPECT_EQ(second.events, (std::vector<std::string>{"HasABTest=1"}));
    EXPECT_EQ(second.stored, first.stored);

    // The value changed: the new value starts, the old one finishes.
    StartOutcome third = StartWith(folder, {{"ABTestKey_color", "B"}});
    EXPECT_EQ(third.events, (std::vector<std::string>{"ABTestStart ABTestKey_color=B", "HasABTest=1",
                                                      "ABTestFinish ABTestKey_color=A"}));
    EXPECT_EQ(third.stored, R"([{"Key":"ABTestKey_color","Value":"B"}])");

    // The remote step fails: no A/B event and the stored list stays.
    StartOutcome failed = StartWith(folder, {}, "cloud.remote_config.activate=fail");
    EXPECT_TRUE(failed.events.empty());
    EXPECT_EQ(failed.stored, third.stored);

    // The key is gone: the test finishes and nothing is stored.
    StartOutcome gone = StartWith(folder, {});
    EXPECT_EQ(gone.events, (std::vector<std::string>{"HasABTest=0", "ABTestFinish ABTestKey_color=B"}));
    EXPECT_EQ(gone.stored, "[]");
}

TEST_F(HalvixStartUp, UnreadableStoredABListReadsAsEmpty) {
    const char* bad[] = {"not json", R"({"Key":"a"})", R"([{"Key":1,"Value":"x"}])", R"([{"Value":"x"}])"};
    for (const char* text : bad) {
        BootRun run(folder);
        Engine::PlayerPrefs::SetString(HalvixFrameworkHandler::ABTestDetailsSaveKey, text);
        EXPECT_TRUE(HalvixFrameworkHandler::ReadStoredABList().empty()) << text;
        EXPECT_TRUE(run.Logged(Engine::LogType::Warning, "cannot be read")) << text;
    }
    {
        BootRun seed(folder);
        Engine::PlayerPrefs::SetString(HalvixFrameworkHandler::ABTestDetailsSaveKey, "{broken");
        seed.prefs.Save();
    }
    StartOutcome after = StartWith(folder, {{"ABTestKey_x", "1"}});
    EXPECT_EQ(after.events, (std::vector<std::string>{"ABTestStart ABTestKey_x=1", "HasABTest=1"}));
    EXPECT_EQ(after.stored, R"([{"Key":"ABTestKey_x","Value":"1"}])");
}

TEST_F(HalvixStartUp, SessionCountRisesOncePerStartAndTheUserStopsBeingNew) {
    for (int start = 1; start <= 3; ++start) {
        BootRun run(folder);
        EXPECT_EQ(HalvixFrameworkData::IsNewUser(), start == 1);
        HandlerRig rig;
        rig.CreateHandler();
        run.Seconds(1.0);
        EXPECT_EQ(HalvixFrameworkData::SessionCount(), start);
        run.prefs.Save();
    }
}

TEST_F(HalvixStartUp, SessionCountStopsAtItsLargestValue) {
    // An edited preferences file: the count must not wrap to a negative number (no saved data is lost).
    for (const int stored : {std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::max()}) {
        BootRun run(folder);
        HalvixFrameworkData::SetSessionCount(stored);
        HandlerRig rig;
        rig.CreateHandler();
        run.Seconds(1.0);
        EXPECT_EQ(HalvixFrameworkData::SessionCount(), std::numeric_limits<int>::max()) << stored;
        EXPECT_TRUE(rig.handler->IsInitialized());
    }
}

TEST_F(HalvixStartUp, FailureBeforeTheAdServiceStillInitialises) {
    BootRun run(folder);
    BootRun::Fault("attribution.start=fail");  // the very first step throws
    HandlerRig rig;
    HalvixFrameworkHandler* handler = rig.CreateHandler();
    run.Seconds(1.0);

    EXPECT_TRUE(handler->IsInitialized());
    EXPECT_EQ(handler->AdsService(), nullptr);
    EXPECT_TRUE(rig.progress.empty());
    EXPECT_TRUE(run.Logged(Engine::LogType::Error, "[HalvixFramework] HalvixFramework Init Error."));
    ASSERT_EQ(rig.hub->crashes.size(), 1u);
    EXPECT_EQ(rig.hub->crashes[0].rfind("HalvixFramework Init Error.", 0), 0u);

    // The facade answers without an ad service: completions get false at once, one warning each.
    std::vector<bool> results;
    HalvixFramework::ShowRewardedVideo("x", [&](bool ok) { results.push_back(ok); });
    HalvixFramework::ShowInterstitial("y", [&](bool ok) { results.push_back(ok); });
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    EXPECT_FALSE(HalvixFramework::HasRewardedVideo());
    EXPECT_EQ(run.LogCount("called before the ad service exists"), 3u);
    // The watchdog still runs.
    run.Seconds(10.1);
    EXPECT_TRUE(handler->watchdogFired());
}

TEST_F(HalvixStartUp, FailureInsideTheConsentHandOverEndsOnlyThatPart) {
    BootRun run(folder);
    BootRun::Fault("social.set_data_processing_options=fail");
    HandlerRig rig;
    HalvixFrameworkHandler* handler = rig.CreateHandler();
    run.Seconds(1.0);

    // The hand-over stopped after starting analytics: no "analytics_init" done, no ads start...
    EXPECT_EQ(rig.hub->StatusesOf("analytics_init"), (std::vector<int>{0}));
    EXPECT_TRUE(rig.hub->StatusesOf("ads_service_init").empty());
    EXPECT_TRUE(run.Logged(Engine::LogType::Exception, "SdkError"));
    // ...and the start-up went on from the session count.
    EXPECT_EQ(HalvixFrameworkData::SessionCount(), 1);
    EXPECT_EQ(rig.hub->StatusesOf("rating_service_init"), (std::vector<int>{0}));
    EXPECT_EQ(rig.progress.back(), 1.0f);
    EXPECT_TRUE(handler->IsInitialized());
    EXPECT_TRUE(rig.hub->crashes.empty());
}

TEST_F(HalvixStartUp, WatchdogWaitsTenScaledSecondsForTheGame) {
    struct Case {
        double signalAt;  // seconds after initialisation; negative: never
        bool fired;
    };
    for (const Case c : {Case{-1.0, true}, Case{5.0, false}, Case{11.0, true}}) {
        BootRun run(folder);
        HandlerRig rig;
        HalvixFrameworkHandler* handler = rig.CreateHandler();
        while (!handler->IsInitialized()) run.Frames(1);
        const std::string text = "[HalvixFramework] The game has not called HalvixFramework.GameLoadCompleted()";
        if (c.signalAt >= 0 && c.signalAt < 10) {
            run.Seconds(c.signalAt);
            HalvixFramework::GameLoadCompleted();
        }
        run.Seconds(9.8 - (c.signalAt >= 0 && c.signalAt < 10 ? c.signalAt : 0.0));
        EXPECT_FALSE(run.Logged(Engine::LogType::Error, text)) << c.signalAt;
        run.Seconds(0.4);
        EXPECT_EQ(run.Logged(Engine::LogType::Error, text), c.fired) << c.signalAt;
        EXPECT_EQ(handler->watchdogFired(), c.fired) << c.signalAt;
        if (c.signalAt >= 10) HalvixFramework::GameLoadCompleted();  // too late: the error stays logged
        EXPECT_EQ(run.LogCount(text), c.fired ? 1u : 0u);
    }
}

TEST_F(HalvixStartUp, PauseRelay) {
    BootRun run(folder);
    HandlerRig rig;
    HalvixFrameworkHandler* handler = rig.CreateHandler();
    run.Seconds(1.0);
    ASSERT_TRUE(handler->IsInitialized());
    std::vector<bool> facadePauses;
    HalvixFramework::OnApplicationPaused().Connect([&](bool p) { facadePauses.push_back(p); });
    auto* notifications = handler->NotificationService();
    ASSERT_TRUE(notifications->isInitialized());

    run.rt.SendApplicationPause(true);
    EXPECT_EQ(facadePauses, (std::vector<bool>{true}));
    EXPECT_EQ(rig.hub->pauses, (std::vector<bool>{true}));
    EXPECT_FALSE(notifications->inForeground());
    run.rt.SendApplicationPause(false);
    EXPECT_EQ(facadePauses, (std::vector<bool>{true, false}));
    EXPECT_TRUE(notifications->inForeground());

    // An ad covering the game counts as a pause for listeners and analytics only.
    handler->AdsService()->OnInterstitialShown.Raise(true);
    EXPECT_EQ(facadePauses, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(rig.hub->pauses, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(notifications->inForeground());
    handler->AdsService()->OnRewardedShown.Raise(false);
    EXPECT_EQ(facadePauses, (std::vector<bool>{true, false, true, false}));
}

}  // namespace
