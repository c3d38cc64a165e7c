#pragma once
// Binds RatingService as one shared instance with the settings bound in the container.

#include <string_view>

#include "inject/installer.h"

namespace HalvixGames::Framework::Rating {

class RatingInstaller : public Inject::Installer<RatingInstaller> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Rating.RatingInstaller";
    /// Adds the binding to container(). Run through Install(container).
    void InstallBindings() override;
};

}  // namespace HalvixGames::Framework::Rating
