/*
 * Wraps the Firebase app, analytics and crash reporting behind flags that stay false until startup
 * succeeds. FirebaseAppWrapper::Init checks the dependencies, then turns on crash reporting and
 * opens the analytics gate. Until then, analytics events, crash keys and logs are dropped without
 * queueing, so callers that need them recorded must wait for Init.
 */
#include <utility>

#include "engine/log.h"
#include "engine/text.h"
#include "framework/HalvixLog.h"
#include "sdk/advertising_id.h"
#include "sdk/cloud.h"
#include "services/analytics/FirebaseAnalyticsWrapper.h"
#include "services/analytics/FirebaseAppWrapper.h"
#include "services/analytics/FirebaseCrashlyticsWrapper.h"

namespace HalvixGames::Framework::Analytics {

namespace {
// One flag per wrapper, each with its own Reset, so resetting one leaves the others as they were.
bool g_appInitialized = false;
bool g_analyticsInitialized = false;
bool g_crashlyticsInitialized = false;
bool g_crashlyticsEnabled = true;
}  // namespace

// ---------------------------------------------------------------------------------------------------------
// App

Tasks::Task<bool> FirebaseAppWrapper::Init() {
    // A call made once the app is up returns false, so use IsInitialized to ask about the state
    // rather than calling Init again.
    if (g_appInitialized) co_return false;
    auto check = Sdk::CloudApp::CheckAndFixDependencies();
    const Sdk::DependencyStatus status = co_await check;
    if (status != Sdk::DependencyStatus::Available) {
        HalvixLog::LogE(TAG, Engine::Format("Could not resolve all Firebase dependencies: {0}.", Sdk::ToText(status)));
        // All three flags stay unchanged on this path, so a later Init can try again.
        co_return false;
    }
    g_appInitialized = Sdk::CloudApp::HasDefaultInstance();
    HalvixLog::Log(TAG, "Firebase is ready to use.");
    // Crash reporting comes up before analytics calls are let through.
    FirebaseCrashlyticsWrapper::Init();
    FirebaseAnalyticsWrapper::SetInitialized(true);
    co_return g_appInitialized;
}

bool FirebaseAppWrapper::IsInitialized() { return g_appInitialized; }

void FirebaseAppWrapper::Reset() { g_appInitialized = false; }

// ---------------------------------------------------------------------------------------------------------
// Analytics

void FirebaseAnalyticsWrapper::LogAppEvent(std::string_view key, const EventParams& parameters) {
    if (!g_analyticsInitialized) return;
    // Parameters go out as text, and null ones are left out by ToTextParams.
    Sdk::CloudAnalytics::LogEvent(key, parameters.ToTextParams());
}

void FirebaseAnalyticsWrapper::LogAppEvent(std::string_view key) {
    if (!g_analyticsInitialized) return;
    Sdk::CloudAnalytics::LogEvent(key);
}

void FirebaseAnalyticsWrapper::SetSceneView(std::string_view scene) {
    if (!g_analyticsInitialized) return;
    // A scene change is sent as an ordinary event named "screen_view", with the scene as its one
    // parameter.
    Sdk::CloudAnalytics::LogEvent("screen_view", Sdk::TextParams{{"screen_name", std::string(scene)}});
}

void FirebaseAnalyticsWrapper::SetUserProperty(std::string_view name, std::string_view value) {
    if (!g_analyticsInitialized) return;
    Sdk::CloudAnalytics::SetUserProperty(name, value);
}

void FirebaseAnalyticsWrapper::SetConsent(bool consent) {
    // A choice made before startup is not remembered; the caller has to set consent again after
    // Init.
    if (!g_analyticsInitialized) return;
    Sdk::CloudAnalytics::SetCollectionEnabled(consent);
    Engine::Debug::Log(Engine::Format("{0} Consent:{1}!",
                                      consent ? "Enabling Firebase analytics collection." : "Disabling Firebase analytics collection.",
                                      consent));
}

// Not gated by the flag, so a handler can be registered before startup. The returned handle
// represents the subscription.
Engine::EventHandle FirebaseAnalyticsWrapper::ListenTokenReceived(std::function<void(const std::string&)> handler) {
    return Sdk::CloudMessaging::ListenTokenReceived(std::move(handler));
}

bool FirebaseAnalyticsWrapper::IsInitialized() { return g_analyticsInitialized; }

void FirebaseAnalyticsWrapper::SetInitialized(bool initialized) { g_analyticsInitialized = initialized; }

void FirebaseAnalyticsWrapper::Reset() { g_analyticsInitialized = false; }

// ---------------------------------------------------------------------------------------------------------
// Crash reports

void FirebaseCrashlyticsWrapper::Init() {
    // Makes repeated calls harmless: collection is enabled once until Reset.
    if (!g_crashlyticsEnabled || g_crashlyticsInitialized) return;
    Sdk::CloudCrashlytics::SetCollectionEnabled(true);
    g_crashlyticsInitialized = true;
}

void FirebaseCrashlyticsWrapper::InitKeys(bool consent) {
    // The advertising id is requested only with consent, as it becomes the user id on crash
    // reports.
    if (!g_crashlyticsInitialized || !consent) return;
    // The answer may arrive later, so the callback tests the flag again in case Reset ran in
    // between.
    Sdk::AdvertisingId::Request([](const std::string& id, bool, const std::string& error) {
        // A failed request has no id to set.
        if (!error.empty() || !g_crashlyticsInitialized) return;
        Sdk::CloudCrashlytics::SetUserId(id);
    });
}

void FirebaseCrashlyticsWrapper::SetLevelKey(std::string_view level) { SetCustomKey("levelNumber", level); }

void FirebaseCrashlyticsWrapper::SetLevelIdKey(std::string_view levelId) { SetCustomKey("levelId", levelId); }

// The level setters go through here too, so this one check covers them.
void FirebaseCrashlyticsWrapper::SetCustomKey(std::string_view key, std::string_view value) {
    if (!g_crashlyticsInitialized) return;
    Sdk::CloudCrashlytics::SetCustomKey(key, value);
}

void FirebaseCrashlyticsWrapper::Log(std::string_view message) {
    if (!g_crashlyticsInitialized) return;
    Sdk::CloudCrashlytics::Log(message);
}

void FirebaseCrashlyticsWrapper::LogException(const std::exception& exception) {
    if (!g_crashlyticsInitialized) return;
    Sdk::CloudCrashlytics::LogException(exception);
}

// Takes a captured exception, for callers that hold an exception_ptr rather than a reference.
void FirebaseCrashlyticsWrapper::LogException(const std::exception_ptr& exception) {
    if (!g_crashlyticsInitialized) return;
    Sdk::CloudCrashlytics::LogException(exception);
}

bool FirebaseCrashlyticsWrapper::IsInitialized() { return g_crashlyticsInitialized; }

// Only the local flags change; collection in the SDK is not switched off.
void FirebaseCrashlyticsWrapper::Reset() {
    g_crashlyticsInitialized = false;
    g_crashlyticsEnabled = true;
}

}  // namespace HalvixGames::Framework::Analytics
