#pragma once
// Binds AppTrackingService as one shared instance under IAppTrackingService and under its own type.

#include <string_view>

#include "inject/installer.h"

namespace HalvixGames::Framework::AppTracking {

class AppTrackingInstaller : public Inject::Installer<AppTrackingInstaller> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.AppTracking.AppTrackingInstaller";
    /// Adds the binding to container(). Run through Install(container).
    void InstallBindings() override;
};

}  // namespace HalvixGames::Framework::AppTracking
