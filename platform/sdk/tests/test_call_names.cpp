// Every documented call name belongs to exactly one stand-in call, and a fail fault reaches each of them.

#include <functional>
#include <set>

#include "sdk_test_util.h"

using namespace Sdk;
using namespace sdk_test;

namespace {

// Pairs each documented call name with a small lambda that makes that call, and runs the pairs
// against the SDK's own table. The first test walks AllCalls and KnownCalls side by side by index,
// so a new call needs a row at the same position in both. The second gives each synchronous call a
// fail fault in an environment of its own and expects the throw. The last test does not use the
// table: it checks which Environment is current after one is destroyed out of turn.
struct Call {
    const char* name;
    // Acts on whichever environment is current when it runs, not on the one that was current when
    // the table was built. Results are dropped, through Tasks::Forget for tasks and a void cast
    // for plain values, because the tests look only at the log and at thrown errors.
    std::function<void()> make;
};

// One entry per call, in the order of the documented table.
std::vector<Call> AllCalls() {
    // The rows get the smallest arguments that make the call. They also run one after another in a
    // single environment, so their order matters to the state they meet: the banner is created
    // before the rows that show, hide, colour and destroy it, and the defaults are set before a
    // value is read.
    return {
        {"cloud.app.check_dependencies", [] { Tasks::Forget(CloudApp::CheckAndFixDependencies()); }},
        {"cloud.app.default_instance", [] { (void)CloudApp::HasDefaultInstance(); }},
        {"cloud.remote_config.set_defaults", [] { Tasks::Forget(CloudRemoteConfig::SetDefaultsAsync({{"a", 1}})); }},
        {"cloud.remote_config.fetch", [] { Tasks::Forget(CloudRemoteConfig::FetchAsync(0)); }},
        {"cloud.remote_config.activate", [] { Tasks::Forget(CloudRemoteConfig::ActivateAsync()); }},
        {"cloud.remote_config.get_value", [] { (void)CloudRemoteConfig::GetValue("a"); }},
        {"cloud.remote_config.all_values", [] { (void)CloudRemoteConfig::AllValues(); }},
        {"cloud.analytics.log_event", [] { CloudAnalytics::LogEvent("e"); }},
        {"cloud.analytics.set_user_property", [] { CloudAnalytics::SetUserProperty("p", "v"); }},
        {"cloud.analytics.set_collection_enabled", [] { CloudAnalytics::SetCollectionEnabled(true); }},
        {"cloud.analytics.set_current_screen", [] { CloudAnalytics::SetCurrentScreen("s"); }},
        {"cloud.messaging.listen_token_received", [] { CloudMessaging::ListenTokenReceived([](const std::string&) {}); }},
        {"cloud.crash_reports.set_collection_enabled", [] { CloudCrashlytics::SetCollectionEnabled(true); }},
        {"cloud.crash_reports.set_custom_key", [] { CloudCrashlytics::SetCustomKey("k", "v"); }},
        {"cloud.crash_reports.set_user_id", [] { CloudCrashlytics::SetUserId("u"); }},
        {"cloud.crash_reports.log", [] { CloudCrashlytics::Log("m"); }},
        {"cloud.crash_reports.log_exception", [] { CloudCrashlytics::LogException(std::runtime_error("x")); }},
        {"cloud.installations.get_token", [] { Tasks::Forget(CloudInstallations::GetTokenAsync()); }},
        {"attribution.start", [] { Attribution::Start({}); }},
        {"attribution.track_event", [] { Attribution::TrackEvent("t"); }},
        {"attribution.track_ad_revenue", [] { Attribution::TrackAdRevenue("s", 1.0, "USD", "n", "u", "p"); }},
        {"attribution.get_adid", [] { (void)Attribution::GetAdid(); }},
        {"attribution.get_idfa", [] { (void)Attribution::GetIdfa(); }},
        {"social.is_initialized", [] { (void)Social::IsInitialized(); }},
        {"social.init", [] { Social::Init(nullptr, nullptr); }},
        {"social.activate_app", [] { Social::ActivateApp(); }},
        {"social.log_app_event", [] { Social::LogAppEvent("e"); }},
        {"social.set_auto_log_app_events_enabled", [] { Social::SetAutoLogAppEventsEnabled(true); }},
        {"social.set_advertiser_id_collection_enabled", [] { Social::SetAdvertiserIDCollectionEnabled(true); }},
        {"social.set_data_processing_options", [] { Social::SetDataProcessingOptions({}); }},
        {"social.set_advertiser_tracking_enabled", [] { Social::SetAdvertiserTrackingEnabled(true); }},
        {"game_analytics.initialize", [] { GameAnalytics::Initialize(); }},
        {"game_analytics.new_progression_event", [] { GameAnalytics::NewProgressionEvent(ProgressionStatus::Start, "p"); }},
        {"game_analytics.new_design_event", [] { GameAnalytics::NewDesignEvent("d"); }},
        {"game_analytics.set_submit_fps_average", [] { GameAnalytics::SetSubmitFpsAverage(true); }},
        {"game_analytics.set_submit_fps_critical", [] { GameAnalytics::SetSubmitFpsCritical(true); }},
        {"game_analytics.set_submit_errors", [] { GameAnalytics::SetSubmitErrors(true); }},
        {"advertising_id.request", [] { AdvertisingId::Request([](const std::string&, bool, const std::string&) {}); }},
        {"mediation.set_sdk_key", [] { Mediation::SetSdkKey("key"); }},
        {"mediation.set_do_not_sell", [] { Mediation::SetDoNotSell(true); }},
        {"mediation.set_has_user_consent", [] { Mediation::SetHasUserConsent(true); }},
        {"mediation.initialize", [] { Mediation::Initialize(); }},
        {"mediation.show_mediation_debugger", [] { Mediation::ShowMediationDebugger(); }},
        {"mediation.screen_density", [] { (void)Mediation::ScreenDensity(); }},
        {"mediation.interstitial.load", [] { Mediation::LoadInterstitial("i"); }},
        {"mediation.interstitial.is_ready", [] { (void)Mediation::IsInterstitialReady("i"); }},
        {"mediation.interstitial.show", [] { Mediation::ShowInterstitial("i", "p"); }},
        {"mediation.rewarded.load", [] { Mediation::LoadRewarded("r"); }},
        {"mediation.rewarded.is_ready", [] { (void)Mediation::IsRewardedReady("r"); }},
        {"mediation.rewarded.show", [] { Mediation::ShowRewarded("r", "p"); }},
        {"mediation.banner.create", [] { Mediation::CreateBanner("b", BannerPosition::BottomCenter); }},
        {"mediation.banner.show", [] { Mediation::ShowBanner("b"); }},
        {"mediation.banner.hide", [] { Mediation::HideBanner("b"); }},
        {"mediation.banner.set_background_color", [] { Mediation::SetBannerBackgroundColor("b", 1, 1, 1, 1); }},
        {"mediation.banner.start_auto_refresh", [] { Mediation::StartBannerAutoRefresh("b"); }},
        {"mediation.banner.stop_auto_refresh", [] { Mediation::StopBannerAutoRefresh("b"); }},
        {"mediation.banner.destroy", [] { Mediation::DestroyBanner("b"); }},
        {"mediation.banner.get_adaptive_height", [] { (void)Mediation::GetAdaptiveBannerHeight(); }},
        {"web.get", [] { Tasks::Forget(WebRequest::Get("https://example.test/")); }},
        {"in_app_browser.open", [] { InAppBrowser::Open("https://example.test/", "t"); }},
        {"ios.tracking_authorization.request", [] { IosTracking::RequestAuthorization([](const std::string&) {}); }},
        {"ios.native_dialog.show", [] { IosDialog::Show("t", "m", "g", "d", [](const std::string&) {}); }},
        {"share_sheet.share", [] { ShareSheet::Share("s", "t", [](bool, const std::string&, const std::string&) {}); }},
    };
}

}  // namespace

