// The framework's debug option pages: time scale, stored preferences, the remote-value editors and the
// advertisement switches, driven through the console as a tester would.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "effects/debug_console.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "framework/DebugOptions.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkSettings.h"
#include "framework/HalvixFrameworkSettingsRemoteConfigExtension.h"
#include "sdk/cloud.h"
#include "sdk/environment.h"
#include "tasks/tasks.h"

namespace HF = HalvixGames::Framework;
using Effects::Debugging::DebugConsole;
using HF::DebugOptions::FrameworkDebugOptions;
using HF::DebugOptions::GameDebugOptions;
using Extension = HF::Settings::Extensions::HalvixFrameworkSettingsRemoteConfigExtension;

namespace {

// Prepares the console for each test. The console, the game options and the framework are reached
// through static access and outlive a test, so they are reset on both sides of it, keeping edits
// and registered options from leaking into the next one.
struct DebugOptionsTest : ::testing::Test {
    Engine::Runtime rt;
    Sdk::Environment sdk;
    Engine::LogCapture log;

    DebugOptionsTest() {
        Engine::Debug::SetConsoleEnabled(false);
        HF::HalvixFramework::Reset();
        DebugConsole::Instance().Clear();
        GameDebugOptions::Instance().Reset();
        // Must follow the console's Clear above, which would otherwise wipe the options registered
        // here.
        HF::DebugOptions::RegisterFrameworkDebugOptions();
        // The in-app defaults, as the remote configuration service hands them to the platform at start.
        std::map<std::string, Sdk::DefaultValue> defaults;
        // Taken from the settings right after the framework reset, so the platform defaults equal
        // the settings' own starting values. Removing the editors later falls back to these where
        // no active remote value exists.
        for (const auto& entry : Extension::GetConfigValues(Settings())) defaults.emplace(entry.key, entry.text);
        Tasks::Forget(Sdk::CloudRemoteConfig::SetDefaultsAsync(defaults));
        // The task above is started but not awaited; this frame lets it advance before the test
        // body runs.
        rt.Step(1.0f / 60.0f);
    }
    ~DebugOptionsTest() override {
        GameDebugOptions::Instance().Reset();
        DebugConsole::Instance().Clear();
        HF::HalvixFramework::Reset();
    }
    static HalvixFrameworkSettings& Settings() { return HF::HalvixFramework::Settings(); }
    // Matches the whole category name, so "RemoteConfig" and "RemoteConfigOptions" are counted
    // apart.
    static int OptionsIn(std::string_view category) {
        int n = 0;
        for (const auto& o : DebugConsole::Instance().Options()) n += o.category == category ? 1 : 0;
        return n;
    }
};

TEST_F(DebugOptionsTest, PagesListTheirOptionsByCategory) {
    const auto categories = DebugConsole::Instance().Categories();
    for (const char* c : {"Ads", "Firebase", "Game", "RemoteConfig", "Save"}) {
        SCOPED_TRACE(c);
        EXPECT_NE(std::find(categories.begin(), categories.end(), c), categories.end());
    }
    EXPECT_EQ(OptionsIn("Ads"), 7);
    // This category holds the generated editors, and stays empty until AddRemoteConfigSettings is
    // invoked.
    EXPECT_EQ(OptionsIn("RemoteConfigOptions"), 0);
}

TEST_F(DebugOptionsTest, TimeScaleAndClearingStoredPreferences) {
    ASSERT_TRUE(DebugConsole::Instance().SetValue("TimeScale", "0.5"));
    // A frame passes between the write and the reads, so the check does not rely on the scale
    // changing within the current frame.
    rt.Step(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.5f);
    EXPECT_EQ(DebugConsole::Instance().GetValue("TimeScale"), "0.5");

    Engine::PlayerPrefs::SetInt("some.key", 3);
    ASSERT_TRUE(DebugConsole::Instance().Invoke("ClearStoredPreferences"));
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("some.key"));
    EXPECT_TRUE(log.Contains("Stored preferences cleared."));
}

