#pragma once
// The game's set-up of the engine. Its start-up hook (before the first scene) filters the engine log to
// warnings and errors; the service itself, woken with the game's first scene, sets the frame rate, the tween
// capacity and the screen's sleep, and tells the framework that the game has loaded. It does not wait for
// the framework before or after that call.

#include <string_view>

#include "engine/registry.h"
#include "foundation/BaseService.h"

namespace HalvixGames {

class ApplicationService : public BaseService<ApplicationService> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ApplicationService";

    /// Tweens and sequences reserved when the service initialises.
    static constexpr int kTweenCapacity = 250;
    static constexpr int kSequenceCapacity = 100;

    /// Start-up hook (before the first scene): the engine log's filter becomes Warning, so information lines
    /// are not printed while warnings and errors are. (The engine loads scenes at one priority; nothing to set.)
    static void RunTimeInitialize();

    /// Base first; then the frame rate, the tween capacity, the screen never sleeping, and
    /// HalvixFramework::GameLoadCompleted. Runs each time a new instance initialises.
    void Initialize() override;
    /// Base only.
    void DeInitialize() override {}

    /// 30 frames per second on a single-core device with a screen at most 600 pixels wide, else 60.
    static void SetFrameRate();
    /// The frame rate SetFrameRate chooses for these device facts.
    static int ChooseFrameRate(int processorCount, int screenWidth);

    /// The running platform is Android / an iPhone (read from the application facts).
    static bool Android();
    static bool iOS();
    /// True when the network is reachable by any means.
    static bool HasInternetReachability();
    /// Unloads the assets nothing references any more, then a full memory collection. No code calls it.
    void CollectGarbage();

    static void Describe(Engine::TypeBuilder<ApplicationService>& t) { t.Name(std::string(kTypeName)); }
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::ApplicationService);
