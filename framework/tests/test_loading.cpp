// The boot loading screen: the bar's halves and easing, the shine, and the whole boot from the boot scene to
// the game's first scene, with the cases where the screen must stay.

#include <gtest/gtest.h>

#include "boot_test_support.h"
#include "framework/LoadingSceneHandler.h"
#include "framework/ProgressBar.h"
#include "framework/ProgressBarShineEffect.h"
#include "framework/UpdatePopup.h"

namespace {

using boot_test::BootRun;
using HalvixGames::Framework::HalvixFramework;
using HalvixGames::Framework::HalvixFrameworkData;
using HalvixGames::Framework::HalvixFrameworkHandler;
using HalvixGames::Framework::LoadingSceneHandler;
using HalvixGames::Framework::ProgressBar;
using HalvixGames::Framework::ProgressBarShineEffect;
using Stage = LoadingSceneHandler::Stage;

struct HalvixLoading : boot_test::BootTest {
    std::optional<BootRun> run{std::in_place, folder};
    ~HalvixLoading() override {
        run.reset();
    }

    /// A bar with its filler, both on fresh objects.
    ProgressBar* MakeBar(float fillDuration = ProgressBar::kDefaultFillDuration) {
        Engine::WakeSuspender suspend;  // the filler is set before the bar wakes, as a scene sets it
        Engine::GameObject* go = Engine::GameObject::Create("Bar");
        auto* fill = Engine::GameObject::Create("Fill", go->transform())->AddComponent<Engine::Image>();
        auto* bar = go->AddComponent<ProgressBar>();
        bar->SetFiller(fill);
        bar->SetFillDuration(fillDuration);
        return bar;
    }
    LoadingSceneHandler* Screen() const { return Engine::FindObjectOfType<LoadingSceneHandler>(true); }
};

TEST_F(HalvixLoading, BarMapsEachPartAndEasesToItsTarget) {
    struct Case {
        float percentage, begin, end, expected;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 0.5f, 0.5f},  {0.6f, 0.0f, 0.5f, 0.3f},  {0.9f, 0.5f, 0.8f, 0.77f}, {0.0f, 0.5f, 0.8f, 0.5f},
        {1.7f, 0.0f, 0.5f, 0.5f},  {-2.0f, 0.5f, 0.8f, 0.5f}, {1.0f, 0.5f, 1.5f, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.8f, 0.5f},
    };
    ProgressBar* bar = MakeBar();
    EXPECT_EQ(bar->fill(), 0.0f);
    for (const Case& c : cases) {
        bar->UpdateProgress(c.percentage, c.begin, c.end);
        EXPECT_FLOAT_EQ(bar->target(), c.expected) << c.percentage << " in " << c.begin << ".." << c.end;
        run->Seconds(0.25);
        EXPECT_FALSE(bar->isEasing());
        EXPECT_FLOAT_EQ(bar->fill(), c.expected) << c.percentage << " in " << c.begin << ".." << c.end;
    }
}

