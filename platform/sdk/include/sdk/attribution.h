#pragma once
// Offline stand-in of the attribution SDK: start with a configuration, event tokens, ad revenue and the
// device identifiers. Every call is recorded (the app token masked); names in sdk/faults.h.
// Main thread only; every call may be made from inside callbacks.

#include <optional>
#include <string>
#include <string_view>

namespace Sdk {

enum class AttributionEnvironment { Sandbox, Production };
/// "Sandbox", "Production".
std::string_view ToText(AttributionEnvironment environment);

enum class AttributionLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };
/// Member name ("Verbose", ..., "Suppress").
std::string_view ToText(AttributionLogLevel level);

/// Start configuration.
struct AttributionConfig {
    std::string appToken;  ///< a secret of the app: recorded masked
    AttributionEnvironment environment = AttributionEnvironment::Sandbox;
    AttributionLogLevel logLevel = AttributionLogLevel::Info;
    bool allowSuppressLogLevel = false;  ///< Suppress is honoured only when allowed
    bool sendInBackground = false;
    bool preinstallTracking = false;
};

class Attribution {
public:
    static constexpr const char* kTypeName = "Sdk.Attribution";
    /// The ad-revenue source value this SDK expects for the ad-mediation SDK in use.
    static constexpr const char* kMediationRevenueSource = "mediation_sdk";
    /// The device id it reports once started, unless a test set another.
    static constexpr const char* kDefaultAdid = "0a1b2c3d4e5f60718293a4b5c6d7e8f9";
    /// The advertising id it reports unless a test set another.
    static constexpr const char* kDefaultIdfa = "00000000-0000-0000-0000-000000000000";

    /// Starts the SDK (a second start is recorded and changes nothing).
    static void Start(const AttributionConfig& config);
    /// One event with an event token.
    static void TrackEvent(std::string_view eventToken);
    /// One ad-revenue record.
    static void TrackAdRevenue(std::string_view source, double revenue, std::string_view currency,
                               std::string_view network, std::string_view adUnit, std::string_view placement);
    /// The SDK's device identifier: none before Start (or when a test set none).
    static std::optional<std::string> GetAdid();
    /// The advertising identifier as the SDK reports it.
    static std::string GetIdfa();

    /// Test control: whether Start ran.
    static bool IsStarted();
    /// Test control: the configuration of the first Start, if any.
    static const std::optional<AttributionConfig>& Config();
    /// Test control: the device id reported after Start (nullopt: none).
    static void SetAdid(std::optional<std::string> adid);
    /// Test control: the advertising id reported.
    static void SetIdfa(std::string idfa);
};

}  // namespace Sdk
