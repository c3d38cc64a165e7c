/*
 * Forwards attribution events, ad revenue and device id requests to the attribution SDK. It keeps
 * no queue or started flag of its own, so Init has to run before tracking calls can count on a
 * configured SDK.
 */
#include "services/analytics/AdjustWrapper.h"

#include "../common/SettingsReads.h"
#include "sdk/attribution.h"

namespace HalvixGames::Framework::Analytics {

void AdjustWrapper::Init() {
    Sdk::AttributionConfig config;
    // The token is read through SettingsReads::Resource(), so the caller supplies no settings.
    config.appToken = SettingsReads::AttributionAppToken(SettingsReads::Resource());
    config.environment = Sdk::AttributionEnvironment::Production;
    config.logLevel = Sdk::AttributionLogLevel::Suppress;
    config.allowSuppressLogLevel = true;
    config.sendInBackground = true;
    config.preinstallTracking = true;
    Sdk::Attribution::Start(config);
}

void AdjustWrapper::TrackEvent(std::string_view eventToken) { Sdk::Attribution::TrackEvent(eventToken); }

// The amount must already be in kRevenueCurrency; nothing is converted here.
void AdjustWrapper::TrackMaxAdRevenue(double revenue, std::string_view networkName, std::string_view adUnit,
                                      std::string_view placement) {
    Sdk::Attribution::TrackAdRevenue(Sdk::Attribution::kMediationRevenueSource, revenue, kRevenueCurrency, networkName,
                                     adUnit, placement);
}

// Callers must handle an absent id, whereas GetIDFA returns a plain string.
std::optional<std::string> AdjustWrapper::GetAdjustDeviceId() { return Sdk::Attribution::GetAdid(); }

std::string AdjustWrapper::GetIDFA() { return Sdk::Attribution::GetIdfa(); }

}  // namespace HalvixGames::Framework::Analytics
