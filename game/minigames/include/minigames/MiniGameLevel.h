#pragma once
// Mini-game levels: a level loaded from a scene of its own and made of mini-games played one after
// another, each made of steps played one after another. This header holds the level asset, the level
// handler's interface and the level controller the level service uses for such levels; the bases of the
// handler, the mini-games and the steps are in MiniGameHandlers.h.
//
// Flow: the controller loads the level scene into slot 1; the level handler in it registers with the
// controller when it is enabled; the controller gives it the level (Init) and starts the game 0.2 s later;
// the first change to Playing after Init starts mini-game 0, step 0; the last mini-game's end ends the level,
// and the controller wins or fails the game. A level the handler cannot play (another kind of level, an
// empty order, an id with no mini-game, a mini-game with no steps) logs an error and is skipped.
// Main thread only; every member is callback-safe.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "foundation/HalvixSettings.h"
#include "foundation/Levels.h"

namespace HalvixGames {

/// A level made of mini-games.
class MiniGameLevel : public BaseLevel {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.MiniGameSystem.MiniGameLevel";
    /// A kind number for the level; nothing reads it.
    int MiniGameType() const { return miniGameType; }
    /// The scene holding the level's handler, mini-games and steps.
    const SceneReference& MiniGameScene() const { return miniGameScene; }
    /// The mini-game ids in playing order (an id may repeat).
    const std::vector<int>& MiniGameOrder() const { return miniGameOrder; }
    /// Authoring in code (tests).
    void SetMiniGameScene(SceneReference scene) { miniGameScene = std::move(scene); }
    void SetMiniGameOrder(std::vector<int> order) { miniGameOrder = std::move(order); }
    void SetID(std::string value) { id = std::move(value); }

    static void Describe(Engine::TypeBuilder<MiniGameLevel>& t);

private:
    int miniGameType = 0;
    SceneReference miniGameScene;
    std::vector<int> miniGameOrder;
};

/// What the level controller sees of a level handler: its six events, raised synchronously.
class IMiniGameLevelHandlerBase {
public:
    virtual ~IMiniGameLevelHandlerBase() = default;
    /// (level number)
    virtual Engine::Event<int>& OnLevelStart() = 0;
    /// (mini-game id, mini-game index)
    virtual Engine::Event<int, int>& OnMiniGameStart() = 0;
    /// (step index)
    virtual Engine::Event<int>& OnStepStart() = 0;
    /// (step index, failed)
    virtual Engine::Event<int, bool>& OnStepComplete() = 0;
    /// (mini-game id, mini-game index, failed)
    virtual Engine::Event<int, int, bool>& OnMiniGameComplete() = 0;
    /// (level number, failed)
    virtual Engine::Event<int, bool>& OnLevelComplete() = 0;
    /// Gives the handler the controller's level (null when none or of another kind); false when the level
    /// cannot be played (the reason is logged).
    virtual bool InitLevel(BaseLevel* level) = 0;
};

/// A level handler for levels of type T.
template <class T>
class IMiniGameLevelHandler : public IMiniGameLevelHandlerBase {
public:
    /// level is null when the controller's level is not a T.
    virtual bool Init(T* level) = 0;
    bool InitLevel(BaseLevel* level) final { return Init(dynamic_cast<T*>(level)); }
};

/// The level controller of mini-game levels.
class MiniGameLevelController : public BaseLevelController<MiniGameLevel> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.MiniGameSystem.MiniGameLevelController";
    static constexpr std::string_view kLevelCompletedPlacement = "levelcompleted_interstitial";
    /// Game seconds between the handler's registration and the start of the game.
    static constexpr double kStartDelay = 0.2;

    /// Raised once a level handler has registered.
    std::function<void()> OnInitializationComplete;

    /// Loads the level's scene into slot 1 behind the loading panel. Without a level (none, or one of
    /// another kind) or with an empty order: an error line and the level is skipped.
    void LoadLevel() override;
    /// Reloads the game scene (reload advertisement allowed); reports the unload when the level scene goes.
    void UnloadLevel() override;
    /// Registers the handler (weak), gives it the level, follows its events and starts the game 0.2 s later.
    /// A level the handler cannot play is skipped instead.
    template <class T>
    void RegisterLevelHandler(IMiniGameLevelHandler<T>* levelHandler) {
        RegisterHandler(levelHandler);
    }
    /// The registered handler as T (null when it is not one); before registration a warning and null.
    template <class T>
    T* GetLevelHandler() const {
        IMiniGameLevelHandlerBase* h = Handler();
        if (h == nullptr) {
            Engine::Debug::LogWarning("Level handler is not registered yet!");
            return nullptr;
        }
        return dynamic_cast<T*>(h);
    }
    /// Skips the game.
    void SkipLevel();
    void OnLevelSkipped(int levelNumber);

    static void Describe(Engine::TypeBuilder<MiniGameLevelController>& t) {
        t.Name(std::string(kTypeName));
    }

protected:
    void OnDestroy() override;

private:
    void RegisterHandler(IMiniGameLevelHandlerBase* levelHandler);
    IMiniGameLevelHandlerBase* Handler() const;
    void OnLevelCompleted(int levelNumber, bool isFail);

    Engine::Ref<Engine::Component> handlerObject_;  // the handler's component, for liveness
    IMiniGameLevelHandlerBase* levelHandler_ = nullptr;
    std::vector<Engine::ScopedConnection> handlerConnections_;
    LevelSceneSlot slot_;
};

namespace MiniGames {
/// (placement): shows an interstitial; its result is ignored.
using InterstitialRequest = std::function<void(std::string_view)>;
/// Requests an interstitial for a mini-game placement (not awaited; the result is ignored).
void RequestInterstitial(std::string_view placement);
/// How the placements are shown (empty: through the framework facade, rating check on). Process-wide.
void SetInterstitialRequest(InterstitialRequest request);
/// The step and mini-game placements' first-level rule: in level number 0 or below only when the
/// framework setting hasAdInFirstLevel is on.
bool AdAllowedInThisLevel();
}  // namespace MiniGames

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::MiniGameLevel);
HX_REGISTER(HalvixGames::MiniGameLevelController);
