#pragma once
// Offline stand-in of the cloud platform SDK: app start with its dependency check, remote configuration,
// analytics, crash reports, installations and the messaging token event.
//
// Every call is recorded in the current Environment's call log first (names in sdk/faults.h) and honours
// the fault set for it. Asynchronous calls return Tasks::Task<...>; without a fault they complete inside
// the call, except the installation token, which is delivered through the engine's posting queue.
//
// Remote configuration in short: in-app defaults (SetDefaultsAsync), "server" values loaded from a JSON file
// (LoadRemoteValues, a test or command-line control), FetchAsync copies the server values into the fetched
// set unless a fetch within the cache expiration already did, ActivateAsync makes the fetched set the
// active one, GetValue reads active, then default, then static (""). The cache age is counted in unscaled
// simulated time.
//
// Main thread only. Every call may be made from inside callbacks; "test control" members are not SDK calls
// and are not recorded.

#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/event.h"
#include "engine/text.h"
#include "sdk/call_log.h"
#include "tasks/task.h"

namespace Sdk {

// ---------------------------------------------------------------------------------------------------------
// App
// ---------------------------------------------------------------------------------------------------------

/// Answer of the dependency check.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};
/// Member name ("Available", "UnavailableOther", ...).
std::string_view ToText(DependencyStatus status);

class CloudApp {
public:
    static constexpr const char* kTypeName = "Sdk.CloudApp";

    /// Checks (and would fix) the platform's dependencies. Answers the status set by SetDependencyStatus
    /// (Available by default). Faults: fail -> SdkError, hang, delay.
    static Tasks::Task<DependencyStatus> CheckAndFixDependencies();
    /// True when the platform's default app exists (true by default).
    static bool HasDefaultInstance();

    /// Test control: the status the next checks answer.
    static void SetDependencyStatus(DependencyStatus status);
    /// Test control: whether the default app exists.
    static void SetDefaultInstanceExists(bool exists);
};

// ---------------------------------------------------------------------------------------------------------
// Remote configuration
// ---------------------------------------------------------------------------------------------------------

/// Where a value came from.
enum class ValueSource { Static, Default, Remote };
/// "Static", "Default", "Remote".
std::string_view ToText(ValueSource source);

/// One configuration value; only its text form is kept.
class ConfigValue {
public:
    ConfigValue() = default;
    ConfigValue(std::string text, ValueSource source) : text_(std::move(text)), source_(source) {}
    /// The value's text ("" for a static value).
    const std::string& StringValue() const { return text_; }
    ValueSource Source() const { return source_; }
    friend bool operator==(const ConfigValue&, const ConfigValue&) = default;

private:
    std::string text_;
    ValueSource source_ = ValueSource::Static;
};

/// An in-app default, turned into text the way the binding reads it back: bools "True" / "False", numbers
/// in the invariant shortest form (Engine::ToText: 11.0f -> "11", 0.1f -> "0.1"), text as is.
class DefaultValue {
public:
    DefaultValue(bool value) : text_(Engine::ToText(value)) {}  // NOLINT(google-explicit-constructor)
    template <class T>
        requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
    DefaultValue(T value) : text_(Engine::ToText(value)) {}  // NOLINT(google-explicit-constructor)
    DefaultValue(std::string_view text) : text_(text) {}  // NOLINT(google-explicit-constructor)
    DefaultValue(const std::string& text) : text_(text) {}  // NOLINT(google-explicit-constructor)
    DefaultValue(const char* text) : text_(text != nullptr ? text : "") {}  // NOLINT(google-explicit-constructor)
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

class CloudRemoteConfig {
public:
    static constexpr const char* kTypeName = "Sdk.CloudRemoteConfig";

    /// Replaces the in-app defaults. Faults: fail -> SdkError (defaults unchanged), hang, delay (the
    /// defaults change when it answers).
    static Tasks::Task<void> SetDefaultsAsync(const std::map<std::string, DefaultValue>& defaults);
    /// Fetches the server values unless a fetch at most `cacheExpirationSeconds` ago (unscaled simulated
    /// time) succeeded; then the cached set is kept. Fails with SdkError "NoNetwork" when the device is
    /// offline and the cache does not cover the call, "FaultInjected" on a fail fault. A negative or
    /// non-finite expiration is logged and read as 0.
    static Tasks::Task<void> FetchAsync(double cacheExpirationSeconds);
    /// Makes the fetched values active. Answers true when a fetch had brought values not yet activated,
    /// false when there was nothing new. Faults: fail -> SdkError, hang, delay.
    static Tasks::Task<bool> ActivateAsync();
    /// The active remote value, else the default, else a static "".
    static ConfigValue GetValue(std::string_view key);
    /// Every key of the defaults and the active values with its value, ordered by key.
    static std::map<std::string, ConfigValue> AllValues();

