#pragma once
// Fault injection for the SDK stand-ins, keyed by the full call name ("sdk.call").
//
// Modes:
//   fail      an asynchronous call fails (its task faults with Sdk::SdkError, or its callback reports the
//             failure); a synchronous call throws Sdk::SdkError.
//   hang      an asynchronous call never completes (until its Environment is destroyed, which cancels it).
//   delay:S   an asynchronous call answers S seconds of scaled simulated time later (Tasks::Delay).
// hang and delay are refused for synchronous calls. Text form, for tests and `--sdk-fault`:
// "NAME=fail", "NAME=hang", "NAME=delay:2.5". A name beginning "firebase." is read as "cloud." (the
// framework's wrappers use that prefix for the cloud platform).
//
// Call names (A = asynchronous: accepts fail, hang, delay; S = synchronous: accepts fail):
//   cloud.app.check_dependencies           A  Task<DependencyStatus>
//   cloud.app.default_instance             S
//   cloud.remote_config.set_defaults       A
//   cloud.remote_config.fetch              A  (also fails by itself when offline and the cache is stale)
//   cloud.remote_config.activate           A
//   cloud.remote_config.get_value          S
//   cloud.remote_config.all_values         S
//   cloud.analytics.log_event              S
//   cloud.analytics.set_user_property      S
//   cloud.analytics.set_collection_enabled S
//   cloud.analytics.set_current_screen     S
//   cloud.messaging.listen_token_received  S
//   cloud.crash_reports.set_collection_enabled, .set_custom_key, .set_user_id, .log, .log_exception   S
//   cloud.installations.get_token          A  (answers through the posting queue)
//   attribution.start, .track_event, .track_ad_revenue (ad unit masked), .get_adid, .get_idfa       S
//   social.init                            A  (fail: the init callback comes with the SDK not initialised;
//                                              hang: the callback never comes; delay: it comes late)
//   social.is_initialized, .activate_app, .log_app_event, .set_auto_log_app_events_enabled,
//   social.set_advertiser_id_collection_enabled, .set_data_processing_options,
//   social.set_advertiser_tracking_enabled S
//   game_analytics.initialize, .new_progression_event, .new_design_event, .set_submit_fps_average,
//   game_analytics.set_submit_fps_critical, .set_submit_errors                                       S
//   advertising_id.request                 A  (callback through the posting queue; fail: error text)
//   mediation.initialize                   A  (fail: throws; hang: never starts; delay: starts late)
//   mediation.set_sdk_key, .set_do_not_sell, .set_has_user_consent, .show_mediation_debugger,
//   mediation.screen_density               S
//   mediation.interstitial.load, mediation.rewarded.load, mediation.banner.create
//                                          A  (fail: the load fails; hang: no answer; delay: late)
//   mediation.interstitial.show, mediation.rewarded.show
//                                          A  (fail: display failure; hang: never displays; delay: late)
//   mediation.interstitial.is_ready, mediation.rewarded.is_ready, mediation.banner.show, .hide,
//   mediation.banner.set_background_color, .start_auto_refresh, .stop_auto_refresh, .destroy,
//   mediation.banner.get_adaptive_height   S
//   web.get                                A  Task<WebResponse> (fail: SdkError "NetworkError")
//   in_app_browser.open                    S
//   ios.tracking_authorization.request, ios.native_dialog.show   A  (answer through the posting queue;
//                                              fail and hang: no answer, as a native side that never calls back)
//   share_sheet.share                      A  (callback through the posting queue; fail: not shared)
//
// Main thread only; every member may be called from inside callbacks.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Sdk {

enum class FaultMode { Fail, Hang, Delay };

struct Fault {
    FaultMode mode = FaultMode::Fail;
    double seconds = 0.0;  ///< Delay only: scaled simulated seconds, finite and >= 0

    static Fault Fail() { return {FaultMode::Fail, 0.0}; }
    static Fault Hang() { return {FaultMode::Hang, 0.0}; }
    static Fault Delay(double seconds) { return {FaultMode::Delay, seconds}; }
    friend bool operator==(const Fault&, const Fault&) = default;
};

/// "fail", "hang" or "delay:S".
std::string ToText(const Fault& fault);

/// One known call.
struct CallInfo {
    std::string_view name;  ///< full name, "sdk.call"
    bool async;             ///< asynchronous: hang and delay are allowed
};

/// Every call name the stand-ins record, in the order of the table above.
const std::vector<CallInfo>& KnownCalls();
/// The known call of that name (after the "firebase." alias), or null.
const CallInfo* FindCall(std::string_view name);

/// A parsed "NAME=MODE" text.
struct FaultSpec {
    std::string call;  ///< canonical full name
    Fault fault;
};
/// Parses "NAME=fail|hang|delay:S" (white space around the parts allowed). On a bad text: nothing, and
/// `error` (when given) says why ("unknown SDK call 'x'", "hang is only for asynchronous calls", ...).
std::optional<FaultSpec> ParseFaultSpec(std::string_view text, std::string* error = nullptr);

class Faults {
public:
    static constexpr const char* kTypeName = "Sdk.Faults";

    Faults() = default;
    Faults(const Faults&) = delete;
    Faults& operator=(const Faults&) = delete;

    /// The faults of the current Environment. Never null.
    static Faults& Current();

    /// Sets the fault of a call (replacing an earlier one). False, with an error line and nothing changed,
    /// for an unknown call, hang/delay on a synchronous call, or a negative or non-finite delay.
    bool Set(std::string_view call, Fault fault);
    /// Set from "NAME=MODE". False, with an error line naming the text and the reason, when it is bad.
    bool Parse(std::string_view text);
    /// Removes the fault of a call; harmless when there is none.
    void Clear(std::string_view call);
    void ClearAll() { faults_.clear(); }
    /// The fault set for a call, if any.
    std::optional<Fault> Find(std::string_view call) const;
    /// Every fault set, by call name.
    const std::map<std::string, Fault, std::less<>>& all() const { return faults_; }

private:
    std::map<std::string, Fault, std::less<>> faults_;
};

}  // namespace Sdk
