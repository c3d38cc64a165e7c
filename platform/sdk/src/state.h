#pragma once
// The SDKs' state inside an Environment, and the helpers every stand-in call goes through: record the
// call, look up its fault, answer now, late, never, or with a failure.

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/event.h"
#include "sdk/advertising_id.h"
#include "sdk/attribution.h"
#include "sdk/call_log.h"
#include "sdk/cloud.h"
#include "sdk/environment.h"
#include "sdk/errors.h"
#include "sdk/faults.h"
#include "sdk/game_analytics.h"
#include "sdk/ios_native.h"
#include "sdk/mediation.h"
#include "sdk/web.h"
#include "tasks/task.h"
#include "tasks/waits.h"

namespace Sdk::detail {

struct CloudState {
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    bool defaultInstance = true;

    std::map<std::string, std::string> defaults;
    std::map<std::string, std::string> server;
    std::map<std::string, std::string> fetched;
    std::map<std::string, std::string> active;
    bool fetchedPending = false;               // fetched values not yet activated
    std::optional<double> lastFetchTime;       // unscaled simulated time of the last server fetch
    int serverFetches = 0;

    std::map<std::string, std::string> userProperties;
    bool analyticsCollection = true;
    Engine::Event<const std::string&> tokenReceived;

    bool crashCollection = true;
    std::map<std::string, std::string> customKeys;
    std::string userId;

    std::string installationToken;
    int tokenRefreshes = 0;
};

struct AttributionState {
    bool started = false;
    std::optional<AttributionConfig> config;
    std::optional<std::string> adid = std::string(Attribution::kDefaultAdid);
    std::string idfa = Attribution::kDefaultIdfa;
};

struct SocialState {
    bool initialized = false;
    std::function<void()> heldInit;  // init callback held by a hang fault
    bool initHeld = false;
    std::function<void(bool)> onHide;
};

struct GameAnalyticsState {
    GameAnalyticsSettings settings;
    bool initialized = false;
};

struct AdvertisingIdState {
    std::string id;
    bool trackingEnabled = true;
};

struct MediationAd {
    bool ready = false;
    int generation = 0;  // each load and show moves it on: answers of an older one are dropped
    AdScript script;     // the script of the loaded ad
};

struct MediationState {
    bool initialized = false;
    bool consentDialogApplies = false;
    Engine::Event<const MediationConfiguration&> sdkInitialized;
    std::array<AdEvents, 4> events;
    std::array<AdScript, 4> scripts;
    std::array<std::deque<AdScript>, 4> queued;
    std::array<std::map<std::string, MediationAd, std::less<>>, 4> ads;
    std::map<std::string, Mediation::BannerState, std::less<>> banners;
    float screenWidth = 411.0f;
    float density = 2.625f;
};

struct WebState {
    std::map<std::string, WebResponse> responses;  // scripted answers by address
};

struct IosNativeState {
    std::string trackingStatus = "0";  // what the tracking question answers, as the native side sends it
    std::string dialogButton = "0";    // the index of the button the dialog answers with
};

struct State : std::enable_shared_from_this<State> {
    State();

    CallLog log;
    Faults faults;
    CloudState cloud;
    AttributionState attribution;
    SocialState social;
    GameAnalyticsState gameAnalytics;
    AdvertisingIdState advertisingId;
    MediationState mediation;
    WebState web;
    IosNativeState iosNative;

    /// Completion sources of hanging calls, kept so they are not abandoned (which would cancel them).
    std::vector<std::shared_ptr<void>> hung;
};

/// State of the current environment.
inline State& Current() { return Environment::Current().state(); }
/// Shared handle on it, for answers that come later.
inline std::weak_ptr<State> CurrentWeak() { return Environment::Current().sharedState(); }

/// Records a call in the current log.
void Record(std::string_view sdk, std::string_view call, Args args = Args::object());

/// The fault set for sdk.call in the current environment.
std::optional<Fault> FaultOf(std::string_view sdk, std::string_view call);

/// The error an injected failure gives.
SdkError InjectedFailure(std::string_view sdk, std::string_view call);

/// A synchronous call: recorded, then the injected failure thrown when a fail fault is set. Every stand-in
/// call that answers at once goes through here.
void Call(std::string_view sdk, std::string_view call, Args args = Args::object());

/// The answer of a callback-style asynchronous call, run on the frame loop: `failed` is true for a fail
/// fault. The state is the call's own environment.
using Delivery = std::function<void(State& state, bool failed)>;

/// Records the call, then delivers its answer by the call's fault: through the posting queue (no fault, or
/// fail with failed = true), never (hang), or after S seconds of scaled time and then the posting queue
/// (delay:S). An answer whose environment is gone by then is dropped. Callbacks of the stand-ins never run
/// inside the call that asked for them.
void Deliver(std::string_view sdk, std::string_view call, Args args, Delivery answer);

/// Runs `work` on the frame loop after `seconds` of unscaled time (posted at once for 0 or less), unless
/// the environment is gone by then. For the stand-ins' own scripted timings.
void After(double seconds, std::weak_ptr<State> weak, std::function<void(State&)> work);

/// The error raised when a late answer finds its environment gone.
Tasks::CancelledError EnvironmentGone();

/// Writes a warning / error line of a stand-in ("Sdk.CloudRemoteConfig: ...").
void Warn(std::string_view type, std::string_view message);
void Error(std::string_view type, std::string_view message);

template <class T>
using Work = std::function<T(State&)>;

template <class T>
Tasks::Task<T> RunNow(State& state, const Work<T>& work) {
    try {
        if constexpr (std::is_void_v<T>) {
            work(state);
            return Tasks::CompletedTask();
        } else {
            return Tasks::FromResult(work(state));
        }
    } catch (...) {
        return Tasks::FromError<T>(std::current_exception());
    }
}

// Coroutine: parameters by value, nothing captured.
template <class T>
Tasks::Task<T> RunLater(double seconds, std::weak_ptr<State> weak, Work<T> work) {
    auto wait = Tasks::Delay(seconds);
    co_await wait;
    std::shared_ptr<State> state = weak.lock();
    if (!state) throw EnvironmentGone();
    if constexpr (std::is_void_v<T>) {
        work(*state);
    } else {
        co_return work(*state);
    }
}

/// Answers an asynchronous call according to its fault: at once (no fault), failed, never, or late.
/// `work` runs when the call answers (it may throw SdkError to fail the call).
template <class T>
Tasks::Task<T> Answer(std::string_view sdk, std::string_view call, Work<T> work) {
    State& state = Current();
    const std::optional<Fault> fault = FaultOf(sdk, call);
    if (!fault) return RunNow<T>(state, work);
    switch (fault->mode) {
        case FaultMode::Fail:
            return Tasks::FromError<T>(std::make_exception_ptr(InjectedFailure(sdk, call)));
        case FaultMode::Hang: {
            auto source = std::make_shared<Tasks::CompletionSource<T>>();
            state.hung.push_back(source);
            return source->Task();
        }
        case FaultMode::Delay:
            return RunLater<T>(fault->seconds, CurrentWeak(), std::move(work));
    }
    return RunNow<T>(state, work);
}

}  // namespace Sdk::detail
