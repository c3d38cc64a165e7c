/*
 * Starts the social SDK and sends app events to it, holding back events logged before it is ready.
 * Init stores the caller's choices and starts the SDK, whose callback applies them and then drains
 * the queue. LogAppEvent sends directly or queues, depending on whether the SDK reports itself
 * initialized. Consent also acts as the on/off switch: without it, events are dropped rather than
 * queued. All calls share one static state.
 */
#include "services/analytics/FacebookWrapper.h"

#include <utility>

#include "common_text.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/text.h"
#include "sdk/social.h"
#include "tasks/waits.h"

namespace HalvixGames::Framework::Analytics {

namespace {

struct FacebookState {
    // Means the start callback has finished, not that it succeeded; it is what Init waits on.
    bool isInitComplete = false;
    // Starts true so that events logged before consent is known are queued rather than lost.
    bool isEnabled = true;
    bool consent = false;
    bool isAdvertiserTrackingEnabled = false;
    std::deque<FacebookWrapper::AppEvent> queuedEvents;
};

FacebookState& FacebookSdkState() {
    static FacebookState state;
    return state;
}

// The SDK's start callback: settings, consent, activation, then the queue in arrival order.
void OnInitComplete() {
    FacebookState& s = FacebookSdkState();
    if (Sdk::Social::IsInitialized()) {
        if (Engine::Application::platform() == Engine::RuntimePlatform::IPhonePlayer) {
            Sdk::Social::SetAdvertiserTrackingEnabled(s.isAdvertiserTrackingEnabled);
        } else {
            Engine::Debug::Log("[HalvixFramework] Facebook Advertiser Tracking setting is not applicable on Android platform.");
        }
        // Collected whatever the caller asked for.
        Sdk::Social::SetAdvertiserIDCollectionEnabled(true);
        Engine::Debug::Log(Engine::Format("[HalvixFramework] Facebook Advertiser ID Collection is set to: {0}!", true));
        Sdk::Social::SetDataProcessingOptions({});
        // Must precede the drain: if consent was refused, this empties the queue and nothing
        // pending is sent. It uses the stored value, so a SetConsent call made during startup is
        // honoured.
        FacebookWrapper::SetConsent(s.consent);
        Sdk::Social::ActivateApp();
        Engine::Debug::Log("[HalvixFramework] Facebook initialized, tracking pending events: " +
                           Engine::ToText(s.queuedEvents.size()));
        while (!s.queuedEvents.empty()) {
            // Moved out and popped before Track, so the queue is already consistent while the SDK
            // call runs.
            FacebookWrapper::AppEvent e = std::move(s.queuedEvents.front());
            s.queuedEvents.pop_front();
            e.Track();
        }
    } else {
        Engine::Debug::Log("[HalvixFramework] Facebook failed to initialize!");
    }
    // Set on failure too, so Init stops waiting without running into its timeout.
    s.isInitComplete = true;
}

}  // namespace

Sdk::Args FacebookWrapper::AppEvent::ToJson() const {
    Sdk::Args out = Sdk::Args::object();
    out["logEvent"] = logEvent;
    out["valueToSum"] = valueToSum ? Sdk::JsonNumber(*valueToSum) : Sdk::Args(nullptr);
    out["parameters"] = parameters ? parameters->ToJson() : Sdk::Args(nullptr);
    return out;
}

void FacebookWrapper::AppEvent::Track() const {
    // Absent parameters are passed as a default Args, whereas ToJson writes an explicit null for
    // the log.
    Sdk::Social::LogAppEvent(logEvent, valueToSum, parameters ? parameters->ToJson() : Sdk::Args());
}

Tasks::Task<bool> FacebookWrapper::Init(bool consent, bool isAdvertiserTrackingEnabled) {
    FacebookState& s = FacebookSdkState();
    // Cleared first, otherwise a second Init would see the previous run's flag and not wait.
    s.isInitComplete = false;
    s.consent = consent;
    s.isAdvertiserTrackingEnabled = isAdvertiserTrackingEnabled;
    if (s.isEnabled) {
        if (Sdk::Social::IsInitialized()) {
            // An SDK that is already running is not started again; the callback work is run
            // directly to apply the new choices.
            OnInitComplete();
        } else {
            Sdk::Social::Init([] { OnInitComplete(); }, [](bool) {});
        }
        // The wait is bounded. If the callback comes after the timeout, it still applies the
        // settings and drains the queue.
        auto started = Tasks::WaitUntilOrTimeout([] { return FacebookSdkState().isInitComplete; }, kInitWaitSeconds);
        co_await started;
    }
    // Reports the SDK's own state, not the outcome of the wait.
    co_return Sdk::Social::IsInitialized();
}

void FacebookWrapper::LogAppEvent(std::string_view logEvent, std::optional<float> valueToSum,
                                  const EventParams* parameters) {
    FacebookState& s = FacebookSdkState();
    if (!s.isEnabled) return;
    // Name and parameters are copied, because a queued event can outlive the caller's view and
    // pointer.
    AppEvent e{std::string(logEvent), valueToSum, parameters ? std::optional<EventParams>(*parameters) : std::nullopt};
    if (Sdk::Social::IsInitialized()) {
        Engine::Debug::Log("[HalvixFramework] Facebook event sent => AppEvent:" + detail::JsonText(e.ToJson()));
        e.Track();
    } else {
        Engine::Debug::Log("[HalvixFramework] Facebook event queued => AppEvent:" + detail::JsonText(e.ToJson()));
        detail::Enqueue(s.queuedEvents, std::move(e), "Facebook");
    }
}

void FacebookWrapper::SetConsent(bool consent) {
    FacebookState& s = FacebookSdkState();
    s.consent = consent;
    s.isEnabled = consent;
    // Events gathered before a refusal are discarded, so granting consent later does not send
    // them.
    if (!consent) s.queuedEvents.clear();
    Sdk::Social::SetAutoLogAppEventsEnabled(consent);
    Engine::Debug::Log(Engine::Format("[HalvixFramework] {0} Consent:{1}!", consent ? "Enabling Facebook." : "Disabling Facebook.",
                                      consent));
}

bool FacebookWrapper::IsInitialized() { return Sdk::Social::IsInitialized(); }

std::size_t FacebookWrapper::QueuedCount() { return FacebookSdkState().queuedEvents.size(); }

// Resets the local state only; the SDK keeps running.
void FacebookWrapper::Reset() { FacebookSdkState() = FacebookState{}; }

}  // namespace HalvixGames::Framework::Analytics
