/*
 * Loads the remote configuration and writes it into the framework settings. Init sends user
 * properties, checks the platform's dependencies, registers the current settings as defaults,
 * fetches under a time limit, then activates and applies the values. The steps are coroutines that
 * share a State object instead of the service itself, and they check after waiting whether the
 * service still exists. Progress is tracked per step as 0 for begun, 1 for done and 2 for failed.
 */
#include "framework/HalvixRemoteConfig.h"

#include <exception>
#include <map>
#include <utility>

#include "engine/application.h"
#include "engine/prefs.h"
#include "engine/text.h"
#include "framework/HalvixFrameworkData.h"
#include "framework/HalvixFrameworkSettingsRemoteConfigExtension.h"
#include "framework/HalvixLog.h"
#include "sdk/cloud.h"
#include "sdk/errors.h"
#include "services/analytics/AdjustWrapper.h"
#include "services/analytics/HalvixAnalytics.h"
#include "tasks/combinators.h"
#include "tasks/errors.h"

namespace HalvixGames::Framework::Config {

using Analytics::AdjustWrapper;
using Analytics::HalvixAnalytics;
using Settings::Extensions::HalvixFrameworkSettingsRemoteConfigExtension;

// Shared with the running steps, so a step resuming after the service is gone finds it marked dead instead
// of touching freed memory.
struct HalvixRemoteConfig::State {
    bool alive = true;
    bool isInitialized = false;
    // Set after activation, even when the fetch failed or ran out of time. It means that activated
    // values can be read, not that new ones arrived.
    bool isFetched = false;
    Engine::Ref<HalvixFrameworkSettings> settings;
    // Not owned; the destructor sets it to null, and the helpers below then do nothing.
    HalvixAnalytics* analytics = nullptr;

