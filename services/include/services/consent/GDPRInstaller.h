#pragma once
// Binds HalvixGDPRService as one shared instance with the container's signal bus and popup handler.

#include <string_view>

#include "inject/installer.h"

namespace HalvixGames::Framework::GDPR {

class GDPRInstaller : public Inject::Installer<GDPRInstaller> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.GDPR.GDPRInstaller";
    /// Adds the binding to container(). Run through Install(container).
    void InstallBindings() override;
};

}  // namespace HalvixGames::Framework::GDPR