// Ties three things together for each row: the name written here, the name at the same index in
// KnownCalls, and the name that really lands in the log. A renamed call, a missing row or two
// swapped rows fails here.
TEST_F(SdkFixture, EachDocumentedNameIsWhatItsCallRecords) {
    const std::vector<Call> calls = AllCalls();
    // Stops the test on a size mismatch, as the loop uses the same index for both tables and would
    // read past the end of a shorter KnownCalls.
    ASSERT_EQ(calls.size(), KnownCalls().size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].name, KnownCalls()[i].name);
        // The log grows through the whole loop, so each row is measured against the size just
        // before it. No frame runs inside the loop, which keeps answers posted by earlier rows
        // from landing between the two readings.
        const std::size_t before = env.log().size();
        calls[i].make();
        // Fatal on purpose: with no new record, back() would show the previous row's call, or read
        // an empty log on the first row.
        ASSERT_EQ(env.log().size(), before + 1) << calls[i].name << " records exactly one call";
        EXPECT_EQ(env.log().records().back().FullName(), calls[i].name);
    }
    rt.Step();  // let the posted answers land
}

// Goes through the whole table but tests only the calls marked synchronous, where throwing is the
// one way to report the failure.
TEST_F(SdkFixture, FailFaultMakesEverySynchronousCallThrowTheSdkError) {
    for (const Call& c : AllCalls()) {
        const CallInfo* info = FindCall(c.name);
        ASSERT_NE(info, nullptr) << c.name;
        // Asynchronous calls may report a failure in another way. For example,
        // cloud.installations.get_token hands back a failed task, and mediation.rewarded.load
        // fires a load-failed event.
        if (info->async) continue;
        // A new environment for each row starts with an empty log and no faults. It is gone at the
        // end of the iteration, so a fault cannot leak into the next row and the count below
        // belongs to this row alone.
        Environment inner;
        // Set refuses an unknown name or a mode that does not suit the call. Without the
        // assertion, a refused fault would look like a call that failed to throw.
        ASSERT_TRUE(inner.faults().Set(c.name, Fault::Fail()));
        try {
            c.make();
            // ADD_FAILURE notes the problem and lets the loop go on, so one run lists each call
            // that does not throw; FAIL would leave the test at the first.
            ADD_FAILURE() << c.name << " did not throw";
        } catch (const SdkError& e) {
            // The error carries the full call name apart from its code, so a handler can tell
            // which call failed without reading the message.
            EXPECT_EQ(e.call(), c.name);
            EXPECT_EQ(e.code(), "FaultInjected");
        }
        // The log can still be read here because the environment was created outside the try block
        // and outlives the throw.
        EXPECT_EQ(inner.log().Count(c.name), 1u) << "recorded before it failed: " << c.name;
    }
}

// Scopes always end in reverse order, so owning pointers are used to destroy the lower environment
// first. The stack is the fixture's env, then first, then second. Removing first must leave second
// current, and removing second must then lead back to env and not to the freed first.
TEST_F(SdkFixture, EnvironmentDestroyedOutOfOrderIsUnlinked) {
    auto first = std::make_unique<Environment>();
    auto second = std::make_unique<Environment>();
    first.reset();
    EXPECT_EQ(&Environment::Current(), second.get());
    second.reset();
    EXPECT_EQ(&Environment::Current(), &env) << "falls back past the destroyed one";
}
