/*
 * Loads the scene of a mini-game level, hands the level to the handler that registers, and turns
 * the handler's result into a won or failed game. LoadLevel comes first, then RegisterHandler,
 * then the delayed start of the game, and OnLevelCompleted at the end. A missing level, or one the
 * handler refuses, is skipped. The interstitial requests and the rule for ads in the first level,
 * which the handlers use too, are kept here as well.
 */
#include "minigames/MiniGameLevel.h"

#include "engine/log.h"
#include "foundation/GameService.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkSettings.h"
#include "tasks/routine.h"

namespace HalvixGames {

void MiniGameLevel::Describe(Engine::TypeBuilder<MiniGameLevel>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseLevel>()
        .Field("MiniGameType", &MiniGameLevel::miniGameType)
        .Field("MiniGameScene", &MiniGameLevel::miniGameScene)
        .Field("MiniGameOrder", &MiniGameLevel::miniGameOrder);
}

namespace MiniGames {

namespace {
// A local static is built on first use, so a request can be stored even while other statics are
// still being initialised.
InterstitialRequest& RequestSlot() {
    static InterstitialRequest request;
    return request;
}
}  // namespace

void SetInterstitialRequest(InterstitialRequest request) { RequestSlot() = std::move(request); }

// A stored request replaces the facade call; one call of this function does not run both.
void RequestInterstitial(std::string_view placement) {
    if (const InterstitialRequest& request = RequestSlot()) {
        request(placement);
        return;
    }
    // The game manager has no interstitial entry of its own yet, so the framework facade is asked here.
    Framework::HalvixFramework::ShowInterstitial(placement, [](bool) {}, {}, true);
}

// Level number 0 counts as the first level and needs the setting, while from 1 on the answer is
// yes. A missing level service also gives 0.
bool AdAllowedInThisLevel() {
    const LevelService* levels = Halvix::GetService<LevelService>();
    const int number = levels != nullptr ? levels->CurrentLevelNumber() : 0;
    return number > 0 || Framework::HalvixFramework::Settings().HasAdInFirstLevel();
}

}  // namespace MiniGames

namespace {

// The service is looked up after the wait, so a game service that is gone by then is not asked.
Tasks::Routine StartGameLater() {
    auto wait = Tasks::WaitForSeconds(MiniGameLevelController::kStartDelay);
    co_await wait;
    if (GameService* game = Halvix::GetService<GameService>()) game->StartGame();
}

}  // namespace

void MiniGameLevelController::LoadLevel() {
    MiniGameLevel* level = CurrentLevel();
    if (level == nullptr) {
        Engine::Debug::LogError("MiniGameLevelController: there is no mini-game level to load; the level is skipped.");
        SkipLevel();
        return;
    }
    if (level->MiniGameOrder().empty()) {
        Engine::Debug::LogError("MiniGameLevelController: the level '" + level->ID() +
                                "' names no mini-game; the level is skipped.");
        SkipLevel();
        return;
    }
    slot_.Load(level, level->MiniGameScene().ScenePath(), "MiniGameLevelController");
}

void MiniGameLevelController::UnloadLevel() { slot_.Unload("MiniGameLevelController"); }

// handlerObject_ follows the handler's life as a component, so the raw pointer is handed out only
// while that component exists.
IMiniGameLevelHandlerBase* MiniGameLevelController::Handler() const {
    return handlerObject_ ? levelHandler_ : nullptr;
}

// A new handler replaces the old one, whose events no longer count. The order matters: the end
// event is connected only after InitLevel has accepted the level, and before the delayed start, so
// it is in place when play begins.
void MiniGameLevelController::RegisterHandler(IMiniGameLevelHandlerBase* levelHandler) {
    if (levelHandler == nullptr) return;
    levelHandler_ = levelHandler;
    handlerObject_ = dynamic_cast<Engine::Component*>(levelHandler);
    handlerConnections_.clear();
    if (!levelHandler->InitLevel(CurrentLevel())) {
        Engine::Debug::LogError("MiniGameLevelController: the level cannot be played; it is skipped.");
        SkipLevel();
        return;
    }
    // Of the handler's events only the level's end concerns the controller.
    handlerConnections_.emplace_back(levelHandler->OnLevelComplete().Connect(
        [this](int levelNumber, bool isFail) { OnLevelCompleted(levelNumber, isFail); }));
    if (OnInitializationComplete) OnInitializationComplete();
    Tasks::StartRoutine(Tasks::Owner(this), StartGameLater());
}

void MiniGameLevelController::OnLevelCompleted(int /*levelNumber*/, bool isFail) {
    // This placement follows its own switch only, also in the first level.
    const bool showAd = Framework::HalvixFramework::Settings().HasAdOnLevelComplete();
    if (GameService* game = Halvix::GetService<GameService>()) {
        if (isFail) {
            game->FailGame();
        } else {
            game->WinGame();
        }
    }
    if (showAd) MiniGames::RequestInterstitial(kLevelCompletedPlacement);
}

void MiniGameLevelController::SkipLevel() {
    if (GameService* game = Halvix::GetService<GameService>()) game->SkipGame();
}

void MiniGameLevelController::OnLevelSkipped(int /*levelNumber*/) { SkipLevel(); }

void MiniGameLevelController::OnDestroy() {
    // The scene service and the handler may outlive this controller.
    slot_.Disconnect();
    handlerConnections_.clear();
}

}  // namespace HalvixGames