TEST_F(HalvixLoading, BarEasesLinearlyFromWhereItStands) {
    ProgressBar* bar = MakeBar();
    bar->UpdateProgress(1.0f, 0.0f, 1.0f);
    run->Frames(6);  // 0.1 s of 0.2 s
    const float halfway = bar->fill();
    EXPECT_NEAR(halfway, 0.5f, 0.01f);
    // A second report within the easing starts from the fill reached, not from the first target.
    bar->UpdateProgress(0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(bar->fill(), halfway);
    run->Frames(6);
    EXPECT_NEAR(bar->fill(), halfway / 2.0f, 0.01f);
    run->Frames(8);
    EXPECT_EQ(bar->fill(), 0.0f);

    // A duration that is not above zero jumps.
    ProgressBar* instant = MakeBar(0.0f);
    instant->UpdateProgress(0.5f, 0.0f, 1.0f);
    EXPECT_EQ(instant->fill(), 0.5f);
}

TEST_F(HalvixLoading, ShineSweepsRestsAndStandsStillWithoutTime) {
    Engine::GameObject* go = Engine::GameObject::Create("Shine");
    auto* rect = go->AddComponent<Engine::RectTransform>();
    rect->SetAnchoredPosition({-320.0f, 7.0f});
    go->AddComponent<ProgressBarShineEffect>();
    run->Frames(1);  // starts, first step
    run->Frames(22);  // 23 frames: 0.383 s
    EXPECT_NEAR(rect->anchoredPosition().x, -320.0f + 640.0f * 23.0f / 45.0f, 0.5f);
    EXPECT_EQ(rect->anchoredPosition().y, 7.0f);
    run->Frames(22);  // 45 frames: 0.75 s, at the end
    EXPECT_NEAR(rect->anchoredPosition().x, 320.0f, 0.01f);
    run->Frames(8);  // resting 0.15 s
    EXPECT_NEAR(rect->anchoredPosition().x, 320.0f, 0.01f);
    run->Frames(3);  // and from the left again
    EXPECT_LT(rect->anchoredPosition().x, -250.0f);

    const float x = rect->anchoredPosition().x;
    Engine::Time::SetTimeScale(0.0f);
    run->Frames(30);
    EXPECT_EQ(rect->anchoredPosition().x, x);
}

TEST_F(HalvixLoading, BootsIntoTheGameAndUnloadsTheBootScene) {
    boot_test::UseBootBuildList({.signal = true, .loadExtraAtFrame = 8});
    BootRun::Fault("cloud.remote_config.fetch=delay:1");  // the start-up reports over more than one frame
    ASSERT_NE(Engine::SceneManager::LoadScene("HalvixMainScene"), nullptr);
    LoadingSceneHandler* screen = Screen();
    ASSERT_NE(screen, nullptr);
    Engine::Ref<ProgressBar> bar = screen->progressBar();
    ASSERT_TRUE(bar);
    Engine::Ref<Engine::CanvasGroup> group = screen->canvasGroup();
    ASSERT_TRUE(group);
    Engine::Ref<LoadingSceneHandler> screenRef = screen;

    std::vector<float> targets;  // every target the bar takes, in order
    std::vector<Stage> stages;
    std::vector<float> alphas;
    bool gameScene = false;
    for (int frame = 0; frame < 600 && Engine::SceneManager::GetSceneByName("HalvixMainScene") != nullptr; ++frame) {
        run->Frames(1);
        if (!bar || !screenRef) break;
        if (bar->target() != (targets.empty() ? 0.0f : targets.back())) targets.push_back(bar->target());
        if (stages.empty() || stages.back() != screen->stage()) stages.push_back(screen->stage());
        if (screen->stage() == Stage::Fading) alphas.push_back(group->alpha());
        gameScene = gameScene || Engine::SceneManager::GetSceneByName("MainScene") != nullptr;
    }

    EXPECT_EQ(Engine::SceneManager::GetSceneByName("HalvixMainScene"), nullptr);
    ASSERT_NE(Engine::SceneManager::GetSceneByName("MainScene"), nullptr);
    EXPECT_NE(Engine::SceneManager::GetSceneByName("Extra"), nullptr);
    EXPECT_TRUE(gameScene);
    // The last stage, the unload, ends with the scene in the same frame.
    EXPECT_EQ(stages, (std::vector<Stage>{Stage::Waiting, Stage::Loading, Stage::Settling, Stage::Fading}));
    // The framework's reports on the first half (0.3 and 0.5 come in one frame, then 0.6 .. 1.0 after the
    // fetch), then the scene load from one half to four fifths.
    EXPECT_EQ(targets, (std::vector<float>{0.25f, 0.5f, 0.77f}));
    // About half a second of fading, the alpha falling by twice the frame time.
    ASSERT_GE(alphas.size(), 29u);
    EXPECT_LE(alphas.size(), 32u);
    EXPECT_NEAR(alphas[0] - alphas[1], 2.0f / 60.0f, 1e-4f);

    // The framework stays for the whole run with its services.
    HalvixFrameworkHandler* handler = HalvixFramework::frameworkHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(handler->IsInitialized());
    EXPECT_TRUE(handler->gameLoadCompleted());
    HalvixFramework::TrackEvent("after_boot");
    EXPECT_TRUE(run->Logged(Engine::LogType::Log, "Tracking Regular Event : after_boot"));
    run->Seconds(11.0);
    EXPECT_FALSE(handler->watchdogFired());
    EXPECT_EQ(HalvixFrameworkData::SessionCount(), 1);
}

TEST_F(HalvixLoading, FadeWaitsForAnAdditiveLoadStartedBeforeTheSettlingWait) {
    // The game scene starts a further load on its first frame and holds it for 40 frames, far past the
    // 10-frame wait: the screen must keep covering the game until that scene has loaded too.
    boot_test::UseBootBuildList({.signal = true, .loadExtraAtFrame = 1, .holdExtraFrames = 40});
    ASSERT_NE(Engine::SceneManager::LoadScene("HalvixMainScene"), nullptr);
    LoadingSceneHandler* screen = Screen();
    ASSERT_NE(screen, nullptr);
    Engine::Ref<LoadingSceneHandler> screenRef = screen;
    bool sawFade = false;
    for (int frame = 0; frame < 900 && screenRef && !sawFade; ++frame) {
        run->Frames(1);
        if (screenRef && screen->stage() == Stage::Fading) {
            sawFade = true;
            EXPECT_NE(Engine::SceneManager::GetSceneByName("Extra"), nullptr) << "faded before Extra loaded";
        }
    }
    EXPECT_TRUE(sawFade);
    run->Seconds(2.0);
    EXPECT_EQ(Engine::SceneManager::GetSceneByName("HalvixMainScene"), nullptr);
    EXPECT_NE(Engine::SceneManager::GetSceneByName("Extra"), nullptr);
}

TEST_F(HalvixLoading, ScreenStaysBehindTheUpdatePopup) {
    boot_test::UseBootBuildList();
    run->facts.version = "1.0.0";
    BootRun::ServeRemote({{"latestAppVersion", "1.0.1"}});
    ASSERT_NE(Engine::SceneManager::LoadScene("HalvixMainScene"), nullptr);
    run->Seconds(30.0);
    LoadingSceneHandler* screen = Screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->stage(), Stage::Waiting);
    EXPECT_FLOAT_EQ(screen->progressBar()->fill(), 0.35f);  // 0.7 of the first half
    EXPECT_EQ(Engine::SceneManager::GetSceneByName("MainScene"), nullptr);
    EXPECT_NE(Engine::FindObjectOfType<HalvixGames::Framework::UpdatePopup>(), nullptr);
    EXPECT_FALSE(HalvixFramework::frameworkHandler()->IsInitialized());
}

