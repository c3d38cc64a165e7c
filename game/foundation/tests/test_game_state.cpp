// The game state service: state changes, the framework reports in order, and the saved level number.

#include <gtest/gtest.h>

#include "foundation_test_support.h"

#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/application.h"
#include "engine/engine.h"
#include "foundation/DataService.h"
#include "foundation/GameService.h"
#include "foundation/GameStartup.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "foundation/SaveService.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkSettings.h"
#include "tween/tween.h"

using namespace HalvixGames;
namespace fs = std::filesystem;
using Engine::GameObject;
using Engine::LogType;

namespace {

constexpr const char* kNumberKey = "Halvix.LevelService.CurrentLevelNumber";

// Notes every report and state change in one journal, so their order is checked together.
class Journal : public IGameReports {
public:
    std::vector<std::string> lines;
    void GameStarted(int levelIndex, std::string_view levelId, StartType startType) override {
        lines.push_back("started " + std::to_string(levelIndex) + " " + std::string(levelId) + " " +
                        Framework::Analytics::ToText(startType));
    }
    void GamePlayed(int levelIndex, std::string_view levelId, EndType endType, bool canShowAd) override {
        lines.push_back("played " + std::to_string(levelIndex) + " " + std::string(levelId) + " " +
                        Framework::Analytics::ToText(endType) + (canShowAd ? " ad" : " noad") + " number=" +
                        std::to_string(SaveService::Get<int>(kNumberKey, 0)));
    }
    void ReadyToShowRating(bool isPlayerHappy) override {
        lines.push_back(std::string("rating ") + (isPlayerHappy ? "happy" : "unhappy") + " number=" +
                        std::to_string(SaveService::Get<int>(kNumberKey, 0)));
    }
};

std::string StateName(GameState s) {
    static const char* names[] = {"Ready", "Playing", "Paused", "Won", "Failed", "Skipped"};
    return names[static_cast<int>(s)];
}

class HalvixGameStateTest : public TestSupport::FoundationTest {
protected:
    HalvixGameStateTest()
        : FoundationTest("hx-state-") {
        GameService::SetReports(&journal_);
    }
    ~HalvixGameStateTest() override {
        GameService::SetReports(nullptr);
    }

    /// A game scene: data service, level service over the two-level demo-like set, game service listening.
    GameService* BuildScene(int savedNumber) {
        SaveService::Set<int>(kNumberKey, savedNumber);
        GameObject* services = GameObject::Create("Services");
        services->AddComponent<DataService>();
        GameObject* levels = GameObject::Create("LevelService");
        levels->SetActive(false);
        auto* levelService = levels->AddComponent<LevelService>();
        auto* setup = Engine::ScriptableObject::CreateInstance<DynamicLevelSetup>();
        auto* set = Engine::ScriptableObject::CreateInstance<LevelSet>();
        for (const char* id : {"first", "second"}) {
            auto* level = Engine::ScriptableObject::CreateInstance<TemplateLevel>();
            std::string error;
            EXPECT_TRUE(level->type()->FindField("id")->Set(*level, id, &error)) << error;
            set->AddLevel(level);
        }
        setup->SetLevelPool({set->Levels()[0], set->Levels()[1]});
        setup->SetFallbackList(set);
        levelService->SetDynamicLevelSetup(setup);
        levels->AddComponent<TemplateLevelController>();
        levels->SetActive(true);
        auto* game = services->AddComponent<GameService>();
        game->OnGameStateChanged.Subscribe([this](GameState s) {
            journal_.lines.push_back("state " + StateName(s) + " number=" +
                                     std::to_string(SaveService::Get<int>(kNumberKey, 0)));
        });
        journal_.lines.clear();
        return game;
    }
    std::vector<std::string> Take() { return std::exchange(journal_.lines, {}); }

