#pragma once
// Owner of the game's scenes once the framework has opened the first one: keeps the permanent scenes
// loaded, loads every other scene additively into numbered slots (slot 0: the initial scene, later the game
// scene; slot 1: a scene level or the meta scene), hides each load behind the loading panel until the new
// scene's SceneActivationHandler wakes, and reloads the game scene after every level.
// Lives in a scene that it never unloads itself. Main thread only.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "foundation/BaseService.h"
#include "services/analytics/EventParams.h"
#include "tasks/routine.h"

namespace HalvixGames {

/// The loading cover the scene service shows while it loads. The panel system supplies one (see
/// SceneService::SetLoadingCoverSource); without one loads run uncovered.
class ILoadingCover {
public:
    virtual ~ILoadingCover() = default;
    virtual bool IsVisible() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

class SceneService : public BaseService<SceneService> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.SceneService";
    static constexpr std::string_view kReloadPlacement = "gamescenereloaded_interstitial";
    /// Longest wait for a loaded scene's activation handshake, in game seconds.
    static constexpr double kActivationTimeout = 5.0;

    using CoverSource = std::function<ILoadingCover*()>;
    /// (placement, placement parameters, completion): shows an interstitial and always calls completion once.
    using InterstitialRequest =
        std::function<void(std::string_view, const Framework::Analytics::EventParams&, std::function<void(bool)>)>;

    Engine::Event<Engine::Scene&> OnSceneLoaded;
    Engine::Event<Engine::Scene&> OnSceneUnLoaded;
    Engine::Event<Engine::Scene&> OnGameSceneLoaded;
    Engine::Event<Engine::Scene&> OnGameSceneUnLoaded;

    /// When true the next game scene opens the meta scene instead of the level (unless the user is new).
    bool ShouldLoadMetaScene = false;
    /// The activation handshake flag.
    bool IsSceneActivated = false;

    std::string SaveKeyPrefix() const override { return "Halvix.SceneService"; }

    /// Starts loading sceneName into slot sceneOrderIndex (behind the cover when showLoading). A scene
    /// already loading logs "<name> is already loading!" and is dropped. Returns at once.
    void LoadScene(std::string_view sceneName, int sceneOrderIndex, bool showLoading);
    /// Reloads the game scene into slot 0, after the reload interstitial when showAds and the framework
    /// setting hasAdOnGameSceneReload allow it.
    void LoadGameScene(bool showAds);
    /// withGameScene: returns every pooled object, sets ShouldLoadMetaScene and reloads the game scene
    /// without an advertisement; else loads the meta scene into slot 1.
    void LoadMetaScene(bool withGameScene);
    /// Returns every pooled object to its pool, then loads the game scene into slot 0 behind the cover (the
    /// argument is the advertisement's outcome, unused).
    void CleanAndReload(bool isWatched);
    bool IsSceneLoading(std::string_view sceneNameOrPath) const;
    bool IsAnySceneLoading() const { return !loadingScenes_.empty(); }
    /// True when a loaded scene has this name or path.
    static bool IsSceneOpen(std::string_view sceneNameOrPath);
    /// True when a build-list scene has this path or name.
    static bool IsSceneValid(std::string_view sceneNameOrPath);
    /// The scenes loaded by this service, by slot.
    const std::vector<std::string>& ActiveScenes() const { return activeScenes_; }
    const std::vector<std::string>& LoadingScenes() const { return loadingScenes_; }

    /// Where the loading cover comes from (empty: no cover). Process-wide; tests and the panel system set it.
    static void SetLoadingCoverSource(CoverSource source);
    /// How the reload interstitial is shown (empty: through the framework facade).
    static void SetInterstitialRequest(InterstitialRequest request);

    void Initialize() override;
    void DeInitialize() override;

    static void Describe(Engine::TypeBuilder<SceneService>& t) { t.Name(std::string(kTypeName)); }

private:
    Tasks::Routine LoadRoutine(std::string sceneName, int slot);
    Tasks::Routine PanelRoutine(std::string sceneName, int slot);
    void StartLoad(const std::string& sceneName, int slot, bool showLoading);
    void HandleSceneLoaded(Engine::Scene& scene);
    void HandleSceneUnloaded(Engine::Scene& scene);
    std::string GameScenePath();

    std::vector<Engine::AsyncOperationPtr> loadingOperations_;
    std::vector<std::string> loadingScenes_;
    std::vector<std::string> activeScenes_;
    int activationGeneration_ = 0;
    Engine::ScopedConnection loadedConnection_;
    Engine::ScopedConnection unloadedConnection_;
};

/// Placed in every scene loaded behind the cover: when it wakes it completes the activation handshake.
class SceneActivationHandler : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.SceneActivationHandler";
    void Awake() override;
    static void Describe(Engine::TypeBuilder<SceneActivationHandler>& t) { t.Name(std::string(kTypeName)); }
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::SceneService);
HX_REGISTER(HalvixGames::SceneActivationHandler);
