// The forced-update check: version comparison, and the start-up stopping at the update popup only in the
// boot scene.

#include <gtest/gtest.h>

#include "boot_test_support.h"
#include "framework/HalvixVersionUtils.h"
#include "framework/UpdatePopup.h"

namespace {

using boot_test::BootRun;
using boot_test::HandlerRig;
using HalvixGames::Framework::HalvixFramework;
using HalvixGames::Framework::HalvixFrameworkData;
using HalvixGames::Framework::HalvixFrameworkHandler;
using HalvixGames::Framework::HalvixVersionUtils;
using HalvixGames::Framework::UpdatePopup;

TEST(HalvixVersionUtils, ComparesPiecesAsNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Pieces are compared as numbers, so 10 beats 9 where text order would say otherwise. Missing
    // and unreadable pieces count 0, and the "_internal" suffix is ignored in any piece. In
    // "2.5e-1" the second piece is 5e-1, which is no whole number, so it counts 0 and the version
    // equals 2.0. "+3" against "3-" is 3 against -3, which gives 1.
    const Case cases[] = {
        {"1.2.10", "1.2.9", 1},   {"1.2.9", "1.2.10", -1},        {"1.3", "1.3.0", 0},
        {"2.0.0_internal", "2.0.0", 0}, {"1.2.x", "1.2.0", 0},    {"", "9.9", 0},
        {"9.9", "", 0},           {"1.0", "1.0.1", -1},           {"1..2", "1.0.2", 0},
        {"0.0.0", "1.0.0", -1},   {"1_internal.5_internal", "1.5", 0},
        {"1.99999999999", "1.0", 0},  // beyond 32 bits: the piece counts 0
        {" 2 .1", "2.1", 0},      {"(1).0", "-1.0", 0},           {"1,000.0", "1000", 0},
        {"1e2", "100", 0},        {"2.5e-1", "2.0", 0},           {"+3", "3-", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HalvixVersionUtils::CompareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    EXPECT_TRUE(HalvixVersionUtils::IsEqualVersion("1.0", "1.0"));
    // Equality here is stricter than a comparison result of 0: a missing last piece makes the
    // versions unequal, although CompareVersions treats 1.3 and 1.3.0 as the same. The two are not
    // interchangeable.
    EXPECT_FALSE(HalvixVersionUtils::IsEqualVersion("1.0", "1.0.0"));
}

TEST(HalvixVersionUtils, ReadsPiecesTheLenientWay) {
    struct Case {
        const char* piece;
        bool reads;
        int value;
    };
    // The limits of a 32-bit int are accepted and one above the maximum is refused. A sign may
    // stand before or after the digits and brackets mean negative, but two signs, an open bracket
    // or a sign with brackets are refused. The lowest value is written as a subtraction because
    // its digits alone do not fit an int.
    const Case cases[] = {
        {"42", true, 42},          {"  7 ", true, 7},        {"-5", true, -5},        {"5-", true, -5},
        {"(12)", true, -12},       {"1,234", true, 1234},    {"3e3", true, 3000},     {"\xC2\xA4" "9", true, 9},
        {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},  {"", false, 0},           {"x", false, 0},         {"1.5", false, 0},
        {",1", false, 0},          {"(3", false, 0},         {"-(3)", false, 0},      {"1e", false, 0},
        {"1e99", false, 0},        {"--1", false, 0},
    };
    for (const Case& c : cases) {
        // The starting value is one that no case reads, so a refused piece can be shown to leave
        // the output as it was instead of setting it to 0.
        int value = 77;
        EXPECT_EQ(HalvixVersionUtils::TryParsePiece(c.piece, value), c.reads) << '"' << c.piece << '"';
        EXPECT_EQ(value, c.reads ? c.value : 77) << '"' << c.piece << '"';
    }
    // An unreadable piece keeps its place as 0. Dropping it would shift the 3 forward and change
    // which pieces are compared.
    EXPECT_EQ(HalvixVersionUtils::VersionStringToInts("1..x.3"), (std::vector<int>{1, 0, 0, 3}));
    // An index outside the list, on either side, reads as 0. This lets versions of different
    // lengths be compared: 1.0 against 1.0.1 becomes 0 against 1 in the third place.
    EXPECT_EQ(HalvixVersionUtils::VersionPiece({4, 5}, 2), 0);
    EXPECT_EQ(HalvixVersionUtils::VersionPiece({4, 5}, -1), 0);
}

using HalvixForcedUpdate = boot_test::BootTest;

TEST_F(HalvixForcedUpdate, UpToDateFollowsTheConfiguredLatestVersion) {
    BootRun run(folder);
    HandlerRig rig;
    HalvixFrameworkHandler* handler = rig.CreateHandler();
    struct Case {
        const char* latest;
        const char* running;
        bool upToDate;
    };
    // A running version ahead of the configured one is up to date as well; only one that is behind
    // is not. For example 1.9.9 is behind 2.0 at the first piece, whatever the later pieces say.
    const Case cases[] = {{"0.0.0", "1.0.0", true},       {"0.0.0", "0.0.1_internal", true},
                          {"1.4.0", "1.4.0_internal", true}, {"1.4.1", "1.4.0", false},
                          {"2.0", "1.9.9", false},        {"", "1.0", true},
                          {"1.0.0", "", true}};
    for (const Case& c : cases) {
        // Both sides are rewritten for each case, and the handler compares them when asked, so one
        // handler serves the whole table without any run time.
        boot_test::SetField(*rig.settings, "latestAppVersion", c.latest);
        run.facts.version = c.running;
        EXPECT_EQ(handler->IsVersionUpToDate(), c.upToDate) << c.latest << " / " << c.running;
    }
}

TEST_F(HalvixForcedUpdate, StopsTheStartUpInTheBootScene) {
    BootRun run(folder);
    run.facts.version = "1.0.0";
    // The remote value is set up before the handler is created, so that it is there when start-up
    // reaches its remote step. Version 1.0.0 is then behind 2.0.0.
    BootRun::ServeRemote({{"latestAppVersion", "2.0.0"}});
    HandlerRig rig;
    HalvixFrameworkHandler* handler = rig.CreateHandler();
    // A normal start-up is through after one second in the sibling test. Waiting far longer shows
    // that start-up has stopped for good and is not merely slow.
    run.Seconds(30.0);

    ASSERT_FALSE(rig.hub->steps.empty());
    EXPECT_EQ(rig.hub->steps.back(), (boot_test::RecordingHub::Step{"update_popup", 0, 0.7f}));
    // Progress halts at 0.7, the same value the popup step reports, and never reaches the 1.0 of a
    // full start-up.
    EXPECT_EQ(rig.progress, (std::vector<float>{0.3f, 0.5f, 0.6f, 0.7f}));
    EXPECT_TRUE(handler->stoppedForUpdate());
    EXPECT_FALSE(handler->IsInitialized());
    // The stop comes before the ad service is made and before the session is counted, so a blocked
    // launch leaves the session count at 0.
    EXPECT_EQ(handler->AdsService(), nullptr);
    EXPECT_EQ(HalvixFrameworkData::SessionCount(), 0);
    EXPECT_FALSE(handler->watchdogFired());
    // The user is past the remote step all the same.
    EXPECT_FALSE(HalvixFrameworkData::IsNewUser());

    UpdatePopup* popup = Engine::FindObjectOfType<UpdatePopup>();
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->content(), nullptr);
    // Only the version number and the store name are looked for, so the rest of the wording can
    // change without breaking the test.
    EXPECT_NE(popup->content()->text().find("2.0.0"), std::string::npos) << popup->content()->text();
    EXPECT_NE(popup->content()->text().find("Play Store"), std::string::npos) << popup->content()->text();
    EXPECT_EQ(popup->transform()->parent(), rig.popupParent->transform());

    // The facade stays without ads for the rest of the run.
    bool answered = true;
    HalvixFramework::ShowInterstitial("after_update", [&](bool ok) { answered = ok; });
    EXPECT_FALSE(answered);
}

TEST_F(HalvixForcedUpdate, SkippedOutsideTheBootScene) {
    BootRun run(folder);
    run.facts.version = "1.0.0";
    BootRun::ServeRemote({{"latestAppVersion", "2.0.0"}});
    // The scene name is the only real difference from the test above: the same versions now lead
    // to a complete start-up.
    HandlerRig rig("SomeOtherScene");
    HalvixFrameworkHandler* handler = rig.CreateHandler();
    run.Seconds(1.0);

    // The remote version did arrive and the app does count as outdated. Start-up therefore went on
    // because of the scene, not because the version check passed.
    EXPECT_EQ(rig.settings->LatestAppVersion(), "2.0.0");
    EXPECT_FALSE(handler->IsVersionUpToDate());
    EXPECT_TRUE(handler->IsInitialized());
    EXPECT_TRUE(rig.hub->StatusesOf("update_popup").empty());
    EXPECT_NE(handler->AdsService(), nullptr);
    EXPECT_EQ(rig.progress.back(), 1.0f);
    EXPECT_EQ(HalvixFrameworkData::SessionCount(), 1);
    EXPECT_EQ(Engine::FindObjectOfType<UpdatePopup>(), nullptr);
}

}  // namespace