TEST_F(DebugOptionsTest, EditorsChangeTheSettingsInMemoryAndRemovalRestoresTheRemoteValues) {
    // Gives one key an active remote value that differs from the later edit. VerticalSpeed goes to
    // 2.5 through its editor and must return to 14 on removal.
    Sdk::CloudRemoteConfig::RestoreActiveValues({{"VerticalSpeed", "14"}});
    ASSERT_TRUE(DebugConsole::Instance().Invoke("AddRemoteConfigSettings"));
    EXPECT_TRUE(log.Contains("Remote config options enabled!"));
    // Every bound key but the enumeration gets an editor; the JSON key edits its text.
    EXPECT_EQ(log.Count("has failed!"), 1u);
    EXPECT_TRUE(log.Contains("Creating option for AuthorizationType has failed!"));
    // One less than the number of bound keys, because the enumeration key AuthorizationType gets
    // no editor. That is also the single failure counted above.
    EXPECT_EQ(OptionsIn("RemoteConfigOptions"), static_cast<int>(Extension::GetConfigValues(Settings()).size()) - 1);

    ASSERT_TRUE(DebugConsole::Instance().SetValue("RemoteConfigOptions/VerticalSpeed", "2.5"));
    EXPECT_FLOAT_EQ(Settings().VerticalSpeed(), 2.5f);
    // An option can be addressed by its bare name, as here, or with its category in front, as for
    // VerticalSpeed.
    ASSERT_TRUE(DebugConsole::Instance().SetValue("isAdsEnabled", "false"));
    EXPECT_FALSE(Settings().IsAdsEnabled());
    // Reading gives the capitalised form, whatever the case of the text that was written.
    EXPECT_EQ(DebugConsole::Instance().GetValue("isAdsEnabled"), "False");

    // A second enabling only says so.
    log.Clear();
    ASSERT_TRUE(DebugConsole::Instance().Invoke("AddRemoteConfigSettings"));
    // The log was cleared first, so comparing the full list proves that nothing else was logged,
    // such as a second round of editor failures.
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Remote config options already enabled!"});

    // Added by hand so that the removal has an override to clear; the editor changes above are
    // checked separately.
    Settings().DebugOverrideValues.push_back({"k", "v"});
    ASSERT_TRUE(DebugConsole::Instance().Invoke("RemoveRemoteConfigSettings"));
    EXPECT_TRUE(log.Contains("Remote config options disabled!"));
    EXPECT_FLOAT_EQ(Settings().VerticalSpeed(), 14.0f);
    // No remote value was supplied for this key, so it returns to its in-app default, true.
    EXPECT_TRUE(Settings().IsAdsEnabled());
    EXPECT_TRUE(Settings().DebugOverrideValues.empty());
    EXPECT_EQ(OptionsIn("RemoteConfigOptions"), 0);

    // With the container gone a second removal does nothing; enabling again makes a new one.
    log.Clear();
    // Still returns true: the action exists and ran, although it had nothing to remove. The empty
    // log shows that it left early.
    ASSERT_TRUE(DebugConsole::Instance().Invoke("RemoveRemoteConfigSettings"));
    EXPECT_TRUE(log.messages().empty());
    ASSERT_TRUE(DebugConsole::Instance().Invoke("AddRemoteConfigSettings"));
    EXPECT_GT(OptionsIn("RemoteConfigOptions"), 0);
}

// No enabling comes first, yet the first removal must clear the overrides and log its message. The
// second must add nothing, so the count stays at 1.
TEST_F(DebugOptionsTest, RemovalRightAfterStartStillRestoresOnce) {
    Settings().DebugOverrideValues.push_back({"k", "v"});
    GameDebugOptions::Instance().RemoveRemoteConfigSettings();
    EXPECT_TRUE(Settings().DebugOverrideValues.empty());
    EXPECT_EQ(log.Count("Remote config options disabled!"), 1u);
    EXPECT_EQ(GameDebugOptions::Instance().remoteConfigContainer(), nullptr);
    GameDebugOptions::Instance().RemoveRemoteConfigSettings();
    EXPECT_EQ(log.Count("Remote config options disabled!"), 1u);
}

TEST_F(DebugOptionsTest, OverrideListKeepsOneRecordPerKey) {
    // A reference into the live settings, so it shows what the static helpers below do to the same
    // list.
    auto& list = Settings().DebugOverrideValues;
    GameDebugOptions::AddOverrideToHalvixFrameworkSettings("a", "1");
    GameDebugOptions::AddOverrideToHalvixFrameworkSettings("b", "2");
    GameDebugOptions::AddOverrideToHalvixFrameworkSettings("a", "3");
    GameDebugOptions::AddOverrideToHalvixFrameworkSettings("A", "4");  // keys compare exactly
    // The second "a" replaces the first in place, and "A" counts as a new key, which leaves a=3,
    // b=2, A=4.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Value, "3");
    GameDebugOptions::RemoveOverrideFromHalvixFrameworkSettings("a");
    // Removing an unknown key is harmless: only "a" has gone, which moves "b" to the front.
    GameDebugOptions::RemoveOverrideFromHalvixFrameworkSettings("missing");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Key, "b");
}

TEST_F(DebugOptionsTest, AdSwitchesAndActions) {
    ASSERT_TRUE(DebugConsole::Instance().SetValue("IsRewardedSkipped", "true"));
    EXPECT_TRUE(HF::HalvixFramework::IsRewardedSkipped);
    // Booleans can be written as "1" as well as "true".
    ASSERT_TRUE(DebugConsole::Instance().SetValue("IsInterstitialSkipped", "1"));
    EXPECT_TRUE(HF::HalvixFramework::IsInterstitialSkipped);
    // With the skip on, a rewarded request completes at once without an advertisement.
    ASSERT_TRUE(DebugConsole::Instance().Invoke("ShowRewarded"));
    EXPECT_TRUE(log.Contains("Tester skipped rewarded video."));
    // Without a framework handler the ad actions only warn.
    for (const char* action : {"ShowBanner", "HideBanner", "ShowInterstitial", "ShowMediationDebugger", "ShowInstanceIdPopup"}) {
        SCOPED_TRACE(action);
        // True means that the console found and ran the action, not that an advertisement or popup
        // appeared.
        EXPECT_TRUE(DebugConsole::Instance().Invoke(action));
    }
}

}  // namespace