    Journal journal_;
};

using Lines = std::vector<std::string>;

TEST_F(HalvixGameStateTest, StartThenWinReportsThenAdvancesThenChangesState) {
    GameService* game = BuildScene(0);
    EXPECT_EQ(game->CurrentGameState(), GameState::Ready);
    DataService* data = Halvix::GetService<DataService>();
    ASSERT_TRUE(data->IsNewUser());

    game->StartGame();
    EXPECT_EQ(Take(), (Lines{"started 0 first First", "state Playing number=0"}));
    EXPECT_FALSE(data->IsNewUser());
    EXPECT_TRUE(game->IsGamePlaying());

    game->WinGame();
    // The end report carries the number just played; the rating offer and listeners see the next one
    // while the current level is still the one just played.
    EXPECT_EQ(Take(), (Lines{"played 0 first Success ad number=0", "rating happy number=1", "state Won number=1"}));
    EXPECT_TRUE(game->IsGameWon());
    EXPECT_EQ(Halvix::GetService<LevelService>()->CurrentLevel()->ID(), "first");
}

TEST_F(HalvixGameStateTest, FailKeepsTheNumberAndSkipAdvancesIt) {
    using Step = void (*)(GameService*);
    const Step start = [](GameService* g) { g->StartGame(); };
    const Step startAndFail = [](GameService* g) {
        g->StartGame();
        g->FailGame();
    };
    const Step nothing = [](GameService*) {};
    const Step fail = [](GameService* g) { g->FailGame(); };
    const Step skip = [](GameService* g) { g->SkipGame(); };
    struct Case {
        const char* what;
        Step before;
        Step act;
        Lines expected;
        int numberAfter;
    };
    const std::vector<Case> cases = {
        {"fail while playing", start, fail, {"played 1 second Fail ad number=1", "state Failed number=1"}, 1},
        {"skip while playing", start, skip, {"played 1 second Skip ad number=1", "state Skipped number=2"}, 2},
        {"skip from the fail menu", startAndFail, skip,
         {"started 1 second First", "played 1 second Skip ad number=1", "state Skipped number=2"}, 2},
        {"skip before play", nothing, skip,
         {"started 1 second First", "played 1 second Skip ad number=1", "state Skipped number=2"}, 2},
    };
    for (const Case& c : cases) {
        Halvix::Clear();
        GameService* game = BuildScene(1);
        c.before(game);
        const bool wasNewUser = Halvix::GetService<DataService>()->IsNewUser();
        Take();
        c.act(game);
        EXPECT_EQ(Take(), c.expected) << c.what;
        EXPECT_EQ(Halvix::GetService<LevelService>()->CurrentLevelNumber(), c.numberAfter) << c.what;
        // Only a start clears the new-user flag; a skip never does.
        EXPECT_EQ(Halvix::GetService<DataService>()->IsNewUser(), wasNewUser) << c.what;
        for (GameObject* go : Engine::SceneManager::GetActiveScene()->GetRootGameObjects()) Engine::DestroyImmediate(go);
        SaveService::DeleteSave(false);
    }
}

TEST_F(HalvixGameStateTest, TheLevelNumberStopsAtTheTopOfItsRange) {
    GameService* game = BuildScene(std::numeric_limits<int>::max());
    game->WinGame();
    game->SkipGame();
    EXPECT_EQ(Halvix::GetService<LevelService>()->CurrentLevelNumber(), std::numeric_limits<int>::max());
}

TEST_F(HalvixGameStateTest, EveryAssignmentIsRaisedAndPauseReportsNothing) {
    GameService* game = BuildScene(0);
    game->PauseGame();
    game->ResumeGame();
    game->SetCurrentGameState(GameState::Playing);
    game->InitGame();
    EXPECT_EQ(Take(), (Lines{"state Paused number=0", "state Playing number=0", "state Playing number=0",
                             "state Ready number=0"}));
    // A listener that changes the state re-enters the setter; later listeners read the newest value.
    game->OnGameStateChanged.Subscribe([game](GameState s) {
        if (s == GameState::Failed) game->SetCurrentGameState(GameState::Ready);
    });
    game->SetCurrentGameState(GameState::Failed);
    EXPECT_EQ(game->CurrentGameState(), GameState::Ready);
}

TEST_F(HalvixGameStateTest, WithoutALevelServiceTheReportsCarryNoLevelAndNothingAdvances) {
    GameObject* services = GameObject::Create("Services");
    auto* game = services->AddComponent<GameService>();
    game->StartGame();
    game->WinGame();
    EXPECT_EQ(Take(), (Lines{"started 0  First", "played 0  Success ad number=0", "rating happy number=0"}));
    EXPECT_TRUE(game->IsGameWon());
    EXPECT_TRUE(log_.Contains(LogType::Error, "there is no level service"));

    // Through the real facade with no framework running: warnings only, the transition still happens.
    GameService::SetReports(nullptr);
    log_.Clear();
    game->FailGame();
    EXPECT_TRUE(game->IsGameFailed());
    EXPECT_GT(log_.Count(LogType::Warning), 0u);
}

TEST_F(HalvixGameStateTest, UnloadingTheServiceKillsRunningTweensWithoutCompletingThem) {
    GameService* game = BuildScene(0);
    float value = 0.0f;
    bool completed = false;
    Tweening::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 10.0f).OnComplete([&] { completed = true; });
    runtime_.Step(1.0f / 60.0f);
    ASSERT_EQ(Tweening::TotalActiveTweens(), 1);
    Engine::DestroyImmediate(game->gameObject());
    EXPECT_EQ(Tweening::TotalActiveTweens(), 0);
    runtime_.RunFrames(10, 1.0f / 60.0f);
    EXPECT_FALSE(completed);
    EXPECT_LT(value, 1.0f);
}

}  // namespace