TEST_F(HalvixLoading, ScreenStaysWhenItCannotGoOn) {
    // Without a framework handler: one error, the screen stays.
    {
        Engine::Scene* scene = Engine::SceneManager::CreateScene("Lonely");
        Engine::SceneManager::SetActiveScene(scene);
        Engine::GameObject* go = Engine::GameObject::Create("LoadingCanvas");
        go->AddComponent<Engine::CanvasGroup>();
        go->AddComponent<LoadingSceneHandler>()->SetSceneToLoad("MainScene");
        run->Frames(3);
        EXPECT_EQ(go->GetComponent<LoadingSceneHandler>()->stage(), Stage::Failed);
        EXPECT_TRUE(run->Logged(Engine::LogType::Error, "LoadingSceneHandler: there is no framework handler"));
    }
    // With a scene the engine cannot load: the boot scene is not unloaded.
    run.reset();
    run.emplace(folder);
    boot_test::UseBootBuildList();
    ASSERT_NE(Engine::SceneManager::LoadScene("HalvixMainScene"), nullptr);
    Screen()->SetSceneToLoad("NoSuchScene");
    run->Seconds(5.0);
    EXPECT_EQ(Screen()->stage(), Stage::Failed);
    EXPECT_TRUE(run->Logged(Engine::LogType::Error, "the scene \"NoSuchScene\" could not be loaded"));
    EXPECT_NE(Engine::SceneManager::GetSceneByName("HalvixMainScene"), nullptr);
    EXPECT_EQ(Screen()->canvasGroup()->alpha(), 1.0f);
}

TEST_F(HalvixLoading, FadeMakesNoProgressWithoutGameTime) {
    boot_test::UseBootBuildList();
    ASSERT_NE(Engine::SceneManager::LoadScene("HalvixMainScene"), nullptr);
    LoadingSceneHandler* screen = Screen();
    for (int i = 0; i < 600 && screen->stage() != Stage::Fading; ++i) run->Frames(1);
    ASSERT_EQ(screen->stage(), Stage::Fading);
    Engine::Time::SetTimeScale(0.0f);
    run->Frames(2);
    const float alpha = screen->canvasGroup()->alpha();
    run->Frames(120);
    EXPECT_EQ(screen->canvasGroup()->alpha(), alpha);
    EXPECT_EQ(screen->stage(), Stage::Fading);
    Engine::Time::SetTimeScale(1.0f);
    run->Seconds(1.0);
    EXPECT_EQ(Engine::SceneManager::GetSceneByName("HalvixMainScene"), nullptr);
}

}  // namespace
