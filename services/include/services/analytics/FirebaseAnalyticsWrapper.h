#pragma once
// Cloud analytics: events, screen views, user properties and the collection switch. Every call is dropped
// until the cloud app has started (FirebaseAppWrapper::Init). Parameter values go out as their text form.
// Class-wide state for the whole process (Reset forgets it). Main thread only; callback-safe.

#include <functional>
#include <string>
#include <string_view>

#include "engine/event.h"
#include "services/analytics/EventParams.h"

namespace HalvixGames::Framework::Analytics {

class FirebaseAnalyticsWrapper {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Analytics.FirebaseAnalyticsWrapper";

    /// The event with one text parameter per entry, in order.
    static void LogAppEvent(std::string_view key, const EventParams& parameters);
    /// The event without parameters.
    static void LogAppEvent(std::string_view key);
    /// The event "screen_view" with "screen_name" = scene.
    static void SetSceneView(std::string_view scene);
    static void SetUserProperty(std::string_view name, std::string_view value);
    /// Collection on or off, with the engine line "<Enabling|Disabling> Firebase analytics collection.
    /// Consent:<flag>!".
    static void SetConsent(bool consent);
    /// Adds a handler of the cloud messaging token (the handler is kept by the SDK).
    static Engine::EventHandle ListenTokenReceived(std::function<void(const std::string&)> handler);

    static bool IsInitialized();
    /// Set by the cloud app start.
    static void SetInitialized(bool initialized);
    /// Forgets the class-wide state (as a fresh process).
    static void Reset();
};

}  // namespace HalvixGames::Framework::Analytics
