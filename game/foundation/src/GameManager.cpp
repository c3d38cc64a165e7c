/*
 * Takes a level from its start to its finish. Start finds the runner, wires it and the tool
 * player, and subscribes to the game service's state changes. The Playing state starts a routine
 * that waits for the main camera to stop blending and then hands control to the player. Finishing
 * stops the runner, waits, and reports the win or loss to the service, which raises the next
 * state. Ad requests go through one replaceable sink shared by all managers, and the path helpers
 * point the scene's spline components at the main track.
 */
#include "foundation/GameManager.h"

#include <string>

#include "camera/brain.h"
#include "engine/gameobject.h"
#include "economy/Themes.h"
#include "engine/log.h"
#include "foundation/LevelService.h"
#include "foundation/Levels.h"
#include "foundation/SceneSearch.h"
#include "framework/HalvixFramework.h"
#include "interface/CameraFollower.h"
#include "interface/CameraService.h"
#include "interface/PlayWidgets.h"
#include "minigames/GameEventSO.h"
#include "minigames/GameStates.h"
// The level endings' finishes are authored in level templates: every program that runs a level knows them.
#include "minigames/FinishSlapGameState.h"
#include "minigames/PaintingFinishGameState.h"
#include "minigames/VipFinishGameState.h"
#include "runner/Balance.h"
#include "runner/BasePlayerController.h"
#include "runner/ToolPlayer.h"
#include "runner/TrackNavigation.h"
#include "spline/spline_follower.h"
#include "spline/spline_projector.h"
#include "tasks/waits.h"

