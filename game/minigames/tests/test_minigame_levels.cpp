// Mini-game levels: the order of the level, mini-game and step events, starting once, the cameras, the
// interstitial placements under the settings, and levels that cannot be played being skipped.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../foundation/tests/foundation_test_support.h"
#include "camera/virtual_camera.h"
#include "engine/engine.h"
#include "foundation/GameService.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "foundation/LevelSets.h"
#include "foundation/SaveService.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkSettings.h"
#include "interface/CameraService.h"
#include "minigames/MiniGameParts.h"

using namespace HalvixGames;
using Engine::GameObject;

namespace {

// One step as a test row describes it. An empty `{}` is a step that takes half a second, succeeds
// and has no camera; `{0.5f, true}` is one that fails, `{0.5f, false, true}` one with its own
// camera.
struct StepSpec {
    float duration = 0.5f;
    bool fails = false;
    bool withCamera = false;
};
struct MiniGameLayout {
    int id = 0;
    std::vector<StepSpec> steps;
};

// Fixture that builds a complete mini-game level in memory. A test changes settings first, then
// calls Build, then Content, then Run: Content needs the controller from Build to register with,
// and the interstitial callback reads `game`, which is null until Build has run. What the level
// does is checked mainly through the order of the lines in `journal`.
class MiniGameLevelTest : public TestSupport::FoundationTest {
protected:
    MiniGameLevelTest() : FoundationTest("hx-minigames-") {
        Halvix::Clear();
        // Each request leaves a line such as "ad stepcompleted_interstitial @1", where the digit
        // after @ is 1 if the game was Playing at that moment and 0 if not. The bare placement
        // name also goes into `ads` for counting.
        MiniGames::SetInterstitialRequest([this](std::string_view p) {
            journal.push_back("ad " + std::string(p) + " @" + std::to_string(game->CurrentGameState() == GameState::Playing));
            ads.emplace_back(p);
        });
    }
    // The callback captures this fixture, so it is replaced by an empty one before the fixture's
    // members go.
    ~MiniGameLevelTest() override {
        MiniGames::SetInterstitialRequest({});
        Halvix::Clear();
    }

    Cameras::VirtualCamera* Camera(const std::string& name, Engine::Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name);
        if (parent != nullptr) go->transform()->SetParent(parent);
        auto* cam = go->AddComponent<Cameras::VirtualCamera>();
        // Starts disabled, so a camera that a test finds enabled was switched on by the code under
        // test.
        cam->SetEnabled(false);
        return cam;
    }

    /// The services of a game scene and a level service whose only level is `level` (number `number`).
    void Build(BaseLevel* level, int number) {
        game = GameObject::Create("GameService")->AddComponent<GameService>();
        ready = Camera("Ready");
        playing = Camera("Playing");
        won = Camera("Won");
        failed = Camera("Failed");
        GameObject* camObject = GameObject::Create("CameraService");
        // Stays inactive while its camera fields are filled in, so that the service wakes with all
        // four already set.
        camObject->SetActive(false);
        cameras = camObject->AddComponent<CameraService>();
        for (const auto& [field, cam] : std::vector<std::pair<std::string, Cameras::VirtualCamera*>>{
                 {"gameReadyVirtualCamera", ready},
                 {"gamePlayingVirtualCamera", playing},
                 {"gameWonVirtualCamera", won},
                 {"gameFailedVirtualCamera", failed}}) {
            // The cameras are set through the type registry, by field name. A name in the list
            // above has to match a registered field of CameraService, because the result is used
            // at once.
            const Engine::FieldInfo* f = Engine::Registry::TypeOf<CameraService>()->FindField(field);
            f->valueType().SetRef(f->Address(cameras), cam);
        }
        camObject->SetActive(true);

        auto* set = Engine::ScriptableObject::CreateInstance<LevelSet>();
        set->AddLevel(level);
        auto* setup = Engine::ScriptableObject::CreateInstance<DynamicLevelSetup>();
        // The pool and the fallback list hold the same single level, so either source yields the
        // level under test.
        setup->SetLevelPool({Engine::Ref<BaseLevel>(level)});
        setup->SetFallbackList(set);
        // The saved number is in place before the level service exists. This is how a test chooses
        // its level: Build(..., 2) leads to "level start 2".
        SaveService::Set<int>("Halvix.LevelService.CurrentLevelNumber", number);
        GameObject* root = GameObject::Create("LevelService");
        // The same pattern as for the cameras: the setup and the child controller are attached
        // first, and both components wake together when the root is switched on.
        root->SetActive(false);
        levels = root->AddComponent<LevelService>();
        levels->SetDynamicLevelSetup(setup);
        GameObject* child = GameObject::Create("Controller");
        child->transform()->SetParent(root->transform());
        controller = child->AddComponent<MiniGameLevelController>();
        root->SetActive(true);
    }