    /// Test control: reads the server values from a JSON file: an object of key -> string, number, bool,
    /// object or array; non-string values are kept as their JSON text, null members are skipped (warning).
    /// An unreadable or malformed file, or one that is not an object: an error line, and no server values.
    /// True when the file was read.
    static bool LoadRemoteValues(const std::filesystem::path& path);
    /// Test control: the same from JSON text ("what" names the source in log lines).
    static bool LoadRemoteValuesText(std::string_view json, std::string_view what = "remote values");
    /// Test control: replaces the server values.
    static void SetRemoteValues(std::map<std::string, std::string> values);
    /// Test control: values the platform kept active from an earlier run (they read as Remote at once).
    static void RestoreActiveValues(std::map<std::string, std::string> values);
    /// Test control: the server values.
    static const std::map<std::string, std::string>& RemoteValues();
    /// Test control: the in-app defaults as text.
    static const std::map<std::string, std::string>& Defaults();
    /// Test control: fetches that reached the server (not answered from the cache) so far.
    static int ServerFetchCount();
};

// ---------------------------------------------------------------------------------------------------------
// Analytics and messaging
// ---------------------------------------------------------------------------------------------------------

/// Event parameters as (name, text) pairs, in order.
using TextParams = std::vector<std::pair<std::string, std::string>>;

class CloudAnalytics {
public:
    static constexpr const char* kTypeName = "Sdk.CloudAnalytics";

    /// Logs an event with text parameters (recorded as {"name", "params": {name: text, ...}} in order).
    static void LogEvent(std::string_view name, const TextParams& params);
    /// Logs an event without parameters.
    static void LogEvent(std::string_view name);
    static void SetUserProperty(std::string_view name, std::string_view value);
    static void SetCollectionEnabled(bool enabled);
    /// The screen now shown (screenClass may be empty).
    static void SetCurrentScreen(std::string_view screenName, std::string_view screenClass = {});

    /// Test control: last value of each user property.
    static const std::map<std::string, std::string>& UserProperties();
    /// Test control: the last collection switch (true by default).
    static bool CollectionEnabled();
};

class CloudMessaging {
public:
    static constexpr const char* kTypeName = "Sdk.CloudMessaging";

    /// Adds a handler of the messaging token (raised only by FireTokenReceived; the game never gets one).
    static Engine::EventHandle ListenTokenReceived(std::function<void(const std::string&)> handler);
    /// Test control: raises the token event (the token is not recorded).
    static void FireTokenReceived(const std::string& token);
};

// ---------------------------------------------------------------------------------------------------------
// Crash reports
// ---------------------------------------------------------------------------------------------------------

class CloudCrashlytics {
public:
    static constexpr const char* kTypeName = "Sdk.CloudCrashlytics";

    static void SetCollectionEnabled(bool enabled);
    static void SetCustomKey(std::string_view key, std::string_view value);
    static void SetUserId(std::string_view id);
    /// A line of the crash log.
    static void Log(std::string_view message);
    /// A non-fatal report, recorded as {"type": dotted or demangled type name, "message": what()}.
    static void LogException(const std::exception& error);
    /// Same; a null pointer records type "" and message "".
    static void LogException(const std::exception_ptr& error);

    /// Test control: the custom keys set so far.
    static const std::map<std::string, std::string>& CustomKeys();
    /// Test control: the user id ("" until set).
    static const std::string& UserId();
    /// Test control: the collection switch (true by default).
    static bool CollectionEnabled();
};

// ---------------------------------------------------------------------------------------------------------
// Installations
// ---------------------------------------------------------------------------------------------------------

class CloudInstallations {
public:
    static constexpr const char* kTypeName = "Sdk.CloudInstallations";

    /// This installation's token, delivered through the engine's posting queue (so it completes in a
    /// frame's posting drain, never inside the call). forceRefresh makes a new token. The token is never
    /// recorded. Without a frame loop the post is dropped and the task is cancelled. Faults: fail, hang,
    /// delay (then posted).
    static Tasks::Task<std::string> GetTokenAsync(bool forceRefresh = false);
    /// Test control: the token the next non-refreshing request gives.
    static void SetToken(std::string token);
};

}  // namespace Sdk
