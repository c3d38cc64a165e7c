/*
 * Binds the consent service as a single shared instance, built from a signal bus and a popup
 * handler that are each looked up as optional.
 */
#include "services/consent/GDPRInstaller.h"

#include <memory>

#include "framework/HalvixPopupHandler.h"
#include "services/consent/HalvixGDPRService.h"

namespace HalvixGames::Framework::GDPR {

void GDPRInstaller::InstallBindings() {
    container()
        .Bind<HalvixGDPRService>()
        .FromMethod([](Inject::Container& in) {
            return std::make_unique<HalvixGDPRService>(in.TryResolve<Inject::SignalBus>(),
                                                       in.TryResolve<HalvixPopupHandler>());
        })
        .AsSingle();
}

}  // namespace HalvixGames::Framework::GDPR
