/*
 * Registers the day tracker and the analytics service with the container as single instances, both
 * built from the settings the container yields.
 */
#include "services/analytics/AnalyticsInstaller.h"

#include <memory>

#include "../common/SettingsReads.h"
#include "services/analytics/DayIndexTracker.h"
#include "services/analytics/HalvixAnalytics.h"

namespace HalvixGames::Framework::Analytics {

void AnalyticsInstaller::InstallBindings() {
    Inject::Container& c = container();
    c.Bind<DayIndexTracker>()
        .FromMethod([](Inject::Container& in) { return std::make_unique<DayIndexTracker>(SettingsReads::From(in)); })
        .AsSingle();
    c.BindInterfacesAndSelfTo<HalvixAnalytics>()
        .FromMethod([](Inject::Container& in) {
            // Resolving the tracker here shares the container's single instance instead of
            // creating a second one.
            return std::make_unique<HalvixAnalytics>(SettingsReads::From(in), in.Resolve<DayIndexTracker>());
        })
        .AsSingle();
}

}  // namespace HalvixGames::Framework::Analytics
