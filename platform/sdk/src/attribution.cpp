// Attribution SDK stand-in.

#include "sdk/attribution.h"

#include <cmath>
#include <utility>

#include "engine/text.h"

#include "state.h"

namespace Sdk {

namespace {
// Turns attribution calls into named argument objects handed to detail::Call, and keeps what was
// configured in the current environment's state. Start stores its configuration once; the id
// getters report their call first and then answer from that state. The setters, IsStarted and
// Config touch the state directly and report nothing.
constexpr std::string_view kAttributionSdk = "attribution";
}

// Any value other than Production reads as "Sandbox".
std::string_view ToText(AttributionEnvironment environment) {
    return environment == AttributionEnvironment::Production ? "Production" : "Sandbox";
}

std::string_view ToText(AttributionLogLevel level) {
    switch (level) {
        case AttributionLogLevel::Verbose: return "Verbose";
        case AttributionLogLevel::Debug: return "Debug";
        case AttributionLogLevel::Info: return "Info";
        case AttributionLogLevel::Warn: return "Warn";
        case AttributionLogLevel::Error: return "Error";
        case AttributionLogLevel::Assert: return "Assert";
        case AttributionLogLevel::Suppress: return "Suppress";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Info";
}

void Attribution::Start(const AttributionConfig& config) {
    Args args = Args::object();
    args["app_token"] = MaskSecret(config.appToken);
    args["environment"] = ToText(config.environment);
    args["log_level"] = ToText(config.logLevel);
    args["allow_suppress_log_level"] = config.allowSuppressLogLevel;
    args["send_in_background"] = config.sendInBackground;
    args["preinstall_tracking"] = config.preinstallTracking;
    // Comes before the started check, so a repeated Start is still reported with its own
    // arguments.
    detail::Call(kAttributionSdk, "start", std::move(args));
    auto& a = detail::Current().attribution;
    // The first configuration wins: a later Start leaves the stored one as it was.
    if (a.started) return;
    a.started = true;
    a.config = config;
}

void Attribution::TrackEvent(std::string_view eventToken) {
    Args args = Args::object();
    args["event_token"] = eventToken;
    detail::Call(kAttributionSdk, "track_event", std::move(args));
}

void Attribution::TrackAdRevenue(std::string_view source, double revenue, std::string_view currency,
                                 std::string_view network, std::string_view adUnit, std::string_view placement) {
    Args args = Args::object();
    args["source"] = source;
    // JSON has no number for NaN or infinity, so such a revenue is kept as text.
    if (std::isfinite(revenue)) {
        args["revenue"] = revenue;
    } else {
        args["revenue"] = Engine::ToText(revenue);
    }
    args["currency"] = currency;
    args["network"] = network;
    args["ad_unit"] = MaskSecret(adUnit);
    args["placement"] = placement;
    detail::Call(kAttributionSdk, "track_ad_revenue", std::move(args));
}

// Gives nullopt before Start even when SetAdid has already stored an id; the stored id shows only
// once started.
std::optional<std::string> Attribution::GetAdid() {
    detail::Call(kAttributionSdk, "get_adid");
    const auto& a = detail::Current().attribution;
    if (!a.started) return std::nullopt;
    return a.adid;
}

std::string Attribution::GetIdfa() {
    detail::Call(kAttributionSdk, "get_idfa");
    return detail::Current().attribution.idfa;
}

bool Attribution::IsStarted() { return detail::Current().attribution.started; }

// The reference points into the current environment's state, so don't keep it beyond that
// environment.
const std::optional<AttributionConfig>& Attribution::Config() { return detail::Current().attribution.config; }

void Attribution::SetAdid(std::optional<std::string> adid) { detail::Current().attribution.adid = std::move(adid); }

void Attribution::SetIdfa(std::string idfa) { detail::Current().attribution.idfa = std::move(idfa); }

}  // namespace Sdk
