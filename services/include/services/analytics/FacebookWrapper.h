#pragma once
// Social-network analytics: application events, queued until the SDK has started and sent in arrival order
// then; dropped once consent was withdrawn. Engine log lines begin "[HalvixFramework] ".
// Class-wide state for the whole process (Reset forgets it). Main thread only; every member is
// callback-safe.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "services/analytics/EventParams.h"
#include "tasks/task.h"

namespace HalvixGames::Framework::Analytics {

class FacebookWrapper {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Analytics.FacebookWrapper";
    /// Longest wait of Init for the SDK's start callback, seconds of scaled game time.
    static constexpr double kInitWaitSeconds = 5.0;

    /// One queued application event.
    struct AppEvent {
        std::string logEvent;
        std::optional<float> valueToSum;
        std::optional<EventParams> parameters;
        /// {"logEvent":..,"valueToSum":..,"parameters":{..}} for log lines.
        Sdk::Args ToJson() const;
        /// Hands the event to the SDK.
        void Track() const;
    };

    /// Starts the SDK (unless consent was withdrawn) and waits for its start callback, at most
    /// kInitWaitSeconds; reaching the limit is not an error. Gives whether the SDK reports itself started.
    static Tasks::Task<bool> Init(bool consent, bool isAdvertiserTrackingEnabled);
    /// Sends the event when the SDK has started, queues it while it has not (at most 1000 wait; the oldest
    /// goes first), drops it without consent.
    static void LogAppEvent(std::string_view logEvent, std::optional<float> valueToSum, const EventParams* parameters);
    /// Stores consent; false also empties the queue and drops every later event.
    static void SetConsent(bool consent);

    /// The SDK's own started state.
    static bool IsInitialized();
    /// Events waiting for the SDK.
    static std::size_t QueuedCount();
    /// Forgets the class-wide state (as a fresh process).
    static void Reset();
};

}  // namespace HalvixGames::Framework::Analytics
