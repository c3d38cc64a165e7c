/*
 * Configures and starts GameAnalytics and sends progression and design events to it. Events
 * tracked before startup wait in one queue, which Init drains in arrival order; afterwards they go
 * out directly. PrepareGameAnalytics is not called by Init, so the caller runs it first to have
 * keys and build in place. Consent switches the wrapper on or off, and all calls share one static
 * state.
 */
#include "services/analytics/GameAnalyticsWrapper.h"

#include <deque>
#include <utility>
#include <variant>

#include "../common/SettingsReads.h"
#include "common_text.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/text.h"

namespace HalvixGames::Framework::Analytics {

namespace {

using QueuedEvent = std::variant<GameAnalyticsWrapper::ProgressEvent, GameAnalyticsWrapper::DesignEvent>;

// Shared by all the static methods. isEnabled starts true, so events tracked before Init are kept
// until consent is decided.
struct GameAnalyticsState {
    bool isInitialized = false;
    bool isEnabled = true;
    bool consent = false;
    bool isAdvertiserTrackingEnabled = false;
    // One queue for both event kinds, so their relative order survives: design, progress, design
    // is sent in that order.
    std::deque<QueuedEvent> queuedEvents;
};

GameAnalyticsState& GameAnalyticsSdkState() {
    static GameAnalyticsState state;
    return state;
}

// Copies the parameters because a queued event can outlive the caller's object; a null pointer
// becomes an absent value.
std::optional<EventParams> CopyOf(const EventParams* params) {
    return params ? std::optional<EventParams>(*params) : std::nullopt;
}

Sdk::Args FieldsJson(const std::optional<EventParams>& fields) { return fields ? fields->ToJson() : Sdk::Args(nullptr); }

}  // namespace

Sdk::Args GameAnalyticsWrapper::ProgressEvent::ToJson() const {
    Sdk::Args out = Sdk::Args::object();
    out["status"] = std::string(Sdk::ToText(status));
    out["progress"] = progress;
    // An absent score is written as null, which keeps it distinct from a score of 0.
    out["score"] = score ? Sdk::Args(*score) : Sdk::Args(nullptr);
    out["customFields"] = FieldsJson(customFields);
    return out;
}

void GameAnalyticsWrapper::ProgressEvent::Track() const {
    // Missing custom fields are passed as a default Args rather than the explicit null that ToJson
    // writes for the log.
    Sdk::GameAnalytics::NewProgressionEvent(status, progress, score, customFields ? customFields->ToJson() : Sdk::Args());
}

Sdk::Args GameAnalyticsWrapper::DesignEvent::ToJson() const {
    Sdk::Args out = Sdk::Args::object();
    out["eventName"] = eventName;
    out["eventValue"] = eventValue ? Sdk::JsonNumber(*eventValue) : Sdk::Args(nullptr);
    out["customFields"] = FieldsJson(customFields);
    return out;
}

void GameAnalyticsWrapper::DesignEvent::Track() const {
    Sdk::GameAnalytics::NewDesignEvent(eventName, eventValue, customFields ? customFields->ToJson() : Sdk::Args());
}

void GameAnalyticsWrapper::PrepareGameAnalytics(const HalvixFrameworkSettings* settings) {
    Engine::Debug::Log("[HalvixFramework] Preparing GameAnalytics!");
    // Trimmed so that stray whitespace around a key in the settings does not become part of it.
    const std::string gameKey = std::string(Engine::Trim(SettingsReads::GameAnalyticsGameKey(settings)));
    const std::string secretKey = std::string(Engine::Trim(SettingsReads::GameAnalyticsSecretKey(settings)));
    const std::string& build = Engine::Application::buildNumber();

    Sdk::GameAnalyticsSettings& sdk = Sdk::GameAnalytics::Settings();
    sdk.UpdateKeys(Engine::RuntimePlatform::IPhonePlayer, gameKey, secretKey);
    // The iOS entry is filled in on every platform, with the same key pair that Android uses.
    sdk.AddPlatform(Engine::RuntimePlatform::IPhonePlayer).build = build;
    if (Engine::Application::platform() == Engine::RuntimePlatform::Android) {
        sdk.UpdateKeys(Engine::RuntimePlatform::Android, gameKey, secretKey);
        sdk.AddPlatform(Engine::RuntimePlatform::Android).build = build;
    } else {
        // Outside Android the entry is removed, so none is left over in the settings.
        sdk.RemovePlatform(Engine::RuntimePlatform::Android);
    }
    sdk.submitFpsAverage = false;
    sdk.submitFpsCritical = false;
    sdk.submitErrors = false;
    sdk.infoLogBuild = false;
    sdk.infoLogEditor = false;
}

// Returns whether the SDK has been started, not whether tracking is enabled: Init(true) followed
// by Init(false) still returns true, although events are then dropped.
Tasks::Task<bool> GameAnalyticsWrapper::Init(bool consent, bool isAdvertiserTrackingEnabled) {
    GameAnalyticsState& s = GameAnalyticsSdkState();
    s.consent = consent;
    s.isAdvertiserTrackingEnabled = isAdvertiserTrackingEnabled;
    // Has to come before the check below, because it sets isEnabled from consent. A refusal
    // therefore clears the queue and skips startup, and a later Init(true) can still start the
    // SDK.
    SetConsent(consent);
    if (s.isEnabled && !s.isInitialized) {
        // Precedes the drain, since the pending events need a started SDK.
        Sdk::GameAnalytics::Initialize();
        Engine::Debug::Log("[HalvixFramework] GameAnalytics initialized, tracking pending events: " +
                           Engine::ToText(s.queuedEvents.size()));
        while (!s.queuedEvents.empty()) {
            // Taken out before it is tracked, so the queue no longer holds the event while Track
            // runs.
            QueuedEvent e = std::move(s.queuedEvents.front());
            s.queuedEvents.pop_front();
            // Calls the Track of whichever event type the variant holds. A new event type needs a
            // Track method with no arguments to fit in here.
            std::visit([](const auto& event) { event.Track(); }, e);
        }
        // Set after the drain, so an event tracked while the loop runs joins the back of the queue
        // and is sent by the same loop, in order.
        s.isInitialized = true;
    }
    co_return s.isInitialized;
}

void GameAnalyticsWrapper::TrackProgressEvent(ProgressionStatus status, std::string_view progress,
                                              std::optional<int> score, const EventParams* extraParams) {
    GameAnalyticsState& s = GameAnalyticsSdkState();
    // Without consent the event is dropped here, not saved for later.
    if (!s.isEnabled) return;
    ProgressEvent e{status, std::string(progress), score, CopyOf(extraParams)};
    if (s.isInitialized) {
        Engine::Debug::Log("[HalvixFramework] GameAnalytics event sent => progressEvent:" + detail::JsonText(e.ToJson()));
        e.Track();
    } else {
        Engine::Debug::Log("[HalvixFramework] GameAnalytics event queued => ProgressEvent:" + detail::JsonText(e.ToJson()));
        // Wrapped in the variant so that both event kinds share the queue.
        detail::Enqueue(s.queuedEvents, QueuedEvent(std::move(e)), "GameAnalytics");
    }
}

void GameAnalyticsWrapper::TrackDesignEvent(std::string_view eventName, std::optional<float> eventValue,
                                            const EventParams* extraParams) {
    GameAnalyticsState& s = GameAnalyticsSdkState();
    // The same send, queue or drop choice as in TrackProgressEvent.
    if (!s.isEnabled) return;
    DesignEvent e{std::string(eventName), eventValue, CopyOf(extraParams)};
    if (s.isInitialized) {
        Engine::Debug::Log("[HalvixFramework] GameAnalytics event sent => DesignEvent:" + detail::JsonText(e.ToJson()));
        e.Track();
    } else {
        Engine::Debug::Log("[HalvixFramework] GameAnalytics event queued => DesignEvent:" + detail::JsonText(e.ToJson()));
        detail::Enqueue(s.queuedEvents, QueuedEvent(std::move(e)), "GameAnalytics");
    }
}

// Takes effect at any time, before or after startup. Granting consent here re-enables tracking but
// does not start the SDK; that is left to Init.
void GameAnalyticsWrapper::SetConsent(bool consent) {
    GameAnalyticsState& s = GameAnalyticsSdkState();
    s.consent = consent;
    s.isEnabled = consent;
    // Events collected before the refusal are discarded and do not return if consent is given
    // later.
    if (!consent) s.queuedEvents.clear();
    // Frame rate and error submission follow consent, so granting it turns on what
    // PrepareGameAnalytics set to false.
    Sdk::GameAnalytics::SetSubmitFpsAverage(consent);
    Sdk::GameAnalytics::SetSubmitFpsCritical(consent);
    Sdk::GameAnalytics::SetSubmitErrors(consent);
    Engine::Debug::Log(Engine::Format("[HalvixFramework] {0} Consent:{1}!",
                                      consent ? "Enabling GameAnalytics." : "Disabling GameAnalytics.", consent));
}

bool GameAnalyticsWrapper::IsInitialized() { return GameAnalyticsSdkState().isInitialized; }

std::size_t GameAnalyticsWrapper::QueuedCount() { return GameAnalyticsSdkState().queuedEvents.size(); }

// Forgets consent and pending events but does not stop the SDK, so the next Init with consent
// calls Initialize again.
void GameAnalyticsWrapper::Reset() { GameAnalyticsSdkState() = GameAnalyticsState{}; }

}  // namespace HalvixGames::Framework::Analytics
