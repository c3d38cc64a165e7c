#pragma once
// Binds the advertisement service and its three units as single instances: each unit with the running
// platform's ad-unit id from the settings (and its auto-show or auto-fetch flag), then the service, so that
// the container resolves AdService afterwards. The framework handler runs it at the start-up step
// "ads_service_install".
//
// Each role is bound to the class deriving from it in a module whose name contains the mediation filter
// (ReflectionHelpers): "Max" picks the adapter onto the ad-mediation SDK (the default), "Offline" the
// service and units of a build without it, whose ads never load.

#include <string>
#include <string_view>

#include "inject/installer.h"

namespace HalvixGames::Framework::Ads {

class AdServiceInstaller : public Inject::Installer<AdServiceInstaller> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Ads.AdServiceInstaller";
    static constexpr std::string_view kMaxNamespace = "HalvixGames.Framework.Ads.MaxSdkMediation";
    static constexpr std::string_view kMaxFilter = "Max";
    static constexpr std::string_view kOfflineNamespace = "HalvixGames.Framework.Ads.Offline";
    static constexpr std::string_view kOfflineFilter = "Offline";

    /// Adds the bindings to container(); the analytics hub and the rating service are taken from it when
    /// bound. Run through Install(container).
    void InstallBindings() override;

    /// Class-wide choice of the mediation for the installs that follow (kMaxFilter or kOfflineFilter).
    static void UseMediation(std::string_view filter);
    /// The filter in use.
    static const std::string& MediationFilter();

    const std::string& namespaceText() const { return namespace_; }
    const std::string& assemblyFilter() const { return filter_; }

private:
    void SetMediationDetails();
    std::string namespace_;
    std::string filter_;
};

}  // namespace HalvixGames::Framework::Ads
