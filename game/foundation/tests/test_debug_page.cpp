// The score service and the game foundation's debug page, driven through the console.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "economy/Currency.h"
#include "effects/debug_console.h"
#include "engine/resources.h"
#include "foundation/GameService.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "foundation/LevelSets.h"
#include "foundation/Levels.h"
#include "foundation/SaveService.h"
#include "foundation/ScoreService.h"
#include "foundation/StandardDebugOptions.h"
#include "foundation_test_support.h"
#include "test_support/temp_folder.h"

using namespace HalvixGames;
using Effects::Debugging::DebugConsole;

namespace {

// Adds the started game and a freshly filled debug console to the shared fixture. The console is a
// single instance for the whole process, so it is emptied on both sides of a test.
class DebugPageTest : public TestSupport::FoundationTest {
protected:
    DebugPageTest() : FoundationTest("hx-debug-page-") {
        GameStartup::Run();
        // Clearing comes before registering, so that options left by another test do not mix with
        // the new ones.
        DebugConsole::Instance().Clear();
        RegisterStandardDebugOptions();
    }
    // This runs before the base fixture is torn down, so the options are gone while the runtime
    // still exists.
    ~DebugPageTest() override { DebugConsole::Instance().Clear(); }

    static DebugConsole& Console() { return DebugConsole::Instance(); }