    // `order` lists mini-game ids in the order of play. The ids need not ascend and may name a
    // mini-game that Content does not build, which the skipping test uses.
    MiniGameLevel* Level(std::vector<int> order) {
        auto* level = Engine::ScriptableObject::CreateInstance<MiniGameLevel>();
        level->SetID("minigames");
        level->SetMiniGameOrder(std::move(order));
        level->SetMiniGameScene({"scenes/MiniGameDemoLevel.json"});
        return level;
    }

    /// The level scene's content: the handler with its mini-games and steps, enabled last (as a loaded
    /// scene wakes). Every handler event goes into the journal.
    MiniGameLevelHandler* Content(const std::vector<MiniGameLayout>& layouts) {
        GameObject* root = GameObject::Create("Handler");
        root->SetActive(false);
        auto* handler = root->AddComponent<MiniGameLevelHandler>();
        for (const MiniGameLayout& layout : layouts) {
            // The name starts with the id, for instance "7-Game", because the layout check
            // compares the number in the name with MiniGameId. The children keep the order of
            // `layouts`, so a test can pick one by index.
            GameObject* mg = GameObject::Create(std::to_string(layout.id) + "-Game");
            mg->transform()->SetParent(root->transform());
            auto* miniGame = mg->AddComponent<MiniGameHandler>();
            miniGame->MiniGameId = layout.id;
            for (std::size_t i = 0; i < layout.steps.size(); ++i) {
                GameObject* st = GameObject::Create("Step" + std::to_string(i));
                st->transform()->SetParent(mg->transform());
                auto* step = st->AddComponent<TimedStepHandler>();
                step->duration = layout.steps[i].duration;
                step->fails = layout.steps[i].fails;
                // Being a child of the step is all that links the camera to it. `stepCameras` is
                // numbered over the steps that have a camera, not over all steps.
                if (layout.steps[i].withCamera) stepCameras.push_back(Camera("StepCam", st->transform()));
            }
        }
        // The handlers are connected while the root is still inactive, so an event raised as soon
        // as the handler wakes would be recorded too.
        auto& h = *handler;
        connections.emplace_back(h.OnLevelStart().Connect([this](int n) { Note("level start " + std::to_string(n)); }));
        connections.emplace_back(h.OnMiniGameStart().Connect(
            [this](int id, int i) { Note("minigame start " + std::to_string(id) + "," + std::to_string(i)); }));
        connections.emplace_back(h.OnStepStart().Connect([this](int i) { Note("step start " + std::to_string(i)); }));
        connections.emplace_back(h.OnStepComplete().Connect(
            [this](int i, bool f) { Note("step complete " + std::to_string(i) + "," + (f ? "fail" : "ok")); }));
        connections.emplace_back(h.OnMiniGameComplete().Connect([this](int id, int i, bool f) {
            Note("minigame complete " + std::to_string(id) + "," + std::to_string(i) + "," + (f ? "fail" : "ok"));
        }));
        connections.emplace_back(h.OnLevelComplete().Connect(
            [this](int n, bool f) { Note("level complete " + std::to_string(n) + "," + (f ? "fail" : "ok")); }));
        // Waking the handler is what registers it with the controller; the controller's
        // OnInitializationComplete has already run when Content returns.
        root->SetActive(true);
        return handler;
    }
    // Adds the frame number, giving for example "step complete 0,fail f12", so that a test can
    // also compare when two events came.
    void Note(const std::string& line) { journal.push_back(line + " f" + std::to_string(Engine::Time::frameCount())); }
    // Cuts each line at its last " f", so "step complete 0,fail f12" becomes "step complete
    // 0,fail". A line without that mark, such as an ad request, gives npos and is kept whole.
    static std::vector<std::string> WithoutFrames(const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const std::string& l : lines) out.push_back(l.substr(0, l.rfind(" f")));
        return out;
    }
    // Must return void because it uses ASSERT_TRUE, and a failure there ends only this helper, not
    // the calling test. The error text from the registry is shown with the failure.
    static void SetSetting(std::string_view field, bool value) {
        HalvixFrameworkSettings& settings = Framework::HalvixFramework::Settings();
        std::string error;
        ASSERT_TRUE(settings.type()->FindField(field)->Set(settings, value, &error)) << error;
    }
    void Run(float seconds) { runtime_.RunFor(seconds, 0.05f); }

    // These point to objects that live in the scene and are set anew by each Build. The tests that
    // loop over cases destroy the objects after a round, so the pointers hold nothing usable until
    // the next Build.
    GameService* game = nullptr;
    CameraService* cameras = nullptr;
    LevelService* levels = nullptr;
    MiniGameLevelController* controller = nullptr;
    Cameras::VirtualCamera *ready = nullptr, *playing = nullptr, *won = nullptr, *failed = nullptr;
    std::vector<Cameras::VirtualCamera*> stepCameras;
    std::vector<std::string> journal;
    std::vector<std::string> ads;
    // Declared after `journal`, so it is destroyed first and the connections end while the vector
    // their callbacks write to still exists.
    std::vector<Engine::ScopedConnection> connections;
};