    void Progress(std::string_view step, int status) const {
        if (analytics != nullptr) analytics->TrackLogProgress(step, status);
    }
    void Crash(const std::string& message) const {
        if (analytics != nullptr) analytics->TrackCrash(Tasks::TaskError(message));
    }
    // Ends the step when the service was destroyed while it waited.
    void ThrowIfGone() const {
        if (!alive) throw Tasks::CancelledError("The remote configuration service was destroyed.");
    }
};

namespace {

constexpr std::string_view kFetchStep = "firebase_config_fetch";
constexpr std::string_view kActivateStep = "firebase_config_activate";
constexpr std::string_view kSetStep = "firebase_config_set";

}  // namespace

HalvixRemoteConfig::HalvixRemoteConfig() : state_(std::make_shared<State>()) {}

// Steps still waiting hold their own share of the state, so it outlives the service and they can
// see these changes.
HalvixRemoteConfig::~HalvixRemoteConfig() {
    state_->alive = false;
    state_->analytics = nullptr;
}

void HalvixRemoteConfig::Construct(Engine::Ref<HalvixFrameworkSettings> settings, HalvixAnalytics* analytics) {
    state_->settings = std::move(settings);
    state_->analytics = analytics;
}

bool HalvixRemoteConfig::isFetched() const { return state_->isFetched; }

bool HalvixRemoteConfig::isInitialized() const { return state_->isInitialized; }

void HalvixRemoteConfig::DebugLog(std::string_view message) { HalvixLog::Log(TAG, message); }

// Passes the shared state and not this, so the coroutine does not depend on the service's
// lifetime.
Tasks::Task<void> HalvixRemoteConfig::Init() { return InitAsync(state_); }

// Takes keys that contain "ABTestKey" at any position and have a non-empty value: "ABTestKey_x"
// with "b" is listed, "x" with "b" is not.
std::vector<ConfigDetails> HalvixRemoteConfig::GetABList() const {
    std::vector<ConfigDetails> out;
    for (const auto& [key, value] : Sdk::CloudRemoteConfig::AllValues())
        if (key.find("ABTestKey") != std::string::npos && !value.StringValue().empty())
            out.push_back(ConfigDetails{key, value.StringValue()});
    return out;
}

std::string HalvixRemoteConfig::GetABKeyValue(std::string_view key) const {
    return Sdk::CloudRemoteConfig::GetValue(key).StringValue();
}

std::string HalvixRemoteConfig::FirstOpenTime() {
    return Engine::PlayerPrefs::GetString(FirstOpenTimeKey, "0");
}

void HalvixRemoteConfig::SetFirstOpenTime(std::string_view seconds) { Engine::PlayerPrefs::SetString(FirstOpenTimeKey, seconds); }

std::string HalvixRemoteConfig::GetIDFV() { return Engine::SystemInfo::deviceUniqueIdentifier(); }

void HalvixRemoteConfig::SetUserProperty(State& state, std::string_view name, std::optional<std::string> property) {
    if (state.analytics != nullptr) state.analytics->SetUserProperty(name, std::move(property));
}

Tasks::Task<void> HalvixRemoteConfig::InitAsync(std::shared_ptr<State> state) {
    // Ends without an exception, so the caller sees a normal finish; isFetched stays false.
    if (!state->settings) {
        HalvixLog::LogE(TAG, "HalvixFrameworkSettings is missing; remote configuration is not applied.");
        co_return;
    }

    // The flag is read before the start-up clears it, after the remote step.
    const bool isNewUser = HalvixFrameworkData::IsNewUser();
    // Written only for a new user, so later starts keep the first time, stored as Unix seconds in
    // text form.
    if (isNewUser) SetFirstOpenTime(Engine::ToText(static_cast<long long>(Engine::Clock::UtcNow().ToUnixSeconds())));

    SetUserProperty(*state, "isNewUser", isNewUser ? "1" : "0");
    SetUserProperty(*state, "dev_mode", Engine::ToText(GetDevMode()));
    SetUserProperty(*state, "custom_first_open_time", FirstOpenTime());
    SetUserProperty(*state, "device_ram", Engine::ToText(Engine::SystemInfo::systemMemorySize()));
    SetUserProperty(*state, "adjust_device_id", AdjustWrapper::GetAdjustDeviceId());
    SetUserProperty(*state, "idfa", AdjustWrapper::GetIDFA());
    SetUserProperty(*state, "idfv", Engine::SystemInfo::deviceUniqueIdentifier());
    if (state->analytics != nullptr) state->analytics->CheckInternetStatusUserProperty();

    Tasks::Task<Sdk::DependencyStatus> check = Sdk::CloudApp::CheckAndFixDependencies();
    const Sdk::DependencyStatus status = co_await check;
    state->ThrowIfGone();
    // Without the platform's dependencies nothing is fetched or applied, and both flags stay
    // false.
    if (status != Sdk::DependencyStatus::Available) co_return;

    // Read again after the wait, because the settings object may have gone in the meantime.
    HalvixFrameworkSettings* settings = state->settings.get();
    if (settings == nullptr) {
        HalvixLog::LogE(TAG, "HalvixFrameworkSettings is missing; remote configuration is not applied.");
        co_return;
    }
    // The settings' own values become the defaults, and they must be registered before values are
    // read. If a key occurs twice, emplace keeps the first entry.
    std::map<std::string, Sdk::DefaultValue> defaults;
    for (const auto& entry : HalvixFrameworkSettingsRemoteConfigExtension::GetConfigValues(*settings))
        defaults.emplace(entry.key, Sdk::DefaultValue(entry.text));
    Tasks::Task<void> setDefaults = Sdk::CloudRemoteConfig::SetDefaultsAsync(defaults);
    co_await setDefaults;
    state->ThrowIfGone();

    // Neither a slow nor a failed fetch stops the sequence: activation works with what the platform holds.
    Tasks::Task<void> fetch = Tasks::Timeout(FetchDataAsync(state), FetchTimeLimitSeconds);
    try {
        co_await fetch;
    } catch (const std::exception&) {
        // Already reported by the fetch step (a failure) or left running in the background (the time limit).
    }
    // The service may have gone during the wait, and the catch above hides how the fetch ended, so
    // this is checked again.
    state->ThrowIfGone();

    Tasks::Task<void> complete = FetchComplete(state);
    co_await complete;
}

Tasks::Task<void> HalvixRemoteConfig::FetchDataAsync(std::shared_ptr<State> state) {
    state->Progress(kFetchStep, 0);
    try {
        // The cache time is converted from hours to seconds: 2 hours give 7200.
        Tasks::Task<void> fetch = Sdk::CloudRemoteConfig::FetchAsync(GetCacheHours() * 3600.0);
        co_await fetch;
    } catch (const Sdk::SdkError& e) {
        // The error is reported only while the service exists, but it is rethrown in both cases.
        if (state->alive) {
            state->Progress(kFetchStep, 2);
            state->Crash(Engine::Format("Firebase Remote Config Fetch Exception: {0}", Tasks::DescribeError(e)));
            DebugLog(e.what());
        }
        throw;
    }
    state->ThrowIfGone();
    state->Progress(kFetchStep, 1);
}

Tasks::Task<void> HalvixRemoteConfig::FetchComplete(std::shared_ptr<State> state) {
    // A second completion stops here, so settings are not changed again under a running game.
    if (state->isInitialized) {
        DebugLog("Completed by Fetch but Game is already started!");
        co_return;
    }

    state->Progress(kActivateStep, 0);
    try {
        Tasks::Task<bool> activate = Sdk::CloudRemoteConfig::ActivateAsync();
        co_await activate;  // whether anything changed does not matter
    } catch (const std::exception& e) {
        if (state->alive) {
            state->Progress(kActivateStep, 2);
            state->Crash(Engine::Format("Firebase Remote Config Activate Exception: {0}", Tasks::DescribeError(e)));
            DebugLog(e.what());
        }
        throw;
    }
    state->ThrowIfGone();
    state->Progress(kActivateStep, 1);

    // Both flags are set before the values are written. If writing fails, Init throws, yet
    // isFetched stays true and the handler still processes the A/B list.
    state->isInitialized = true;
    state->isFetched = true;

    state->Progress(kSetStep, 0);
    // Nothing is awaited in this block, so the service needs no further check for being alive.
    try {
        HalvixFrameworkSettings* settings = state->settings.get();
        if (settings == nullptr) throw Tasks::TaskError("HalvixFrameworkSettings is missing.");
        HalvixFrameworkSettingsRemoteConfigExtension::SetConfigValuesFirebase(
            *settings, true, [](std::string_view key) { return Sdk::CloudRemoteConfig::GetValue(key).StringValue(); });
    } catch (const std::exception& e) {
        state->Progress(kSetStep, 2);
        state->Crash(Engine::Format("Firebase Remote Config Set Exception: {0}", Tasks::DescribeError(e)));
        DebugLog(e.what());
        throw;
    }
    state->Progress(kSetStep, 1);
    DebugLog("Fetch Completed");
}

}  // namespace HalvixGames::Framework::Config

void RemoteConfigInstaller::InstallBindings() {
    // A single shared instance, so the isFetched state that the handler reads comes from the same
    // service whose Init it ran.
    container().Bind<HalvixGames::Framework::Config::HalvixRemoteConfig>().AsSingle();
}
