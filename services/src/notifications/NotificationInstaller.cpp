/*
 * Binds NotificationService, under its interfaces and its own type, as a single instance that a
 * factory builds from the settings read out of the container.
 */
#include "services/notifications/NotificationInstaller.h"

#include <memory>

#include "../common/SettingsReads.h"
#include "services/notifications/NotificationService.h"

namespace HalvixGames::Framework::Notifications {

void NotificationInstaller::InstallBindings() {
    container()
        .BindInterfacesAndSelfTo<NotificationService>()
        .FromMethod([](Inject::Container& in) { return std::make_unique<NotificationService>(SettingsReads::From(in)); })
        .AsSingle();
}

}  // namespace HalvixGames::Framework::Notifications