TEST_F(MiniGameLevelTest, TwoMiniGamesOfTwoStepsRunInOrderStartOnceAndWinTheGame) {
    // The step placement is on by default and would put ad lines between the events compared
    // below.
    SetSetting("hasAdOnStepComplete", false);
    // The ids descend on purpose: the expected journal has 7 at index 0 and 3 at index 1, so play
    // follows the level's order and is not sorted by id.
    Build(Level({7, 3}), 2);
    int initialised = 0;
    controller->OnInitializationComplete = [&] { ++initialised; };
    MiniGameLevelHandler* handler = Content({{7, {{}, {0.5f, false, true}}}, {3, {{}, {}}}});
    EXPECT_EQ(initialised, 1);
    EXPECT_EQ(controller->GetLevelHandler<MiniGameLevelHandler>(), handler);
    EXPECT_EQ(cameras->ActiveVirtualCamera(), ready) << "the level's ready camera";
    EXPECT_FALSE(stepCameras[0]->enabled()) << "step cameras start switched off";
    EXPECT_EQ(game->CurrentGameState(), GameState::Ready);
    Run(0.15f);
    EXPECT_EQ(game->CurrentGameState(), GameState::Ready) << "the game starts 0.2 s after the registration";
    Run(0.1f);
    ASSERT_EQ(game->CurrentGameState(), GameState::Playing);
    EXPECT_EQ(cameras->ActiveVirtualCamera(), playing) << "a step without a camera uses the playing camera";

    // Pausing and resuming is Playing again: the level does not start a second time.
    game->PauseGame();
    game->ResumeGame();
    // The game began between 0.15 s and 0.25 s and the first step lasts 0.5 s. At 0.8 s in total
    // the second step, the one with a camera, is therefore running.
    Run(0.55f);
    EXPECT_EQ(cameras->ActiveVirtualCamera(), stepCameras[0]) << "the step's own camera";
    Run(2.0f);

    EXPECT_EQ(WithoutFrames(journal),
              (std::vector<std::string>{"level start 2", "minigame start 7,0", "step start 0", "step complete 0,ok",
                                        "step start 1", "step complete 1,ok", "minigame complete 7,0,ok",
                                        "minigame start 3,1", "step start 0", "step complete 0,ok", "step start 1",
                                        "step complete 1,ok", "minigame complete 3,1,ok", "level complete 2,ok"}));
    // The level's end comes one frame after the last mini-game's.
    const std::string& last = journal[journal.size() - 1];
    const std::string& before = journal[journal.size() - 2];
    // Reads the number behind the last " f" of both lines; the + 2 skips the mark itself.
    EXPECT_EQ(std::stoi(last.substr(last.rfind(" f") + 2)), std::stoi(before.substr(before.rfind(" f") + 2)) + 1);
    EXPECT_EQ(game->CurrentGameState(), GameState::Won);
    EXPECT_TRUE(won->enabled());
    EXPECT_EQ(levels->CurrentLevelNumber(), 3) << "a won level advances the number";

    game->SetCurrentGameState(GameState::Playing);
    Run(1.0f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), journal.front()), 1) << "started once";
}

