// Social-network SDK stand-in.

#include "sdk/social.h"

#include <memory>
#include <utility>

#include "state.h"
#include "tasks/delayed_call.h"

namespace Sdk {

namespace {

// Simulates a social SDK whose start can succeed, fail, hang or come late, while the event and
// privacy calls are only recorded. Init stores the hide handler and arranges for FinishInit to run
// later; a hanging start is parked in the state until CompletePendingInit finishes it. RaiseHide
// plays the host's part by calling the stored handler.
constexpr std::string_view kSocialSdk = "social";

// Finishes a start attempt: the SDK's state first, then the caller's callback.
void FinishInit(detail::State& s, bool success, const std::function<void()>& onInit) {
    // A failed start leaves the flag as it was, so an earlier success is not undone. The callback
    // runs either way and must ask IsInitialized for the outcome.
    if (success) s.social.initialized = true;
    if (onInit) onInit();
}

}  // namespace

bool Social::IsInitialized() {
    detail::Call(kSocialSdk, "is_initialized");
    return detail::Current().social.initialized;
}

void Social::Init(std::function<void()> onInit, std::function<void(bool)> onHide) {
    detail::Record(kSocialSdk, "init");
    detail::State& s = detail::Current();
    // Replaced at once, whatever becomes of the start, so RaiseHide can reach the new handler
    // before the start callback has run.
    s.social.onHide = std::move(onHide);
    const std::optional<Fault> fault = detail::FaultOf(kSocialSdk, "init");
    // The start callback comes on the frame loop, never inside Init.
    if (!fault || fault->mode == FaultMode::Fail) {
        const bool success = !fault;
        detail::After(0.0, detail::CurrentWeak(),
                      [success, onInit = std::move(onInit)](detail::State& st) { FinishInit(st, success, onInit); });
        return;
    }
    switch (fault->mode) {
        case FaultMode::Fail:
            return;
        case FaultMode::Hang:
            // There is one slot: a second hanging Init overwrites the callback of the first.
            s.social.heldInit = std::move(onInit);
            // Kept apart from the callback because onInit may be empty while a start is still
            // pending.
            s.social.initHeld = true;
            return;
        case FaultMode::Delay: {
            std::weak_ptr<detail::State> weak = detail::CurrentWeak();
            Tasks::AddDelay(nullptr, fault->seconds, [weak, onInit = std::move(onInit)] {
                if (auto state = weak.lock()) FinishInit(*state, true, onInit);
            });
            return;
        }
    }
}

void Social::ActivateApp() {
    detail::Call(kSocialSdk, "activate_app");
}

void Social::LogAppEvent(std::string_view name, std::optional<float> valueToSum, const Args& params) {
    Args args = Args::object();
    args["name"] = name;
    // The key is recorded even without a sum, holding a default Args value.
    args["value_to_sum"] = valueToSum ? JsonNumber(*valueToSum) : Args();
    args["params"] = params;
    detail::Call(kSocialSdk, "log_app_event", std::move(args));
}

void Social::SetAutoLogAppEventsEnabled(bool enabled) {
    Args args = Args::object();
    args["enabled"] = enabled;
    detail::Call(kSocialSdk, "set_auto_log_app_events_enabled", std::move(args));
}

void Social::SetAdvertiserIDCollectionEnabled(bool enabled) {
    Args args = Args::object();
    args["enabled"] = enabled;
    detail::Call(kSocialSdk, "set_advertiser_id_collection_enabled", std::move(args));
}

void Social::SetDataProcessingOptions(const std::vector<std::string>& options) {
    Args args = Args::object();
    args["options"] = options;
    detail::Call(kSocialSdk, "set_data_processing_options", std::move(args));
}

void Social::SetAdvertiserTrackingEnabled(bool enabled) {
    Args args = Args::object();
    args["enabled"] = enabled;
    detail::Call(kSocialSdk, "set_advertiser_tracking_enabled", std::move(args));
}

bool Social::InitPending() { return detail::Current().social.initHeld; }

bool Social::CompletePendingInit(bool success) {
    detail::State& s = detail::Current();
    if (!s.social.initHeld) return false;
    std::function<void()> onInit = std::move(s.social.heldInit);
    s.social.heldInit = nullptr;
    // Slot and flag are cleared before the callback runs, because it may call Init again and park
    // a new start that must not be wiped.
    s.social.initHeld = false;
    FinishInit(s, success, onInit);
    return true;
}

bool Social::RaiseHide(bool isGameShown) {
    std::function<void(bool)> onHide = detail::Current().social.onHide;  // a copy: the handler may Init again
    if (!onHide) return false;
    onHide(isGameShown);
    return true;
}

// Sets the flag directly: nothing is recorded, no callback runs, and a held start stays held.
void Social::SetInitialized(bool initialized) { detail::Current().social.initialized = initialized; }

}  // namespace Sdk
