/*
 * Keeps the state of the current game and turns its start, win, fail and skip into level reports
 * and a state event. Each of these calls reads the level first, reports it, moves the level number
 * on where the level is passed, and raises the new state last, so listeners find the number
 * already updated. Reports go through a replaceable sink that defaults to the framework.
 */
#include "foundation/GameService.h"

#include <limits>

#include "engine/log.h"
#include "foundation/DataService.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "framework/HalvixFramework.h"
#include "tween/tween.h"

namespace HalvixGames {

namespace {

class FacadeReports final : public IGameReports {
public:
    void GameStarted(int levelIndex, std::string_view levelId, StartType startType) override {
        Framework::HalvixFramework::OnGameStarted(levelIndex, levelId, startType, nullptr);
    }
    void GamePlayed(int levelIndex, std::string_view levelId, EndType endType, bool canShowAd) override {
        Framework::HalvixFramework::OnGamePlayed(levelIndex, levelId, endType, nullptr, canShowAd);
    }
    void ReadyToShowRating(bool isPlayerHappy) override {
        (void)Framework::HalvixFramework::ReadyToShowRating(isPlayerHappy);
    }
};

FacadeReports g_facadeReports;
IGameReports* g_reports = nullptr;

// Null stands for the facade, so there is a sink before SetReports is first called. The pointer is
// not owned and must stay valid until it is replaced.
IGameReports& Reports() { return g_reports ? *g_reports : g_facadeReports; }

}  // namespace

std::string_view GameStateName(GameState state) {
    switch (state) {
        case GameState::Ready: return "Ready";
        case GameState::Playing: return "Playing";
        case GameState::Paused: return "Paused";
        case GameState::Won: return "Won";
        case GameState::Failed: return "Failed";
        case GameState::Skipped: return "Skipped";
    }
    // Reached when the value is none of the enumerators, for example one cast from an integer.
    return "";
}

void DescribeEnum(Engine::EnumBuilder<GameState>& e) {
    e.Name(std::string(kGameStateTypeName))
        .Value("Ready", GameState::Ready)
        .Value("Playing", GameState::Playing)
        .Value("Paused", GameState::Paused)
        .Value("Won", GameState::Won)
        .Value("Failed", GameState::Failed)
        .Value("Skipped", GameState::Skipped);
}

void GameService::SetReports(IGameReports* reports) { g_reports = reports; }

// The state is stored before the event, so a handler that reads it sees the new value. There is no
// comparison with the old one: setting the same state again raises the event again.
void GameService::SetCurrentGameState(GameState state) {
    currentGameState_ = state;
    OnGameStateChanged.Raise(state);
}

GameService::LevelFacts GameService::ReadLevel() {
    LevelFacts facts;
    LevelService* levels = Halvix::GetService<LevelService>();
    if (levels == nullptr) {
        Engine::Debug::LogError("GameService: there is no level service; the level reports carry level 0 and no id.");
        return facts;
    }
    facts.number = levels->CurrentLevelNumber();
    if (ILevel* level = levels->CurrentLevel()) facts.id = level->ID();
    return facts;
}

// Moves the saved number on by one, so level 7 becomes 8.
void GameService::AdvanceLevelNumber() {
    LevelService* levels = Halvix::GetService<LevelService>();
    if (levels == nullptr) return;  // ReadLevel logged it
    const int current = levels->CurrentLevelNumber();
    // A number at the top of the range stays there instead of overflowing.
    if (current < std::numeric_limits<int>::max()) levels->SetCurrentLevelNumber(current + 1);
}

void GameService::StartGame() {
    const LevelFacts level = ReadLevel();
    Reports().GameStarted(level.number, level.id, IGameReports::StartType::First);
    if (DataService* data = Halvix::GetService<DataService>()) {
        // LevelService::Initialize reads this flag: once it is cleared, a later start may open the
        // meta scene instead of the level.
        data->SetIsNewUser(false);
    } else {
        Engine::Debug::LogError("GameService: there is no data service; the new-user flag stays.");
    }
    SetCurrentGameState(GameState::Playing);
}

// The level is read before the number advances: a win on number 7 is reported as 7 and leaves 8 as
// the current number.
void GameService::WinGame() {
    const LevelFacts level = ReadLevel();
    Reports().GamePlayed(level.number, level.id, IGameReports::EndType::Success, true);
    AdvanceLevelNumber();
    Reports().ReadyToShowRating(true);
    SetCurrentGameState(GameState::Won);
}

// The number is left alone, so the same level comes up again, and no rating prompt is announced.
void GameService::FailGame() {
    const LevelFacts level = ReadLevel();
    Reports().GamePlayed(level.number, level.id, IGameReports::EndType::Fail, true);
    SetCurrentGameState(GameState::Failed);
}

void GameService::SkipGame() {
    const LevelFacts level = ReadLevel();
    // A skip from any state but Playing first reports a start, so the end report has a start
    // before it. From Ready it sends GameStarted and then GamePlayed with Skip.
    if (currentGameState_ != GameState::Playing)
        Reports().GameStarted(level.number, level.id, IGameReports::StartType::First);
    Reports().GamePlayed(level.number, level.id, IGameReports::EndType::Skip, true);
    AdvanceLevelNumber();
    SetCurrentGameState(GameState::Skipped);
}

void GameService::Initialize() {
    // The base part runs first, so handlers of Ready meet a service whose base initialization is
    // done.
    BaseService<GameService>::Initialize();
    SetCurrentGameState(GameState::Ready);
}

void GameService::DeInitialize() {
    BaseService<GameService>::DeInitialize();
    // Names no owner, so tweens started elsewhere end with this service too.
    Tweening::KillAll(false);
    Tweening::Clear();
}

}  // namespace HalvixGames
