// Fault table, the text form "NAME=MODE" and the known call names.

#include "sdk/faults.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/log.h"
#include "engine/text.h"

namespace Sdk {

namespace {

constexpr std::string_view kAliasPrefix = "firebase.";
constexpr std::string_view kCloudPrefix = "cloud.";

// Rewrites the alias prefix and passes other names through: "firebase.app.check_dependencies"
// becomes "cloud.app.check_dependencies". The substr is clamped to the length, so a name shorter
// than the prefix is simply unequal.
std::string Canonical(std::string_view name) {
    if (name.substr(0, kAliasPrefix.size()) == kAliasPrefix)
        return std::string(kCloudPrefix) + std::string(name.substr(kAliasPrefix.size()));
    return std::string(name);
}

// Checks a fault against its call; "" when fine, else the reason.
std::string Check(const std::string& call, const Fault& fault) {
    // An unknown name is an error, so a misspelled call is reported instead of leaving a fault
    // that would not fire.
    const CallInfo* info = FindCall(call);
    if (info == nullptr) return "unknown SDK call '" + call + "'";
    // A synchronous call must return at once, so it has nothing to hang or delay; fail is the one
    // mode it can take.
    if (!info->async && fault.mode != FaultMode::Fail)
        return std::string(fault.mode == FaultMode::Hang ? "hang" : "delay") + " is only for asynchronous calls, and '" +
               call + "' is synchronous";
    // Refuses NaN, infinities and negative values. Zero passes and only adds a trip through the
    // delay path.
    if (fault.mode == FaultMode::Delay && !(std::isfinite(fault.seconds) && fault.seconds >= 0.0))
        return "the delay must be a finite number of seconds >= 0";
    return {};
}

}  // namespace

// Writes the mode half of the text form that ParseFaultSpec() reads.
std::string ToText(const Fault& fault) {
    switch (fault.mode) {
        case FaultMode::Fail:
            return "fail";
        case FaultMode::Hang:
            return "hang";
        case FaultMode::Delay:
            return "delay:" + Engine::ToText(fault.seconds);
    }
    // For a mode outside the enumerators, as the switch has no default case.
    return "fail";
}

const std::vector<CallInfo>& KnownCalls() {
    // Each name must equal the SDK prefix, a dot and the call name passed to Call(), Record() or
    // Deliver(). The flag marks asynchronous calls and decides whether hang and delay are allowed.
    // A new call needs a row here, or its faults are refused as unknown. The list is built once
    // and not changed, so pointers into it stay valid.
    static const std::vector<CallInfo> calls = {
        {"cloud.app.check_dependencies", true},
        {"cloud.app.default_instance", false},
        {"cloud.remote_config.set_defaults", true},
        {"cloud.remote_config.fetch", true},
        {"cloud.remote_config.activate", true},
        {"cloud.remote_config.get_value", false},
        {"cloud.remote_config.all_values", false},
        {"cloud.analytics.log_event", false},
        {"cloud.analytics.set_user_property", false},
        {"cloud.analytics.set_collection_enabled", false},
        {"cloud.analytics.set_current_screen", false},
        {"cloud.messaging.listen_token_received", false},
        {"cloud.crash_reports.set_collection_enabled", false},
        {"cloud.crash_reports.set_custom_key", false},
        {"cloud.crash_reports.set_user_id", false},
        {"cloud.crash_reports.log", false},
        {"cloud.crash_reports.log_exception", false},
        {"cloud.installations.get_token", true},
        {"attribution.start", false},
        {"attribution.track_event", false},
        {"attribution.track_ad_revenue", false},
        {"attribution.get_adid", false},
        {"attribution.get_idfa", false},
        {"social.is_initialized", false},
        {"social.init", true},
        {"social.activate_app", false},
        {"social.log_app_event", false},
        {"social.set_auto_log_app_events_enabled", false},
        {"social.set_advertiser_id_collection_enabled", false},
        {"social.set_data_processing_options", false},
        {"social.set_advertiser_tracking_enabled", false},
        {"game_analytics.initialize", false},
        {"game_analytics.new_progression_event", false},
        {"game_analytics.new_design_event", false},
        {"game_analytics.set_submit_fps_average", false},
        {"game_analytics.set_submit_fps_critical", false},
        {"game_analytics.set_submit_errors", false},
        {"advertising_id.request", true},
        {"mediation.set_sdk_key", false},
        {"mediation.set_do_not_sell", false},
        {"mediation.set_has_user_consent", false},
        {"mediation.initialize", true},
        {"mediation.show_mediation_debugger", false},
        {"mediation.screen_density", false},
        {"mediation.interstitial.load", true},
        {"mediation.interstitial.is_ready", false},
        {"mediation.interstitial.show", true},
        {"mediation.rewarded.load", true},
        {"mediation.rewarded.is_ready", false},
        {"mediation.rewarded.show", true},
        {"mediation.banner.create", true},
        {"mediation.banner.show", false},
        {"mediation.banner.hide", false},
        {"mediation.banner.set_background_color", false},
        {"mediation.banner.start_auto_refresh", false},
        {"mediation.banner.stop_auto_refresh", false},
        {"mediation.banner.destroy", false},
        {"mediation.banner.get_adaptive_height", false},
        {"web.get", true},
        {"in_app_browser.open", false},
        {"ios.tracking_authorization.request", true},
        {"ios.native_dialog.show", true},
        {"share_sheet.share", true},
    };
    return calls;
}

// Accepts alias names as well. The returned pointer refers to the static list, and an unknown name
// gives null.
const CallInfo* FindCall(std::string_view name) {
    const std::string canonical = Canonical(name);
    for (const auto& c : KnownCalls())
        if (c.name == canonical) return &c;
    return nullptr;
}

std::optional<FaultSpec> ParseFaultSpec(std::string_view text, std::string* error) {
    // Callers that don't need the reason may pass a null error; on success the string is left
    // untouched.
    auto fail = [error](std::string why) -> std::optional<FaultSpec> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // Splits at the first '='; a second one would end up in the mode and be refused there.
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) return fail("expected NAME=fail|hang|delay:S");
    // Both halves are trimmed, so " web.get = hang " reads the same as "web.get=hang".
    const std::string_view name = Engine::Trim(text.substr(0, eq));
    const std::string_view mode = Engine::Trim(text.substr(eq + 1));
    if (name.empty()) return fail("the call name is missing");

