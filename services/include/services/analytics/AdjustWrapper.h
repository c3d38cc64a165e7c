#pragma once
// Attribution: start, event tokens, ad revenue and the device identifiers. Calls go straight to the
// attribution SDK, which the framework starts before anything else. The app token comes from the authored
// settings resource "HalvixFrameworkSettings" (read on its own, not the in-memory copy) and is never logged.
// Class-wide; main thread only; every member is callback-safe.

#include <optional>
#include <string>
#include <string_view>

namespace HalvixGames::Framework::Analytics {

class AdjustWrapper {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Analytics.AdjustWrapper";
    /// Currency of every ad-revenue record.
    static constexpr std::string_view kRevenueCurrency = "USD";

    /// Starts the attribution SDK: the running platform's app token, production environment, its own
    /// logging suppressed, sending in the background and pre-install tracking on.
    static void Init();
    /// One attribution event with that token.
    static void TrackEvent(std::string_view eventToken);
    /// One ad-revenue record in USD from the ad-mediation service in use.
    static void TrackMaxAdRevenue(double revenue, std::string_view networkName, std::string_view adUnit,
                                  std::string_view placement);
    /// The SDK's device identifier (none while the SDK has none).
    static std::optional<std::string> GetAdjustDeviceId();
    /// The advertising identifier as the SDK reports it.
    static std::string GetIDFA();
};

}  // namespace HalvixGames::Framework::Analytics
