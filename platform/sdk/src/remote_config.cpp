// Cloud platform: remote configuration with in-app defaults, a server read from a JSON file, a fetch cache
// counted in simulated time, and activation.

#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/application.h"
#include "engine/json.h"
#include "engine/runtime.h"
#include "sdk/cloud.h"
#include "state.h"

namespace Sdk {

namespace {

// Moves text values through four maps in the current environment's cloud state. The loaders fill
// `server`, FetchAsync copies it to `fetched`, ActivateAsync copies that to `active`, and lookups
// prefer `active` over `defaults`. New server values therefore stay invisible to GetValue until a
// fetch and then an activation have both succeeded. The asynchronous methods record their call
// first, then leave their state change to detail::Answer, which runs it at once, late or not at
// all, depending on the fault set for the call.
constexpr std::string_view kRemoteConfigSdk = "cloud.remote_config";
constexpr std::string_view kType = CloudRemoteConfig::kTypeName;

Args TextObject(const std::map<std::string, std::string>& values) {
    Args out = Args::object();
    for (const auto& [k, v] : values) out[k] = v;
    return out;
}

// Reads a server-values document; false (and nothing in `out`) when it is not a JSON object.
bool ParseValues(std::string_view json, std::string_view what, std::map<std::string, std::string>& out) {
    nlohmann::json doc;
    std::vector<std::string> tooDeep;
    if (std::string why; !Engine::ParseJsonMembers(json, doc, tooDeep, &why)) {
        detail::Error(kType, "cannot read " + std::string(what) + ": " + why);
        return false;
    }
    // A member nested too deep costs only itself: it is reported by name, and the document can
    // still be read with a true result.
    for (const std::string& key : tooDeep)
        detail::Error(kType, "remote value '" + key + "' in " + std::string(what) + " is nested more than " +
                                 std::to_string(Engine::kMaxJsonDepth) + " levels deep; skipped.");
    if (!doc.is_object()) {
        detail::Error(kType, "cannot read " + std::string(what) + ": expected a JSON object of key -> value, got " +
                                 doc.type_name() + ".");
        return false;
    }
    for (const auto& [key, value] : doc.items()) {
        // A null leaves no entry, so once activated the key falls back to its default. For example
        // {"a":"x","b":null} yields only a, and the result is still true.
        if (value.is_null()) {
            detail::Warn(kType, "remote value '" + key + "' in " + std::string(what) + " is null; skipped.");
            continue;
        }
        // Non-text values stay data: their JSON text, for the binding to convert.
        out[key] = value.is_string() ? value.get<std::string>() : Engine::JsonText(value);
    }
    return true;
}

}  // namespace

std::string_view ToText(ValueSource source) {
    switch (source) {
        case ValueSource::Static: return "Static";
        case ValueSource::Default: return "Default";
        case ValueSource::Remote: return "Remote";
    }
    // Reached only by a value outside the three enumerators.
    return "Static";
}

Tasks::Task<void> CloudRemoteConfig::SetDefaultsAsync(const std::map<std::string, DefaultValue>& defaults) {
    std::map<std::string, std::string> text;
    for (const auto& [k, v] : defaults) text[k] = v.Text();
    Args args = Args::object();
    args["defaults"] = TextObject(text);
    detail::Record(kRemoteConfigSdk, "set_defaults", std::move(args));
    // The new defaults replace the whole map when the call answers, so keys from an earlier call
    // do not survive. A failed or hanging call leaves the old defaults in place.
    return detail::Answer<void>(kRemoteConfigSdk, "set_defaults",
                                [text = std::move(text)](detail::State& s) { s.cloud.defaults = text; });
}

Tasks::Task<void> CloudRemoteConfig::FetchAsync(double cacheExpirationSeconds) {
    Args args = Args::object();
    // JSON has no NaN or infinity, so such an argument is recorded as text. The record keeps what
    // the caller passed, before the correction below.
    if (std::isfinite(cacheExpirationSeconds)) {
        args["cache_expiration_seconds"] = cacheExpirationSeconds;
    } else {
        args["cache_expiration_seconds"] = Engine::ToText(cacheExpirationSeconds);
    }
    detail::Record(kRemoteConfigSdk, "fetch", std::move(args));
    double expiration = cacheExpirationSeconds;
    // Written as a negation so that NaN is caught along with negatives and infinity. The resulting
    // 0 never matches the cache test, so the fetch goes to the server.
    if (!(std::isfinite(expiration) && expiration >= 0.0)) {
        detail::Warn(kType, "cache expiration " + Engine::ToText(cacheExpirationSeconds) + " s is not valid; 0 used.");
        expiration = 0.0;
    }
    return detail::Answer<void>(kRemoteConfigSdk, "fetch", [expiration](detail::State& s) {
        auto& c = s.cloud;
        const double now = Engine::Time::unscaledTimeAsDouble();
        // With a fetch at 100 s and an expiration of 60, a call at 159 s stops here and one at 160
        // s fetches again. This comes before the network check, so a fresh cache also answers
        // offline.
        if (c.lastFetchTime && now - *c.lastFetchTime < expiration) return;  // answered from the cache
        // Thrown before any field changes: earlier fetched values stay, and the failed attempt
        // does not start a new cache period.
        if (Engine::Application::internetReachability() == Engine::NetworkReachability::NotReachable)
            throw SdkError("cloud.remote_config.fetch", "NoNetwork", "The remote configuration fetch failed: no network.");
        c.fetched = c.server;
        c.fetchedPending = true;
        c.lastFetchTime = now;
        ++c.serverFetches;
    });
}

Tasks::Task<bool> CloudRemoteConfig::ActivateAsync() {
    detail::Record(kRemoteConfigSdk, "activate");
    return detail::Answer<bool>(kRemoteConfigSdk, "activate", [](detail::State& s) {
        auto& c = s.cloud;
        // False before the first fetch, and again after an activation until another fetch reaches
        // the server; a cache answer does not set the flag.
        if (!c.fetchedPending) return false;
        // The whole map is replaced, so a key dropped from the server loses its remote value here.
        c.active = c.fetched;
        c.fetchedPending = false;
        return true;
    });
}

ConfigValue CloudRemoteConfig::GetValue(std::string_view key) {
    const auto& c = detail::Current().cloud;
    const std::string k(key);
    ConfigValue answer;
    // Presence decides, not content: an empty remote text still wins over a default.
    if (auto it = c.active.find(k); it != c.active.end()) {
        answer = {it->second, ValueSource::Remote};
    } else if (auto d = c.defaults.find(k); d != c.defaults.end()) {
        answer = {d->second, ValueSource::Default};
    }
    // The answer is part of the record, so a trace shows which remote values a run received.
    Args args = Args::object();
    args["key"] = key;
    args["value"] = answer.StringValue();
    args["source"] = ToText(answer.Source());
    // Throws when a fail fault is set for this call, so the caller then gets no value.
    detail::Call(kRemoteConfigSdk, "get_value", std::move(args));
    return answer;
}

std::map<std::string, ConfigValue> CloudRemoteConfig::AllValues() {
    detail::Call(kRemoteConfigSdk, "all_values");
    const auto& c = detail::Current().cloud;
    std::map<std::string, ConfigValue> out;
    for (const auto& [k, v] : c.defaults) out[k] = ConfigValue(v, ValueSource::Default);
    // Runs second so remote values overwrite defaults: defaults a=1, b=2 with active b=3 give a=1
    // (Default) and b=3 (Remote).
    for (const auto& [k, v] : c.active) out[k] = ConfigValue(v, ValueSource::Remote);
    return out;
}

bool CloudRemoteConfig::LoadRemoteValues(const std::filesystem::path& path) {
    const std::string what = "the remote values file '" + path.string() + "'";
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // A failed load empties the server side instead of keeping the previous values; fetched
        // and active values are untouched.
        detail::Current().cloud.server.clear();
        detail::Error(kType, "cannot open " + what + "; no remote values.");
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        detail::Current().cloud.server.clear();
        detail::Error(kType, "cannot read " + what + "; no remote values.");
        return false;
    }
    return LoadRemoteValuesText(text.str(), what);
}

bool CloudRemoteConfig::LoadRemoteValuesText(std::string_view json, std::string_view what) {
    std::map<std::string, std::string> values;
    const bool ok = ParseValues(json, what, values);
    // Assigned even when parsing failed, which leaves the server empty.
    detail::Current().cloud.server = std::move(values);
    return ok;
}

void CloudRemoteConfig::SetRemoteValues(std::map<std::string, std::string> values) {
    detail::Current().cloud.server = std::move(values);
}

// Bypasses fetch and activation. A fetch still pending stays pending, so a later ActivateAsync
// replaces these values.
void CloudRemoteConfig::RestoreActiveValues(std::map<std::string, std::string> values) {
    detail::Current().cloud.active = std::move(values);
}

const std::map<std::string, std::string>& CloudRemoteConfig::RemoteValues() { return detail::Current().cloud.server; }

const std::map<std::string, std::string>& CloudRemoteConfig::Defaults() { return detail::Current().cloud.defaults; }

int CloudRemoteConfig::ServerFetchCount() { return detail::Current().cloud.serverFetches; }

}  // namespace Sdk
