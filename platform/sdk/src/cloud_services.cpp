// Cloud platform: analytics, messaging token event, crash reports and installations.

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <utility>

#include "engine/runtime.h"
#include "engine/text.h"
#include "sdk/cloud.h"
#include "state.h"
#include "tasks/errors.h"

namespace Sdk {

namespace {

constexpr std::string_view kAnalytics = "cloud.analytics";
constexpr std::string_view kMessaging = "cloud.messaging";
constexpr std::string_view kCrash = "cloud.crash_reports";
constexpr std::string_view kInstallations = "cloud.installations";

// A TaskError names itself, so an SdkError is reported under its own kTypeName. Other exceptions
// use the demangled runtime type; typeid on a reference to a polymorphic class gives the thrown
// type, not std::exception.
std::string TypeNameOf(const std::exception& error) {
    if (const auto* task = dynamic_cast<const Tasks::TaskError*>(&error)) return std::string(task->TypeName());
    return Engine::DemangledName(typeid(error));
}

// Numbers tokens from one: a count of 0 gives "installation-token-1", and the first forced refresh
// after that gives "installation-token-2".
std::string MakeToken(int refreshes) {
    // Deterministic per refresh; tests never rely on its form.
    return "installation-token-" + Engine::ToText(refreshes + 1);
}

}  // namespace

// --- analytics -------------------------------------------------------------------------------------------

void CloudAnalytics::LogEvent(std::string_view name, const TextParams& params) {
    Args args = Args::object();
    args["name"] = name;
    // Parameters go into an object of their own, so an event parameter called "name" cannot
    // overwrite the event's name.
    Args p = Args::object();
    for (const auto& [k, v] : params) p[k] = v;
    args["params"] = std::move(p);
    detail::Call(kAnalytics, "log_event", std::move(args));
}

// Records no "params" key at all, whereas the other overload called with empty parameters records
// an empty object. A check on the log has to tell the two apart.
void CloudAnalytics::LogEvent(std::string_view name) {
    Args args = Args::object();
    args["name"] = name;
    detail::Call(kAnalytics, "log_event", std::move(args));
}

void CloudAnalytics::SetUserProperty(std::string_view name, std::string_view value) {
    Args args = Args::object();
    args["name"] = name;
    args["value"] = value;
    detail::Call(kAnalytics, "set_user_property", std::move(args));
    // Stored only after Call() returns: under a fail fault the attempt is in the log, but the
    // property keeps its old value. Setting the same name again replaces the value.
    detail::Current().cloud.userProperties[std::string(name)] = std::string(value);
}

void CloudAnalytics::SetCollectionEnabled(bool enabled) {
    Args args = Args::object();
    args["enabled"] = enabled;
    detail::Call(kAnalytics, "set_collection_enabled", std::move(args));
    // Same order as for user properties: a fail fault throws above and the old setting stays.
    detail::Current().cloud.analyticsCollection = enabled;
}

void CloudAnalytics::SetCurrentScreen(std::string_view screenName, std::string_view screenClass) {
    Args args = Args::object();
    args["screen_name"] = screenName;
    args["screen_class"] = screenClass;
    // Only the log keeps the screen; no state field holds it.
    detail::Call(kAnalytics, "set_current_screen", std::move(args));
}

// The reference points into the current environment's state, so it shows later changes and must
// not be kept past that environment.
const std::map<std::string, std::string>& CloudAnalytics::UserProperties() {
    return detail::Current().cloud.userProperties;
}

bool CloudAnalytics::CollectionEnabled() { return detail::Current().cloud.analyticsCollection; }

// --- messaging -------------------------------------------------------------------------------------------

Engine::EventHandle CloudMessaging::ListenTokenReceived(std::function<void(const std::string&)> handler) {
    // Comes first so that a fail fault throws before anything is subscribed.
    detail::Call(kMessaging, "listen_token_received");
    return detail::Current().cloud.tokenReceived.Subscribe(std::move(handler));
}

// Reaches only handlers subscribed in the environment that is current now; one subscribed before a
// nested environment was created is not called while that one is current.
void CloudMessaging::FireTokenReceived(const std::string& token) { detail::Current().cloud.tokenReceived.Raise(token); }

// --- crash reports ---------------------------------------------------------------------------------------

void CloudCrashlytics::SetCollectionEnabled(bool enabled) {
    Args args = Args::object();
    args["enabled"] = enabled;
    detail::Call(kCrash, "set_collection_enabled", std::move(args));
    // Separate from the analytics switch: turning one off leaves the other as it was.
    detail::Current().cloud.crashCollection = enabled;
}

void CloudCrashlytics::SetCustomKey(std::string_view key, std::string_view value) {
    Args args = Args::object();
    args["key"] = key;
    args["value"] = value;
    detail::Call(kCrash, "set_custom_key", std::move(args));
    // Keys are kept per environment, and a repeated key takes the newest value. A fail fault
    // leaves the map untouched.
    detail::Current().cloud.customKeys[std::string(key)] = std::string(value);
}

void CloudCrashlytics::SetUserId(std::string_view id) {
    Args args = Args::object();
    args["id"] = id;
    detail::Call(kCrash, "set_user_id", std::move(args));
    // Copied into the state because the view may not outlive this call.
    detail::Current().cloud.userId = std::string(id);
}

void CloudCrashlytics::Log(std::string_view message) {
    Args args = Args::object();
    args["message"] = message;
    detail::Call(kCrash, "log", std::move(args));
}

void CloudCrashlytics::LogException(const std::exception& error) {
    Args args = Args::object();
    args["type"] = TypeNameOf(error);
    // what() is copied, since the pointer it returns is only good while the exception lives.
    args["message"] = std::string(error.what());
    detail::Call(kCrash, "log_exception", std::move(args));
}

void CloudCrashlytics::LogException(const std::exception_ptr& error) {
    // Rethrowing a null exception_ptr is undefined, so null skips the try block and is recorded at
    // the end with empty fields.
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            // An injected failure thrown from here goes to the caller: the catch (...) below
            // belongs to the same try and does not see exceptions thrown inside this handler.
            LogException(e);
            return;
        } catch (...) {
            // For values not derived from std::exception, such as a thrown int, which have neither
            // a what() nor a type name to read here.
            Args args = Args::object();
            args["type"] = "unknown";
            args["message"] = "unknown exception";
            detail::Call(kCrash, "log_exception", std::move(args));
            return;
        }
    }
    // A null pointer still leaves one record, so the number of records matches the number of
    // calls.
    Args args = Args::object();
    args["type"] = "";
    args["message"] = "";
    detail::Call(kCrash, "log_exception", std::move(args));
}