namespace HalvixGames {

namespace {

// Default sink: it passes the calls on to the framework's static functions, which lets SetAds put
// another IGameAds in their place.
class FacadeAds final : public IGameAds {
public:
    void ShowRewardedVideo(std::string_view placement, Completion onComplete) override {
        Framework::HalvixFramework::ShowRewardedVideo(placement, std::move(onComplete), nullptr);
    }
    void ShowInterstitial(std::string_view placement, Completion onComplete, bool shouldCheckRating) override {
        Framework::HalvixFramework::ShowInterstitial(placement, std::move(onComplete), {}, shouldCheckRating);
    }
    void TrackEvent(std::string_view eventName, const Parameters& parameters) override {
        Framework::HalvixFramework::TrackEvent(eventName, parameters);
    }
};

FacadeAds g_facadeAds;
// Not owned: a sink given to SetAds must stay alive until it is replaced. It is never null,
// because SetAds turns null into the facade.
IGameAds* g_ads = &g_facadeAds;

void LogMissing(std::string_view what) { Engine::Debug::LogError(std::string(GameManager::kTypeName) + ": " + std::string(what)); }

// Answers false when the service or its brain is missing, so a level without cameras starts
// without waiting for a blend.
bool MainCameraBlending() {
    // GetService is asked only when a camera service is registered or present in the scene.
    if (!Halvix::HasService<CameraService>() && Engine::FindObjectOfType<CameraService>() == nullptr) return false;
    CameraService* cameras = Halvix::GetService<CameraService>();
    Cameras::CameraBrain* brain = cameras ? cameras->MainCameraBrain() : nullptr;
    return brain != nullptr && brain->IsBlending();
}
}  // namespace

void GameManager::Start() {
    // Looked up first because the clamp below is handed this reference. The result replaces
    // whatever SetPlayerController stored before.
    playerController = Engine::FindObjectOfType<::HalvixGames::PlayerController>();

    const ::HalvixGames::LevelService* levels = LevelService();
    const ILevel* level = levels ? levels->CurrentLevel() : nullptr;
    // Both conditions count: a level with VIP hair of another type gets no offer here.
    if (level != nullptr && level->VipHair() && level->VipHairType() == VipHairType::AfroHairVip) {
        // The home menu's VIP closing joins with the menus.
        const Engine::Template* stateTemplate = vipHairGameStateTemplate.get();
        // A missing template and a template without the state component both leave the state null,
        // so they end in the same log message.
        Engine::GameObject* created = stateTemplate ? Engine::Instantiate(stateTemplate) : nullptr;
        VipHairGameState* state = created ? created->GetComponent<VipHairGameState>() : nullptr;
        if (state != nullptr)
            state->OnEnter();
        else
            LogMissing("no VIP hair game state template; the VIP hair offer is not shown.");
    }

    // Themes are optional: without a registered service this step is skipped and nothing is
    // logged.
    if (Halvix::HasService<ThemeService>()) Halvix::GetService<ThemeService>()->Init();

    if (::HalvixGames::MotionClampChanger* clamp = motionClampChanger.get()) {
        clamp->SetGameManager(this);
        clamp->SetPlayerController(playerController.get());
    }

    if (::HalvixGames::GameService* game = GameService()) {
        // The handler captures a Ref instead of a bare this and checks it on each call, so a state
        // change that arrives after the manager is gone does nothing.
        const Engine::Ref<GameManager> self(this);
        // Dropping an earlier connection keeps one handler per manager if Start runs again; two
        // handlers would run the start sequence twice.
        stateConnection.Disconnect();
        stateConnection = game->OnGameStateChanged.Connect([self](GameState state) {
            if (GameManager* manager = self.get()) manager->OnGameStateChanged(state);
        });
    }

    if (::HalvixGames::ToolPlayerBase* tool = toolPlayerBase.get()) {
        // The gauge is set up before the tool's Init. A missing gauge is logged, but the tool is
        // initialized all the same.
        Engine::GameObject* gaugeObject = Engine::FindWithTag(BalanceBarController::kTag);
        if (BalanceBarController* gauge = gaugeObject ? gaugeObject->GetComponent<BalanceBarController>() : nullptr)
            gauge->Initialize();
        else
            LogMissing("no object tagged \"BalanceBar\" with a BalanceBarController on this painting level.");
        tool->Init(this);
    }
}

// Touch input goes off for whichever player the level has, so a disabled manager leaves neither of
// them reacting to it.
void GameManager::OnDisable() {
    if (::HalvixGames::PlayerController* runner = playerController.get()) runner->ToggleTouchEvents(false);
    if (::HalvixGames::ToolPlayerBase* tool = toolPlayerBase.get()) tool->ToggleTouchEvents(false);
    if (stateConnection.connected() && Halvix::GetService<::HalvixGames::GameService>() != nullptr) stateConnection.Disconnect();
}

// Won and Failed, which FinishSequence brings about through the service, come through here too and
// are ignored. Each change to Playing starts a sequence of its own.
void GameManager::OnGameStateChanged(GameState state) {
    if (state != GameState::Playing) return;
    Tasks::StartRoutine(this, StartSequence());
}

Tasks::Routine GameManager::StartSequence() {
    // Resumes a frame after the state change, outside the event that raised it, before the camera
    // is polled for the first time.
    co_await Tasks::NextFrame();
    // The condition is false from the start when there is no camera brain, so such a level is not
    // held up here.
    auto blend = Tasks::WaitWhile([]() { return MainCameraBlending(); });
    co_await blend;
    if (GameEventSO* events = gameEventSO.get())
        events->RaiseOnGameStarted();
    else
        LogMissing("no GameEventSO; the game-started event is not raised.");
    // The reference is read after the waits because the runner can be destroyed or replaced during
    // them. OnLevelStart comes before the touch switch, so input does not reach a player whose
    // level start has not run; the tool below keeps the same order.
    if (::HalvixGames::PlayerController* runner = playerController.get()) {
        runner->OnLevelStart();
        runner->ToggleTouchEvents(true);
    }
    if (::HalvixGames::ToolPlayerBase* tool = toolPlayerBase.get()) {
        tool->OnLevelStart();
        tool->ToggleTouchEvents(true);
        if (CameraFollower* rig = tool->CameraFollower()) rig->ActivateStartCamera();
    }
    if (SwipeToPlayController* hint = FindFirstObjectOfType<SwipeToPlayController>()) hint->KillSequence();
    // Raised last, so listeners find the runner, the tool and the start camera already under way.
    playStarted.Raise();
}

// Returns at once. The win or loss reaches the game service after kFinishDelaySeconds, from a
// routine owned by this manager.
void GameManager::FinishGame(bool isFail) { Tasks::StartRoutine(this, FinishSequence(isFail)); }

Tasks::Routine GameManager::FinishSequence(bool isFail) {
    if (::HalvixGames::PlayerController* runner = playerController.get()) {
        // Speed and input are cut before the delay, so the runner stands still while the finish is
        // waiting to be reported.
        runner->SetSplineSpeed(0.0f);
        runner->ToggleTouchEvents(false);
    } else {
        // The sequence goes on without a runner, so the level still gets its win or loss.
        LogMissing("no runner to stop at the finish.");
    }
    co_await Tasks::Delay(kFinishDelaySeconds);
    if (::HalvixGames::GameService* game = GameService()) {
        if (isFail)
            game->FailGame();
        else
            game->WinGame();
    }
}

// Common path of both ad kinds: it wraps the caller's completion so that a successful view is
// tracked first and the caller is told afterwards.
void GameManager::Request(bool rewarded, std::string_view placementID, const Parameters& parameters,
                          Completion onComplete) {
    // The event name is chosen now and captured with a copy of the parameters, because the answer
    // may come after this call has returned.
    const std::string event(rewarded ? kRewardedWatchedEvent : kInterstitialWatchedEvent);
    // The sink is read when the answer comes, so a test's journal or the facade of that moment gets it.
    auto done = [event, parameters, onComplete = std::move(onComplete)](bool result) {
        // A false result is not tracked but is still passed on, so the caller hears of a refused
        // or failed ad as well. The completion itself may be empty.
        if (result) g_ads->TrackEvent(event, parameters);
        if (onComplete) onComplete(result);
    };
    if (rewarded)
        g_ads->ShowRewardedVideo(placementID, std::move(done));
    else
        g_ads->ShowInterstitial(placementID, std::move(done), true);
}

// Null puts the framework facade back. The change also reaches requests already under way, whose
// watched event goes to the new sink.
void GameManager::SetAds(IGameAds* ads) { g_ads = ads != nullptr ? ads : &g_facadeAds; }

void GameManager::ShowRewarded(std::string_view placementID, const Parameters& parameters, Completion onComplete) {
    Request(true, placementID, parameters, std::move(onComplete));
}

void GameManager::ShowInterstitial(std::string_view placementID, const Parameters& parameters, Completion onComplete) {
    Request(false, placementID, parameters, std::move(onComplete));
}

// Collects what is tracked with a placement: its id, the optional extra pair, then the level.
GameManager::Parameters GameManager::PlacementParameters(
    std::string_view placementID, std::optional<std::pair<std::string, Framework::Analytics::ParamValue>> extra) {
    Parameters parameters;
    parameters.Add("placementID", std::string(placementID));
    if (extra) parameters.Add(std::move(extra->first), std::move(extra->second));
    ::HalvixGames::LevelService* levels = Halvix::HasService<::HalvixGames::LevelService>()
                                              ? Halvix::GetService<::HalvixGames::LevelService>()
                                              : nullptr;
    const ILevel* level = levels ? levels->CurrentLevel() : nullptr;
    // With no current level the id is an empty string, and with no level service the index is 0,
    // so both keys are present in either case.
    parameters.Add("level", level ? level->ID() : std::string());
    parameters.Add("levelIndex", levels ? levels->CurrentLevelNumber() : 0);
    return parameters;
}

::HalvixGames::GameService* GameManager::GameService() {
    // Looked up on first use and cached. A Ref whose service was destroyed tests false, so the
    // next call looks it up again.
    if (!gameService) gameService = Halvix::GetService<::HalvixGames::GameService>();
    return gameService.get();
}

::HalvixGames::LevelService* GameManager::LevelService() {
    if (!levelService) levelService = Halvix::GetService<::HalvixGames::LevelService>();
    return levelService.get();
}

// Rebuilds the list that ApplyMainPathToPositioners works on. That method does no search of its
// own, so call this one first, and again after positioners are added.
void GameManager::CollectPathPositioners() {
    pathPositioners.clear();
    for (Splines::SplinePositioner* p : Engine::FindObjectsOfType<Splines::SplinePositioner>()) pathPositioners.emplace_back(p);
}

// Three passes instead of one: each live positioner has the new spline before the first is
// switched off, and all are off before the first comes back on. Afterwards each one is enabled,
// even if it was disabled before.
void GameManager::ApplyMainPathToPositioners() {
    for (const Engine::Ref<Splines::SplinePositioner>& ref : pathPositioners)
        if (Splines::SplinePositioner* p = ref.get()) p->SetSpline(mainTrackPath.get());
    for (const Engine::Ref<Splines::SplinePositioner>& ref : pathPositioners)
        if (Splines::SplinePositioner* p = ref.get()) p->SetEnabled(false);
    for (const Engine::Ref<Splines::SplinePositioner>& ref : pathPositioners)
        if (Splines::SplinePositioner* p = ref.get()) p->SetEnabled(true);
}

// Searches the scene on each call, so followers and projectors need no collecting step beforehand.
void GameManager::ApplyMainPathToFollowersAndProjectors() {
    for (Splines::SplineFollower* f : Engine::FindObjectsOfType<Splines::SplineFollower>()) f->SetSpline(mainTrackPath.get());
    for (Splines::SplineProjector* p : Engine::FindObjectsOfType<Splines::SplineProjector>()) p->SetSpline(mainTrackPath.get());
}

void GameManager::SetGameEventSO(GameEventSO* value) { gameEventSO = value; }
void GameManager::SetPlayerController(::HalvixGames::PlayerController* value) { playerController = value; }
void GameManager::SetToolPlayerBase(::HalvixGames::ToolPlayerBase* value) { toolPlayerBase = value; }

// The references filled from content, under their authored names. playerController is left out
// because Start looks it up in the scene.
void GameManager::Describe(Engine::TypeBuilder<GameManager>& t) {
    t.Name(std::string(kTypeName))
        .Field("gameEventSO", &GameManager::gameEventSO)
        .Field("vipHairGameStateTemplate", &GameManager::vipHairGameStateTemplate)
        .Field("mainTrackPath", &GameManager::mainTrackPath)
        .Field("motionClampChanger", &GameManager::motionClampChanger)
        .Field("toolPlayerBase", &GameManager::toolPlayerBase);
}

}  // namespace HalvixGames
