/*
 * Hands out the framework settings, or null while no engine runtime is current, so callers need
 * fallback values.
 */
#include "runner/RunnerSettingsSource.h"

#include "engine/runtime.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkSettings.h"

namespace HalvixGames {

HalvixFrameworkSettings* RunnerSettingsSource() {
    if (Engine::Runtime::Current() == nullptr) return nullptr;
    return &Framework::HalvixFramework::Settings();
}

}  // namespace HalvixGames