    FaultSpec parsed;
    parsed.call = Canonical(name);
    // Modes are compared exactly, so "Fail" with a capital is refused.
    if (mode == "fail") {
        parsed.fault = Fault::Fail();
    } else if (mode == "hang") {
        parsed.fault = Fault::Hang();
    } else if (mode.substr(0, 6) == "delay:") {
        double seconds = 0.0;
        // The prefix "delay:" has six characters, so "delay:2.5" leaves "2.5" to parse. An empty
        // remainder has no number in it and is refused.
        if (!Engine::TryParseDouble(mode.substr(6), seconds))
            return fail("the delay '" + std::string(mode.substr(6)) + "' is not a number of seconds");
        parsed.fault = Fault::Delay(seconds);
    } else {
        return fail("unknown fault mode '" + std::string(mode) + "' (expected fail, hang or delay:S)");
    }
    // Catches what is well formed but not allowed: in "web.get=delay:-1" the text has the right
    // shape, but the range check refuses it, and "social.activate_app=hang" fails because that
    // call is synchronous.
    if (std::string why = Check(parsed.call, parsed.fault); !why.empty()) return fail(std::move(why));
    return parsed;
}

bool Faults::Set(std::string_view call, Fault fault) {
    // Stored under the canonical name, which is what lets Find() and Clear() reach a fault set
    // through its alias.
    const std::string name = Canonical(Engine::Trim(call));
    if (std::string why = Check(name, fault); !why.empty()) {
        // The log quotes the name as the caller wrote it, not the canonical form, so the mistake
        // can be found in the caller's text. The table is left as it was.
        Engine::Debug::LogError(std::string(kTypeName) + ": fault " + ToText(fault) + " for '" + std::string(call) +
                                "' ignored: " + why + ".");
        return false;
    }
    // One fault per call: a new one replaces the old.
    faults_[name] = fault;
    return true;
}

bool Faults::Parse(std::string_view text) {
    std::string why;
    const std::optional<FaultSpec> parsed = ParseFaultSpec(text, &why);
    if (!parsed) {
        Engine::Debug::LogError(std::string(kTypeName) + ": fault '" + std::string(text) + "' ignored: " + why + ".");
        return false;
    }
    // The spec already holds the canonical name and has passed the check, so it is stored
    // directly.
    faults_[parsed->call] = parsed->fault;
    return true;
}

void Faults::Clear(std::string_view call) {
    const std::string name = Canonical(Engine::Trim(call));
    // Erasing a name that has no fault does nothing, so no check is needed first.
    faults_.erase(name);
}

std::optional<Fault> Faults::Find(std::string_view call) const {
    // The common path, since the SDK code asks with canonical names; the lookup needs no string of
    // its own.
    const auto it = faults_.find(call);
    if (it != faults_.end()) return it->second;
    // Keys in the table are canonical, so an alias misses above and is translated here for a
    // second try.
    if (call.substr(0, kAliasPrefix.size()) == kAliasPrefix) {
        const auto alias = faults_.find(Canonical(call));
        if (alias != faults_.end()) return alias->second;
    }
    return std::nullopt;
}

}  // namespace Sdk
