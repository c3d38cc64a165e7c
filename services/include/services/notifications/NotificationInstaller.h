#pragma once
// Binds NotificationService as one shared instance under its own type and as a per-frame tickable, with the
// settings bound in the container.

#include <string_view>

#include "inject/installer.h"

namespace HalvixGames::Framework::Notifications {

class NotificationInstaller : public Inject::Installer<NotificationInstaller> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Notifications.NotificationInstaller";
    /// Adds the binding to container(). Run through Install(container).
    void InstallBindings() override;
};

}  // namespace HalvixGames::Framework::Notifications