TEST_F(MiniGameLevelTest, AFailedStepFailsTheGameOneFrameLaterAndNothingElseStarts) {
    // Level numbers count from 0, so number 1 is not the first level and the default settings
    // allow the step placement. Even the failed step asks for its ad, while the game still reads
    // Playing, and no "minigame complete" line follows it.
    Build(Level({1, 2}), 1);
    Content({{1, {{0.5f, true}, {}}}, {2, {{}, {}}}});
    // Long enough for all four steps, about 2.2 s with the start delay, so anything that went on
    // after the failure would show up in the journal.
    Run(3.0f);
    EXPECT_EQ(WithoutFrames(journal),
              (std::vector<std::string>{"level start 1", "minigame start 1,0", "step start 0", "step complete 0,fail",
                                        "ad stepcompleted_interstitial @1", "level complete 1,fail"}));
    EXPECT_EQ(game->CurrentGameState(), GameState::Failed);
    EXPECT_TRUE(failed->enabled());
    EXPECT_EQ(levels->CurrentLevelNumber(), 1) << "a failed level keeps its number";
}

TEST_F(MiniGameLevelTest, InterstitialPlacementsFollowTheSettingsAndTheFirstLevelRule) {
    struct Case {
        int number;
        bool firstLevel, step, miniGame, level;
        int steps, miniGames, levels;  // requests expected per placement
    };
    // Every round plays two mini-games of two steps each, so a placement that is allowed is
    // requested 4 times per step, 2 times per mini-game or once for the level.
    const Case cases[] = {
        {1, false, true, false, false, 4, 0, 0},  // the code defaults from the second level on
        {0, false, true, false, false, 0, 0, 0},  // the same in the first level
        {0, false, true, true, true, 0, 0, 1},    // the level's own placement ignores the first-level rule
        {0, true, true, true, true, 4, 2, 1},
        {3, false, false, true, false, 0, 2, 0},
    };
    for (const Case& c : cases) {
        // All four settings are written in every round, because the settings object is shared and
        // would otherwise carry over values from the round before.
        SetSetting("hasAdInFirstLevel", c.firstLevel);
        SetSetting("hasAdOnStepComplete", c.step);
        SetSetting("hasAdOnMiniGameComplete", c.miniGame);
        SetSetting("hasAdOnLevelComplete", c.level);
        ads.clear();
        Build(Level({4, 5}), c.number);
        Content({{4, {{}, {}}}, {5, {{}, {}}}});
        Run(3.0f);
        // The counts mean something only if the level was played to its end, so this one is fatal.
        ASSERT_EQ(game->CurrentGameState(), GameState::Won) << c.number;
        EXPECT_EQ(std::count(ads.begin(), ads.end(), "stepcompleted_interstitial"), c.steps) << c.number;
        EXPECT_EQ(std::count(ads.begin(), ads.end(), "minigamecompleted_interstitial"), c.miniGames) << c.number;
        EXPECT_EQ(std::count(ads.begin(), ads.end(), "levelcompleted_interstitial"), c.levels) << c.number;
        // The next round builds the same services again, so the objects of this round and what
        // Halvix holds are removed first.
        for (GameObject* go : Engine::SceneManager::GetActiveScene()->GetRootGameObjects()) Engine::DestroyImmediate(go);
        Halvix::Clear();
    }
}

