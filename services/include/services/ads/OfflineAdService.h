#pragma once
// The advertisement service of a build without a mediation SDK: it starts at once, forwards its units'
// events, and its units never load, so interstitial and rewarded requests are refused with the service's
// lines and banner requests do nothing visible.
// Main thread only; every member is callback-safe.

#include <string_view>

#include "engine/event.h"
#include "services/ads/AdService.h"

namespace HalvixGames::Framework::Ads {

class OfflineAdService final : public AdService {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Ads.OfflineAdService";
    static constexpr std::string_view kTag = "OfflineAdService";

    using AdService::AdService;

    std::string_view TAG() const override { return kTag; }
    /// Marks the service started, forwards the units' events and runs the staged loading (nothing loads).
    Tasks::Task<void> Init(Engine::Transform* handlerTransform) override;
    void OnInitialized() override;
    bool ShouldShowConsent() override { return false; }
    void SetConsent(bool consent) override { isConsentGiven_ = consent; }
    /// Banner start by the settings; the units are asked to fetch (they never load).
    Tasks::Task<void> GameReadyToStart() override;

    bool consent() const { return isConsentGiven_; }

private:
    Engine::ScopedConnection interstitialAvailability_;
    Engine::ScopedConnection rewardedAvailability_;
    Engine::ScopedConnection bannerShown_;
    Engine::ScopedConnection bannerFailed_;
};

}  // namespace HalvixGames::Framework::Ads
