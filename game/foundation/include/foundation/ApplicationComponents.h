#pragma once
// Small scene components of the application's life: an object kept only on chosen platforms, and an object
// kept across scene changes. Main thread only.

#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/registry.h"

namespace HalvixGames {

/// When it wakes, its object stays active exactly when (iPhone and isIOS) or (Android and isAndroid);
/// otherwise the object is deactivated.
class PlatformDependencyHandler : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PlatformDependencyHandler";

    /// Sets the object's active flag for the running platform.
    void Awake() override;

    bool isIOS = false;
    bool isAndroid = false;

    static void Describe(Engine::TypeBuilder<PlatformDependencyHandler>& t) {
        t.Name(std::string(kTypeName))
            .Field("isIOS", &PlatformDependencyHandler::isIOS)
            .Field("isAndroid", &PlatformDependencyHandler::isAndroid);
    }
};

/// Marks its scene object (a root) to survive scene changes when it wakes.
class PersistAcrossScenes : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PersistAcrossScenes";

    void Awake() override;

    static void Describe(Engine::TypeBuilder<PersistAcrossScenes>& t) { t.Name(std::string(kTypeName)); }
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::PlatformDependencyHandler);
HX_REGISTER(HalvixGames::PersistAcrossScenes);
