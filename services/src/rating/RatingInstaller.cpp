/*
 * Binds RatingService as a single instance that a factory builds from the settings read out of the
 * container.
 */
#include "services/rating/RatingInstaller.h"

#include <memory>

#include "../common/SettingsReads.h"
#include "services/rating/RatingService.h"

namespace HalvixGames::Framework::Rating {

void RatingInstaller::InstallBindings() {
    container()
        .Bind<RatingService>()
        .FromMethod([](Inject::Container& in) { return std::make_unique<RatingService>(SettingsReads::From(in)); })
        .AsSingle();
}

}  // namespace HalvixGames::Framework::Rating
