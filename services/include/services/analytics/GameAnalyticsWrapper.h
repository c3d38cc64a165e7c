#pragma once
// Game analytics: progression and design events, queued until Init starts the SDK and sent in arrival order
// then; dropped once consent was withdrawn. Engine log lines begin "[HalvixFramework] ". The game and
// secret keys are handed to the SDK's settings and never logged.
// Class-wide state for the whole process (Reset forgets it). Main thread only; every member is
// callback-safe.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/game_analytics.h"
#include "services/analytics/EventParams.h"
#include "tasks/task.h"

class HalvixFrameworkSettings;

namespace HalvixGames::Framework::Analytics {

class GameAnalyticsWrapper {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Analytics.GameAnalyticsWrapper";
    using ProgressionStatus = Sdk::ProgressionStatus;

    /// A queued progression event.
    struct ProgressEvent {
        ProgressionStatus status = ProgressionStatus::Undefined;
        std::string progress;
        std::optional<int> score;
        std::optional<EventParams> customFields;
        Sdk::Args ToJson() const;
        void Track() const;
    };
    /// A queued design event.
    struct DesignEvent {
        std::string eventName;
        std::optional<float> eventValue;
        std::optional<EventParams> customFields;
        Sdk::Args ToJson() const;
        void Track() const;
    };

    /// Before the SDK starts: "[HalvixFramework] Preparing GameAnalytics!", the running platform's trimmed
    /// game and secret keys of the settings into the SDK's platform entries (the Android entry only on
    /// Android, removed elsewhere), the application's build number, and no automatic frame-rate or error
    /// reports and no info logging. Null settings give empty keys.
    static void PrepareGameAnalytics(const HalvixFrameworkSettings* settings);
    /// Stores the flags and consent; with consent and not yet started, starts the SDK and sends the queue.
    /// Completes at once with whether the SDK is started; an SDK failure faults the task.
    static Tasks::Task<bool> Init(bool consent, bool isAdvertiserTrackingEnabled);
    static void TrackProgressEvent(ProgressionStatus status, std::string_view progress, std::optional<int> score,
                                   const EventParams* extraParams);
    static void TrackDesignEvent(std::string_view eventName, std::optional<float> eventValue,
                                 const EventParams* extraParams);
    /// Stores consent and sets the SDK's submission switches to it; false empties the queue and drops every
    /// later event.
    static void SetConsent(bool consent);

    /// True once Init started the SDK.
    static bool IsInitialized();
    /// Events waiting for the SDK.
    static std::size_t QueuedCount();
    /// Forgets the class-wide state (as a fresh process).
    static void Reset();
};

}  // namespace HalvixGames::Framework::Analytics