TEST_F(MiniGameLevelTest, LevelsThatCannotBePlayedAreSkippedWithAnError) {
    struct Case {
        const char* name;
        std::vector<int> order;
        std::vector<MiniGameLayout> content;
        const char* error;
    };
    // In the second row mini-game 1 could be played, yet the journal must stay empty: the whole
    // order is checked before anything starts, not when id 9 has its turn.
    const Case cases[] = {
        {"empty order", {}, {{1, {{}}}}, "names no mini-game"},
        {"unknown id", {1, 9}, {{1, {{}}}}, "names the mini-game id 9"},
        {"no steps", {1}, {{1, {}}}, "has no steps"},
    };
    for (const Case& c : cases) {
        log_.Clear();
        journal.clear();
        Build(Level(c.order), 1);
        // A level with an empty order is refused without a handler ever registering, so the
        // content of the first row is not built.
        if (!c.order.empty()) Content(c.content);
        Run(1.0f);
        EXPECT_EQ(game->CurrentGameState(), GameState::Skipped) << c.name;
        EXPECT_TRUE(journal.empty()) << c.name;
        EXPECT_TRUE(log_.Contains(Engine::LogType::Error, c.error)) << c.name;
        for (GameObject* go : Engine::SceneManager::GetActiveScene()->GetRootGameObjects()) Engine::DestroyImmediate(go);
        Halvix::Clear();
    }

    // A level of another kind: the controller refuses it, and the level is skipped.
    log_.Clear();
    // Build accepts any BaseLevel, so the mismatch is left for the controller to find. No content
    // is needed for it.
    auto* other = Engine::ScriptableObject::CreateInstance<TemplateLevel>();
    Build(other, 1);
    Run(0.5f);
    EXPECT_EQ(game->CurrentGameState(), GameState::Skipped);
    EXPECT_TRUE(log_.Contains(Engine::LogType::Error, "is not a HalvixGames.MiniGameSystem.MiniGameLevel"));
}

TEST_F(MiniGameLevelTest, TheLayoutCheckReportsWithoutChangingTheContent) {
    Build(Level({1, 2}), 1);
    // The children carry the ids 1, 4 and 2, which puts 2 behind a higher id. With the renamed
    // second child and the stray fourth one, each of the three findings occurs once, reported in
    // child order.
    MiniGameLevelHandler* handler = Content({{1, {{}}}, {4, {{}}}, {2, {{}}}});
    handler->transform()->GetChild(1)->gameObject()->SetName("3-Shower");  // id 4, name says 3
    GameObject* stray = GameObject::Create("Notes");
    stray->transform()->SetParent(handler->transform());
    EXPECT_EQ(handler->ValidateLayout(),
              (std::vector<std::string>{"'3-Shower' has the id 4, its name says 3", "'2-Game' comes after a higher id",
                                        "'Notes' carries no mini-game"}));
    // Three mini-games and the stray object.
    EXPECT_EQ(handler->transform()->childCount(), 4) << "nothing is removed";
    // Each finding is both returned and logged; the log adds the prefix and the final full stop.
    EXPECT_TRUE(log_.Contains(Engine::LogType::Warning, "Mini-game level layout: 'Notes' carries no mini-game."));
}

TEST_F(MiniGameLevelTest, TheHandlerIsAskedForBeforeItRegisteredWithAWarning) {
    // Content is left out, so no handler has registered. The lookup then gives null and a warning,
    // where the first test gets the handler itself.
    Build(Level({1}), 1);
    EXPECT_EQ(controller->GetLevelHandler<MiniGameLevelHandler>(), nullptr);
    EXPECT_TRUE(log_.Contains(Engine::LogType::Warning, "Level handler is not registered yet!"));
}

}  // namespace
