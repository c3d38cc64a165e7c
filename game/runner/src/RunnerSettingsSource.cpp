#include "runner/RunnerSettingsSource.h"

#include <string>

#include "engine/asset.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "framework/HalvixFrameworkSettings.h"

namespace HalvixGames {

HalvixFrameworkSettings* RunnerSettingsSource() {
    // Refs read null once the runtime that owns the asset ends, so a new runtime loads again.
    static Engine::Ref<HalvixFrameworkSettings> cached;
    if (HalvixFrameworkSettings* s = cached.get()) return s;
    if (Engine::Runtime::Current() == nullptr) return nullptr;
    HalvixFrameworkSettings* loaded =
        Engine::Resources::Load<HalvixFrameworkSettings>(HalvixFrameworkSettings::kResourceName);
    if (loaded == nullptr) {
        Engine::Debug::LogError(std::string("Runner: no readable resource \"") +
                                std::string(HalvixFrameworkSettings::kResourceName) +
                                "\"; using the framework settings' code defaults");
        loaded = Engine::ScriptableObject::CreateInstance<HalvixFrameworkSettings>();
    }
    cached = loaded;
    return loaded;
}

}  // namespace HalvixGames
