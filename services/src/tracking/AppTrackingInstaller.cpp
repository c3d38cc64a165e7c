/*
 * Registers AppTrackingService under its own type and its interfaces as one shared instance, built
 * by a factory that takes its settings from the resolving container.
 */
#include "services/tracking/AppTrackingInstaller.h"

#include <memory>

#include "../common/SettingsReads.h"
#include "services/tracking/AppTrackingService.h"

namespace HalvixGames::Framework::AppTracking {

void AppTrackingInstaller::InstallBindings() {
    container()
        .BindInterfacesAndSelfTo<AppTrackingService>()
        .FromMethod([](Inject::Container& in) { return std::make_unique<AppTrackingService>(SettingsReads::From(in)); })
        .AsSingle();
}

}  // namespace HalvixGames::Framework::AppTracking