const std::map<std::string, std::string>& CloudCrashlytics::CustomKeys() { return detail::Current().cloud.customKeys; }

const std::string& CloudCrashlytics::UserId() { return detail::Current().cloud.userId; }

bool CloudCrashlytics::CollectionEnabled() { return detail::Current().cloud.crashCollection; }

// --- installations ---------------------------------------------------------------------------------------

namespace {

// The platform answers on a thread of its own; the stand-in hands the token over through the posting queue,
// as callers must expect.
Tasks::Task<std::string> PostToken(detail::State& s, bool forceRefresh) {
    auto& c = s.cloud;
    // A stored token is reused until a refresh is forced. Starting from a count of 0, a plain call
    // makes token 1, further plain calls return it again, and a forced call raises the count to 1
    // and makes token 2. If the very first call is forced, it gets token 2 directly.
    if (forceRefresh || c.installationToken.empty()) {
        if (forceRefresh) ++c.tokenRefreshes;
        c.installationToken = MakeToken(c.tokenRefreshes);
    }
    Tasks::CompletionSource<std::string> source;
    // The token is copied now, so a SetToken() before the queue runs does not change this answer.
    // The lambda holds its own copy of the source because the local one is gone by then, and it is
    // mutable so that it may complete that copy.
    Engine::MainThread::Post([source, token = c.installationToken]() mutable { source.TrySetResult(token); });
    return source.Task();
}

// Coroutine: parameters by value, nothing captured.
Tasks::Task<std::string> PostTokenLater(double seconds, std::weak_ptr<detail::State> weak, bool forceRefresh) {
    // The wait holds only the weak reference, so a pending delay does not keep a destroyed
    // environment's state alive.
    auto wait = Tasks::Delay(seconds);
    co_await wait;
    std::shared_ptr<detail::State> state = weak.lock();
    // Ends the task with a cancellation; without it the caller would wait for a token that no
    // state can supply.
    if (!state) throw detail::EnvironmentGone();
    // The token is chosen after the wait, so a SetToken() made during the delay is seen, and a
    // forced refresh is counted only now.
    Tasks::Task<std::string> posted = PostToken(*state, forceRefresh);
    std::string token = co_await posted;
    co_return token;
}

}  // namespace

Tasks::Task<std::string> CloudInstallations::GetTokenAsync(bool forceRefresh) {
    Args args = Args::object();
    args["force_refresh"] = forceRefresh;
    // Record() rather than Call(): this method answers through a task, and Call() would throw a
    // fail fault out of it directly.
    detail::Record(kInstallations, "get_token", std::move(args));

    const std::optional<Fault> fault = detail::FaultOf(kInstallations, "get_token");
    if (!fault) return PostToken(detail::Current(), forceRefresh);
    // The weak reference is taken now, while the caller's environment is current; after the delay
    // another one may be.
    if (fault->mode == FaultMode::Delay) return PostTokenLater(fault->seconds, detail::CurrentWeak(), forceRefresh);
    // fail or hang: the work never runs.
    return detail::Answer<std::string>(kInstallations, "get_token", [](detail::State&) { return std::string(); });
}

// Handed out by GetTokenAsync() until a forced refresh replaces it. The refresh count does not
// change, so the numbering goes on from where it was.
void CloudInstallations::SetToken(std::string token) { detail::Current().cloud.installationToken = std::move(token); }

}  // namespace Sdk
