#pragma once
// Binds the day-index tracker and the analytics hub: one shared instance each, the hub also as a per-frame
// tickable. The hub gets the settings bound in the container and the tracker.

#include <string_view>

#include "inject/installer.h"

namespace HalvixGames::Framework::Analytics {

class AnalyticsInstaller : public Inject::Installer<AnalyticsInstaller> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Analytics.AnalyticsInstaller";
    /// Adds the bindings to container(). Run through Install(container).
    void InstallBindings() override;
};

}  // namespace HalvixGames::Framework::Analytics
