#pragma once
// The game-scene service that runs a level: it prepares the level when the scene starts, starts play once
// the game state turns to Playing and the main camera's blend has ended, finishes a level after a short
// delay, and wraps the game's advertisement requests, adding the tracking event of a watched one.
//
// Placement parameters: every request through ShowRewarded / ShowInterstitial carries a dictionary built
// by its caller (PlacementParameters): "placementID", the placement's own extra key when it has one,
// "level" (the current level's id) and "levelIndex" (the saved level number). The dictionary reaches
// analytics only inside the watched-ad events; the request itself carries only the placement name.
//
// Main thread only. The start and finish sequences are routines owned by the manager and die with it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/template.h"
#include "foundation/BaseService.h"
#include "foundation/GameService.h"
#include "services/analytics/EventParams.h"
#include "spline/spline_computer.h"
#include "spline/spline_positioner.h"
#include "tasks/routine.h"

namespace HalvixGames {

class GameEventSO;
class LevelService;
class MotionClampChanger;
class PlayerController;
class ToolPlayerBase;

/// Where the manager's advertisement requests and watched-ad events go. The default forwards to the
/// framework facade.
class IGameAds {
public:
    using Parameters = Framework::Analytics::EventParams;
    using Completion = std::function<void(bool)>;
    virtual ~IGameAds() = default;
    virtual void ShowRewardedVideo(std::string_view placement, Completion onComplete) = 0;
    virtual void ShowInterstitial(std::string_view placement, Completion onComplete, bool shouldCheckRating) = 0;
    virtual void TrackEvent(std::string_view eventName, const Parameters& parameters) = 0;
};

class GameManager : public BaseService<GameManager> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GameManager";
    using Parameters = Framework::Analytics::EventParams;
    using Completion = std::function<void(bool)>;

    static constexpr std::string_view kRewardedWatchedEvent = "custom_rewarded_watched";
    static constexpr std::string_view kInterstitialWatchedEvent = "custom_interstitial_watched";
    static constexpr float kFinishDelaySeconds = 0.5f;

    /// Finds the runner, prepares VIP hair levels, the clamp changer, and on painting levels the gauge and
    /// the tool player; then follows the game state.
    void Start() override;
    /// Finger input of the runner and of the tool player off; stops following the game state.
    void OnDisable() override;

    /// Playing starts the start sequence (every assignment of Playing, a resume included); other states
    /// are ignored.
    void OnGameStateChanged(GameState state);

    /// The framework's rewarded video; a true result first sends "custom_rewarded_watched" with the
    /// caller's parameters, then the caller's callback (when set) gets the result. No extras are passed.
    void ShowRewarded(std::string_view placementID, const Parameters& parameters, Completion onComplete);
    /// The framework's interstitial (the rating prompt is checked); a shown one first sends
    /// "custom_interstitial_watched" with the parameters, then the callback gets the result.
    void ShowInterstitial(std::string_view placementID, const Parameters& parameters, Completion onComplete);
    /// The dictionary of a request: "placementID", the optional extra entry, "level" and "levelIndex" of
    /// this moment (id "" and number 0 without a level service).
    static Parameters PlacementParameters(std::string_view placementID,
                                          std::optional<std::pair<std::string, Framework::Analytics::ParamValue>> extra = {});

    /// Replaces where requests go (null restores the facade). Process-wide; not owned.
    static void SetAds(IGameAds* ads);

    /// The finish: the runner stops and loses finger input at once; 0.5 s of game time later the game is
    /// failed (isFail) or won. Returns at once. Without a runner: one error line, and the game still ends.
    void FinishGame(bool isFail);

    // --- editing operations (level design) ---
    /// Collects every path positioner of the loaded scenes (the list is cleared first).
    void CollectPathPositioners();
    /// Gives each listed positioner the main path, then disables and enables all of them again.
    void ApplyMainPathToPositioners();
    /// Gives the main path to every path follower and projector of the loaded scenes.
    void ApplyMainPathToFollowersAndProjectors();

    // --- properties ---
    GameEventSO* GetGameEventSO() const { return gameEventSO.get(); }
    void SetGameEventSO(GameEventSO* value);
    ::HalvixGames::GameService* GameService();
    ::HalvixGames::PlayerController* PlayerController() const { return playerController.get(); }
    void SetPlayerController(::HalvixGames::PlayerController* value);
    ::HalvixGames::LevelService* LevelService();
    Splines::SplineComputer* MainTrackPath() const { return mainTrackPath.get(); }
    void SetMainTrackPath(Splines::SplineComputer* value) { mainTrackPath = value; }
    ::HalvixGames::MotionClampChanger* MotionClampChanger() const { return motionClampChanger.get(); }
    ::HalvixGames::ToolPlayerBase* ToolPlayerBase() const { return toolPlayerBase.get(); }
    void SetToolPlayerBase(::HalvixGames::ToolPlayerBase* value);
    const std::vector<Engine::Ref<Splines::SplinePositioner>>& PathPositioners() const { return pathPositioners; }

    /// Raised when a start sequence has started play (after the blend). For observers (the command line's
    /// account, tests).
    Engine::Event<>& PlayStarted() { return playStarted; }
    /// True once the manager's start has run and it follows the game state.
    bool IsFollowingGameState() const { return stateConnection.connected(); }

    static void Describe(Engine::TypeBuilder<GameManager>& t);

private:
    Tasks::Routine StartSequence();
    Tasks::Routine FinishSequence(bool isFail);
    void Request(bool rewarded, std::string_view placementID, const Parameters& parameters, Completion onComplete);

    Engine::Ref<GameEventSO> gameEventSO;
    Engine::Ref<Engine::Template> vipHairGameStateTemplate;
    Engine::Ref<::HalvixGames::GameService> gameService;
    Engine::Ref<::HalvixGames::PlayerController> playerController;
    Engine::Ref<::HalvixGames::LevelService> levelService;
    Engine::Ref<Splines::SplineComputer> mainTrackPath;
    std::vector<Engine::Ref<Splines::SplinePositioner>> pathPositioners;
    Engine::Ref<::HalvixGames::MotionClampChanger> motionClampChanger;
    Engine::Ref<::HalvixGames::ToolPlayerBase> toolPlayerBase;
    Engine::Connection stateConnection;
    Engine::Event<> playStarted;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::GameManager);
