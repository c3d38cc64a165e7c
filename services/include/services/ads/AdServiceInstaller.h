#pragma once
// Binds the advertisement service and its three units as single instances: each unit with the running
// platform's ad-unit id from the settings (and its auto-show or auto-fetch flag), then the service, so that
// the container resolves AdService afterwards. The framework handler runs it at the start-up step
// "ads_service_install". Without a mediation SDK in the build the offline units and service are bound.

#include <string_view>

#include "inject/installer.h"

namespace HalvixGames::Framework::Ads {

class AdServiceInstaller : public Inject::Installer<AdServiceInstaller> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Ads.AdServiceInstaller";
    /// Label of the mediation whose classes are bound.
    static constexpr std::string_view kMediation = "Offline";

    /// Adds the bindings to container(); the analytics hub and the rating service are taken from it when
    /// bound. Run through Install(container).
    void InstallBindings() override;
};

}  // namespace HalvixGames::Framework::Ads