    template <class S>
    S* Service() {
        return Engine::GameObject::Create(std::string(S::kTypeName))->template AddComponent<S>();
    }
    LevelService* Levels(int count) {
        // The same levels, named L0, L1 and so on, fill both the pool and the fallback list, so a
        // level number below the count can be matched to its id.
        std::vector<Engine::Ref<BaseLevel>> pool;
        auto* fallback = Engine::ScriptableObject::CreateInstance<LevelSet>();
        fallback->Data().SetID("fallback");
        for (int i = 0; i < count; ++i) {
            auto* level = Engine::ScriptableObject::CreateInstance<TemplateLevel>();
            std::string error;
            EXPECT_TRUE(level->type()->FindField("id")->Set(*level, nlohmann::json("L" + std::to_string(i)), &error)) << error;
            pool.emplace_back(level);
            fallback->AddLevel(level);
        }
        auto* setup = Engine::ScriptableObject::CreateInstance<DynamicLevelSetup>();
        setup->SetLevelPool(pool);
        setup->SetFallbackList(fallback);
        Engine::GameObject* root = Engine::GameObject::Create("LevelService");
        // The object stays inactive while the service is added and configured, so the service does
        // not wake before it has its level setup.
        root->SetActive(false);
        auto* service = root->AddComponent<LevelService>();
        service->SetDynamicLevelSetup(setup);
        root->SetActive(true);
        return service;
    }
};

TEST_F(DebugPageTest, ScoresAddClampAndStoreTheBest) {
    auto* scores = Service<ScoreService>();
    scores->Add(3);
    int added = 0;
    // Connecting after the first Add means that only the second one is counted, which shows that a
    // negative amount raises the event too.
    Engine::ScopedConnection connection = scores->OnScoreAdded.Connect([&] { ++added; });
    scores->Add(-5);
    // 3 - 5 would be -2, but the score stops at 0. The best score keeps the 3 reached earlier.
    EXPECT_EQ(scores->CurrentScore(), 0.0);
    EXPECT_EQ(scores->PreviousScore(), 3.0);
    EXPECT_EQ(scores->FinalScore(), 0.0);
    EXPECT_EQ(scores->BestScore(), 3.0);
    EXPECT_EQ(added, 1);
    EXPECT_FALSE(scores->HasNewBestScore());
    scores->SetFinalScore(7);
    // The final score of 7 beats the best of 3, and it is saved as well as kept in memory.
    EXPECT_TRUE(scores->HasNewBestScore());
    EXPECT_EQ(SaveService::Get<double>("Halvix.ScoreService.FinalScore", -1.0), 7.0);
    scores->SetCurrentScore(-2);
    EXPECT_EQ(scores->CurrentScore(), 0.0);

    scores->Reset();
    EXPECT_EQ(scores->BestScore(), 0.0);
    EXPECT_EQ(scores->FinalScore(), 0.0);
}

TEST_F(DebugPageTest, OptionsWithoutTheirServicesDoNothingAndShowZero) {
    EXPECT_EQ(Console().GetValue("CurrentScore"), "0");
    EXPECT_EQ(Console().GetValue("Level"), "0");
    EXPECT_EQ(Console().GetValue("GameState"), "Ready");
    EXPECT_EQ(Console().GetValue("LevelId"), "");
    EXPECT_EQ(Console().GetValue("Currency"), "0");
    for (const char* action : {"LoadGameScene", "LoadMetaScene", "StartGame", "WinGame", "FailGame", "SkipGame",
                               "DecreaseQualityLevel", "IncreaseQualityLevel"}) {
        SCOPED_TRACE(action);
        // A true result says that the action was found and run, not that it changed anything.
        EXPECT_TRUE(Console().Invoke(action));
    }
    EXPECT_TRUE(Console().SetValue("Level", "5"));
    EXPECT_TRUE(Console().SetValue("CurrentScore", "4"));
    EXPECT_TRUE(Console().SetValue("Currency", "4"));
}

TEST_F(DebugPageTest, CurrencyReadsAndWritesTheFirstCurrencyAtOnce) {
    TestSupport::TempFolder resources{"hx-debug-page-res"};
    std::filesystem::create_directories(resources / "resources");
    std::ofstream(resources / "resources" / "HalvixSettings.json") << R"({"type": "HalvixGames.HalvixSettings", "fields": {}})";
    // The resource root is shared by the whole process, so the old one is remembered and put back
    // at the end.
    const std::string previousRoot = Engine::Resources::root();
    Engine::Resources::SetRoot(resources.string());
    auto* money = Engine::ScriptableObject::CreateInstance<CurrencyScriptable>();
    money->key = "Money";
    // The currency list is filled before the service is created, so the service finds "Money" as
    // its first currency.
    Halvix::Settings()->SetCurrencyScriptables({money});

    auto* service = Service<CurrencyService>();
    HalvixCurrency* first = service->GetCurrency(0);
    ASSERT_NE(first, nullptr);
    std::vector<std::pair<double, bool>> updates;
    Engine::ScopedConnection watch =
        first->OnVisibleCurrencyUpdate().Connect([&](double delta, bool instant) { updates.emplace_back(delta, instant); });
    ASSERT_TRUE(Console().SetValue("Currency", "120.5"));
    EXPECT_EQ(first->Currency(), 120.5);
    EXPECT_EQ(Console().GetValue("Currency"), "120.5");
    ASSERT_TRUE(Console().SetValue("Currency", "-3"));
    EXPECT_EQ(first->Currency(), 0.0);
    // The second delta is measured from the clamped result: 120.5 down to 0 is -120.5, although -3
    // was written. Both updates are flagged as instant.
    const std::vector<std::pair<double, bool>> expected{{120.5, true}, {-120.5, true}};
    EXPECT_EQ(updates, expected);
    Engine::Resources::SetRoot(previousRoot);
}

TEST_F(DebugPageTest, LevelWritesClampChooseTheLevelAndNotify) {
    LevelService* levels = Levels(3);
    std::vector<std::string> changed;
    Engine::ScopedConnection connection = Console().valueChanged().Connect([&](const std::string& name) { changed.push_back(name); });
    struct Case {
        const char* text;
        int stored;
        const char* id;
    };
    // -1 is raised to 0, and 10000000 is cut to 9999999, the highest number kept. No id is checked
    // for that case, as it lies far beyond the three levels.
    for (const Case& c : {Case{"-1", 0, "L0"}, Case{"10000000", 9999999, nullptr}, Case{"2", 2, "L2"}}) {
        SCOPED_TRACE(c.text);
        changed.clear();
        ASSERT_TRUE(Console().SetValue("Level", c.text));
        EXPECT_EQ(levels->CurrentLevelNumber(), c.stored);
        EXPECT_EQ(Console().GetValue("Level"), std::to_string(c.stored));
        if (c.id != nullptr) {
            EXPECT_EQ(Console().GetValue("LevelId"), c.id);
        }
        // The level's id follows from its number, so writing the number must also announce a
        // change of "LevelId".
        EXPECT_NE(std::find(changed.begin(), changed.end(), "LevelId"), changed.end());
    }
}

TEST_F(DebugPageTest, GameStateScoresFlagAndSave) {
    auto* game = Service<GameService>();
    auto* scores = Service<ScoreService>();
    std::vector<GameState> states;
    Engine::ScopedConnection connection = game->OnGameStateChanged.Connect([&](GameState s) { states.push_back(s); });
    ASSERT_TRUE(Console().SetValue("GameState", "Paused"));
    EXPECT_EQ(game->CurrentGameState(), GameState::Paused);
    EXPECT_EQ(states, std::vector<GameState>{GameState::Paused});

    ASSERT_TRUE(Console().SetValue("CurrentScore", "-3"));
    EXPECT_EQ(scores->CurrentScore(), 0.0);
    ASSERT_TRUE(Console().SetValue("BestScore", "12"));
    EXPECT_EQ(scores->BestScore(), 12.0);

    ASSERT_TRUE(Console().SetValue("ForceLevelPool", "true"));
    EXPECT_TRUE(SaveService::Get<bool>("DebugOptions.ForceLevelPool", false));
    // Deleting the save removes the flag's key, and the console then shows the default instead of
    // a remembered value.
    ASSERT_TRUE(Console().Invoke("DeleteSave"));
    EXPECT_FALSE(SaveService::HasKey("DebugOptions.ForceLevelPool"));
    EXPECT_EQ(Console().GetValue("ForceLevelPool"), "False");
}

}  // namespace
