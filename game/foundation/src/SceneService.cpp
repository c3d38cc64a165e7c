/*
 * Loads and unloads scenes additively in coroutines and keeps the loaded ones in an ordered list
 * whose positions serve as slots. Requests pass through LoadScene and StartLoad to LoadRoutine,
 * either directly or inside PanelRoutine, which shows a cover first and hides it once the new
 * scene reports activation or a timer runs out. Routines interleave at every co_await, so the
 * lists of names, operations and slots are shared state that has to be checked again after a wait.
 * Engine load and unload signals are passed on as the service's own events between Initialize and
 * DeInitialize.
 */
#include "foundation/SceneService.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "effects/pool.h"
#include "engine/log.h"
#include "engine/memory.h"
#include "engine/runtime.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkSettings.h"
#include "tasks/delayed_call.h"
#include "tasks/waits.h"

namespace HalvixGames {

namespace {

// The static is built at the first call, so a source can be installed before any service object
// exists.
SceneService::CoverSource& CoverSourceSlot() {
    static SceneService::CoverSource source;
    return source;
}

SceneService::InterstitialRequest& InterstitialSlot() {
    static SceneService::InterstitialRequest request;
    return request;
}

// The source is asked on each call and the pointer is not kept, so a cover that goes away shows up
// as null to the waits that poll this.
ILoadingCover* CurrentCover() {
    const SceneService::CoverSource& source = CoverSourceSlot();
    return source ? source() : nullptr;
}

}  // namespace

void SceneService::SetLoadingCoverSource(CoverSource source) { CoverSourceSlot() = std::move(source); }

void SceneService::SetInterstitialRequest(InterstitialRequest request) { InterstitialSlot() = std::move(request); }

// A scene that is present but still loading does not count as open.
bool SceneService::IsSceneOpen(std::string_view sceneNameOrPath) {
    for (int i = 0; i < Engine::SceneManager::sceneCount(); ++i) {
        const Engine::Scene* s = Engine::SceneManager::GetSceneAt(i);
        if (s != nullptr && s->isLoaded() && (s->name() == sceneNameOrPath || s->path() == sceneNameOrPath))
            return true;
    }
    return false;
}

bool SceneService::IsSceneValid(std::string_view sceneNameOrPath) {
    if (sceneNameOrPath.empty()) return false;
    for (int i = 0; i < Engine::SceneManager::sceneCountInBuildSettings(); ++i) {
        const std::string path = Engine::SceneManager::GetScenePathByBuildIndex(i);
        if (path == sceneNameOrPath || Engine::SceneManager::SceneNameFromPath(path) == sceneNameOrPath) return true;
    }
    return false;
}

// Compares with the exact string of the request: a load started by path is found by that path, not
// by the scene's name.
bool SceneService::IsSceneLoading(std::string_view sceneNameOrPath) const {
    return std::find(loadingScenes_.begin(), loadingScenes_.end(), sceneNameOrPath) != loadingScenes_.end();
}

// An empty result stands for "no game scene"; callers test for it before comparing or loading.
std::string SceneService::GameScenePath() {
    HalvixSettings* settings = Settings();
    return settings ? settings->GameScene().ScenePath() : std::string();
}

// This check gives an early answer only. The name is listed by LoadRoutine after its waits, so
// that routine checks again.
void SceneService::LoadScene(std::string_view sceneName, int sceneOrderIndex, bool showLoading) {
    if (IsSceneLoading(sceneName)) {
        Engine::Debug::Log(std::string(sceneName) + " is already loading!");
        return;
    }
    StartLoad(std::string(sceneName), sceneOrderIndex, showLoading);
}

void SceneService::StartLoad(const std::string& sceneName, int slot, bool showLoading) {
    // LoadRoutine casts the slot to an unsigned index; -1 would become a huge number, skip the
    // unloading and still append the scene.
    if (slot < 0) {
        Engine::Debug::LogError("SceneService: slot " + std::to_string(slot) + " is not a scene slot; " + sceneName +
                                " is not loaded.");
        return;
    }
    if (showLoading) {
        Tasks::StartRoutine(Tasks::Owner(this), PanelRoutine(sceneName, slot));
    } else {
        Tasks::StartRoutine(Tasks::Owner(this), LoadRoutine(sceneName, slot));
    }
}

// With an ad, the reload happens in the callback, so nothing is loaded until the ad side calls it.
// Without one, CleanAndReload runs at once.
void SceneService::LoadGameScene(bool showAds) {
    if (showAds && Framework::HalvixFramework::Settings().HasAdOnGameSceneReload()) {
        Framework::Analytics::EventParams parameters;
        parameters.Add("placementID", std::string(kReloadPlacement));
        LevelService* levels = Halvix::GetService<LevelService>();
        ILevel* level = levels ? levels->CurrentLevel() : nullptr;
        parameters.Add("level", level ? level->ID() : std::string());
        parameters.Add("levelIndex", levels ? levels->CurrentLevelNumber() : 0);
        // The callback may run much later, so it reaches the service through the Ref and does
        // nothing if that yields null.
        Engine::Ref<SceneService> self(this);
        auto done = [self](bool watched) {
            if (SceneService* s = self.get()) s->CleanAndReload(watched);
        };
        // An installed request takes the place of the framework's own call and is the one that
        // receives the event parameters.
        if (const InterstitialRequest& request = InterstitialSlot()) {
            request(kReloadPlacement, parameters, done);
        } else {
            Framework::HalvixFramework::ShowInterstitial(kReloadPlacement, done);
        }
        return;
    }
    CleanAndReload(false);
}

// With the game scene, this only sets the flag and reloads the game scene. Otherwise the meta
// scene is loaded for slot 1, which leaves the scene in slot 0 open.
void SceneService::LoadMetaScene(bool withGameScene) {
    if (withGameScene) {
        Effects::ObjectPool::DespawnAllPools();
        ShouldLoadMetaScene = true;
        LoadGameScene(false);
        return;
    }
    HalvixSettings* settings = Settings();
    if (settings == nullptr || settings->MetaScene().empty()) {
        Engine::Debug::LogError("SceneService: no meta scene is set in the game settings; nothing is loaded.");
        return;
    }
    LoadScene(settings->MetaScene().ScenePath(), 1, true);
}

// The reload is the same whether or not the ad was watched. Pools are despawned before LoadScene
// can start unloading the old scene.
void SceneService::CleanAndReload(bool isWatched) {
    (void)isWatched;
    Effects::ObjectPool::DespawnAllPools();
    const std::string gameScene = GameScenePath();
    if (gameScene.empty()) {
        Engine::Debug::LogError("SceneService: no game scene is set in the game settings; nothing is reloaded.");
        return;
    }
    LoadScene(gameScene, 0, true);
}

// Takes the name by value because the coroutine outlives the caller's string. Slots are emptied
// before the new load starts, and the scene joins the list only after it has loaded.
Tasks::Routine SceneService::LoadRoutine(std::string sceneName, int slot) {
    if (!IsSceneValid(sceneName)) {
        Engine::Debug::Log(sceneName + " is not a valid scene!");
        co_return;
    }
    const auto slotIndex = static_cast<std::size_t>(slot);
    // With scenes A, B, C and slot 1, C and then B are unloaded, A stays, and the new scene is
    // appended at index 1. A slot past the end unloads nothing.
    if (slotIndex < activeScenes_.size() && IsSceneOpen(activeScenes_[slotIndex])) {
        // Empty every slot from this one on, the highest first.
        for (std::size_t i = activeScenes_.size(); i-- > slotIndex;) {
            if (i >= activeScenes_.size()) continue;  // another routine emptied it meanwhile
            // A copy is needed, since the erase below destroys the element while the name is still
            // in use.
            const std::string unloading = activeScenes_[i];
            Engine::AsyncOperationPtr op = Engine::SceneManager::UnloadSceneAsync(unloading);
            // Erased before the wait, so other routines no longer see this scene as holding a
            // slot.
            activeScenes_.erase(std::find(activeScenes_.begin(), activeScenes_.end(), unloading));
            if (op) {
                Engine::AsyncOperationPtr waited = op;
                auto unloaded = Tasks::WaitUntil([waited] { return waited->isDone(); });
                co_await unloaded;
            }
        }
    }
    // Another routine may have begun the same load during the waits above. No wait separates this
    // check from the push_back, so two routines cannot both pass it.
    if (IsSceneLoading(sceneName)) {
        Engine::Debug::Log(sceneName + " is already loading!");
        co_return;
    }
    loadingScenes_.push_back(sceneName);
    Engine::AsyncOperationPtr op = Engine::SceneManager::LoadSceneAsync(sceneName, Engine::LoadSceneMode::Additive);
    if (op) {
        // Listed so that other routines finishing their loads hold back until this one is done
        // too.
        loadingOperations_.push_back(op);
        Engine::AsyncOperationPtr waited = op;
        auto loadedWait = Tasks::WaitUntil([waited] { return waited->isDone(); });
        co_await loadedWait;
        loadingOperations_.erase(std::remove(loadingOperations_.begin(), loadingOperations_.end(), op),
                                 loadingOperations_.end());
    }
    // The name is removed on success and on failure alike; left behind, it would make every later
    // request for this scene be refused.
    if (auto it = std::find(loadingScenes_.begin(), loadingScenes_.end(), sceneName); it != loadingScenes_.end())
        loadingScenes_.erase(it);
    if (!op || op->failed()) {
        // A scene that did not load takes no slot.
        Engine::Debug::LogError("SceneService: " + sceneName + " failed to load.");
        co_return;
    }
    activeScenes_.push_back(sceneName);
    // The scene becomes active only when no listed load is pending. This routine's own operation
    // is already off the list, so a lone load passes at once.
    auto othersDone = Tasks::WaitUntil([this] {
        return std::all_of(loadingOperations_.begin(), loadingOperations_.end(),
                           [](const Engine::AsyncOperationPtr& o) { return !o || o->isDone(); });
    });
    co_await othersDone;
    // The request may have been a name or a path, so both lookups are tried. The scene can also
    // have been unloaded during the wait, hence the test below.
    Engine::Scene* loaded = Engine::SceneManager::GetSceneByName(sceneName);
    if (loaded == nullptr) loaded = Engine::SceneManager::GetSceneByPath(sceneName);
    if (loaded != nullptr && loaded->isLoaded()) {
        Engine::SceneManager::SetActiveScene(loaded);
        Framework::HalvixFramework::SetCurrentScene(loaded->name());
    }
    Engine::GC::Collect();
    Engine::AssetMemory::UnloadUnusedAssets();  // not waited for
    Engine::GC::Collect();
    Engine::Debug::Log("SceneService: UnloadUnusedAssets");
}

Tasks::Routine SceneService::PanelRoutine(std::string sceneName, int slot) {
    // The cover never shows before the fourth frame of the application.
    auto fourthFrame = Tasks::WaitUntil([] { return Engine::Time::frameCount() > 3; });
    co_await fourthFrame;
    if (ILoadingCover* cover = CurrentCover()) {
        if (!cover->IsVisible()) cover->Show();
        // Polls the current cover anew, so a cover removed meanwhile ends the wait instead of
        // blocking the load.
        auto shown = Tasks::WaitUntil([] {
            ILoadingCover* c = CurrentCover();
            return c == nullptr || c->IsVisible();
        });
        co_await shown;
    }
    // Cleared before the load, because the new scene's SceneActivationHandler may set it while
    // loading; clearing it later would lose that signal.
    IsSceneActivated = false;
    // Each routine owns its timer: a late timer of an earlier load never ends this wait.
    const int generation = ++activationGeneration_;
    // Shared ownership lets the timer write safely even if this routine has already ended.
    auto timedOut = std::make_shared<bool>(false);
    // The time runs from before the load, so it covers loading and activation together, but it
    // does not cut LoadRoutine short. If timer 1 fires while generation 2 is current, it releases
    // only routine 1 and leaves the shared flag alone.
    Tasks::AddDelay(Tasks::Owner(this), kActivationTimeout, [this, generation, timedOut] {
        *timedOut = true;
        if (generation == activationGeneration_) IsSceneActivated = true;
    });
    Tasks::Routine load = LoadRoutine(sceneName, slot);
    co_await std::move(load);
    // A load that was refused or failed arrives here as well; the timer then makes sure the cover
    // is taken down.
    auto activated = Tasks::WaitUntil([this, timedOut] { return IsSceneActivated || *timedOut; });
    co_await activated;
    if (ILoadingCover* cover = CurrentCover()) {
        cover->Hide();
        auto hidden = Tasks::WaitWhile([] {
            ILoadingCover* c = CurrentCover();
            return c != nullptr && c->IsVisible();
        });
        co_await hidden;
    }
}

void SceneService::HandleSceneLoaded(Engine::Scene& scene) {
    const std::string gameScene = GameScenePath();
    // The game scene event comes before the general one. The empty test keeps a scene without a
    // path from matching an unset game scene.
    if (!gameScene.empty() && scene.path() == gameScene) OnGameSceneLoaded.Raise(scene);
    OnSceneLoaded.Raise(scene);
}

void SceneService::HandleSceneUnloaded(Engine::Scene& scene) {
    const std::string gameScene = GameScenePath();
    if (!gameScene.empty() && scene.path() == gameScene) OnGameSceneUnLoaded.Raise(scene);
    OnSceneUnLoaded.Raise(scene);
}

void SceneService::Initialize() {
    BaseService<SceneService>::Initialize();
    // Connected before the permanent scenes are loaded, so their load events are passed on too.
    loadedConnection_ =
        Engine::SceneManager::sceneLoaded().Connect([this](Engine::Scene& s, Engine::LoadSceneMode) { HandleSceneLoaded(s); });
    unloadedConnection_ = Engine::SceneManager::sceneUnloaded().Connect([this](Engine::Scene& s) { HandleSceneUnloaded(s); });
    HalvixSettings* settings = Settings();
    if (settings == nullptr) {
        Engine::Debug::LogError("SceneService: there are no game settings; no scene is loaded.");
        return;
    }
    // These loads bypass activeScenes_, so emptying slots does not touch them. Scenes already open
    // are skipped to avoid a second copy.
    for (const SceneReference& permanent : settings->PermanentScenes()) {
        const std::string& path = permanent.ScenePath();
        if (!IsSceneOpen(path) && IsSceneValid(path))
            Engine::SceneManager::LoadScene(path, Engine::LoadSceneMode::Additive);
    }
    if (settings->InitialScene().empty()) {
        Engine::Debug::LogError("SceneService: no initial scene is set in the game settings; nothing is loaded.");
        return;
    }
    Tasks::StartRoutine(Tasks::Owner(this), PanelRoutine(settings->InitialScene().ScenePath(), 0));
}

void SceneService::DeInitialize() {
    // Both handlers capture this service, so they are cut off before the base class tears it down.
    loadedConnection_.Disconnect();
    unloadedConnection_.Disconnect();
    BaseService<SceneService>::DeInitialize();
}

// Gives the signal PanelRoutine waits for, letting a scene with this component uncover itself
// before the timeout.
void SceneActivationHandler::Awake() {
    if (SceneService* scenes = Halvix::GetService<SceneService>()) scenes->IsSceneActivated = true;
}

}  // namespace HalvixGames
