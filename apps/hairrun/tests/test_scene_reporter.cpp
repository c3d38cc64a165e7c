// The game's first scene as authored: the scene service loads the game scene behind the loading panel and
// the adaptive-quality service sets its level; the verbose account says both.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/application.h"
#include "engine/content.h"
#include "engine/engine.h"
#include "foundation/GameStartup.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "foundation/Levels.h"
#include "foundation/OptimizationService.h"
#include "scene_reporter.h"

namespace {

namespace fs = std::filesystem;

// Plays one whole run and returns what the reporter wrote. The process-wide state is cleared on
// the way in and again on the way out, because the test below calls this twice in one process and
// the second run must start like the first. The process id in the folder name keeps test processes
// running side by side apart.
std::string Account(bool verbose, int frames) {
    const fs::path folder = fs::temp_directory_path() / ("hx-scene-reporter-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string account;
    HalvixGames::Halvix::Clear();
    HalvixGames::OptimizationService::ResetSharedState();
    {
        Engine::Runtime runtime;
        // Set before start-up runs, so whatever start-up reads or saves under the data path lands
        // in this run's empty folder.
        Engine::Application::SetPersistentDataPath(folder.string());
        Engine::Content::Install();
        HalvixGames::GameStartup::Run();
        EXPECT_NE(Engine::SceneManager::LoadScene("MainScene"), nullptr);
        std::FILE* file = std::tmpfile();
        {
            HairRun::GameSceneReporter reporter(verbose, file);
            // This call before the first step lets the reporter see the state right after the boot
            // scene loads; 120 frames therefore mean 121 calls.
            reporter.AfterFrame();
            for (int i = 0; i < frames; ++i) {
                runtime.Step(1.0f / 60.0f);
                reporter.AfterFrame();
            }
            EXPECT_NE(Engine::SceneManager::GetSceneByName("GameScene"), nullptr);
            auto* levels = Engine::FindObjectOfType<HalvixGames::LevelService>();
            EXPECT_NE(levels, nullptr);
            // EXPECT_NE records a failure but carries on, so the null check is what keeps the next
            // lines from dereferencing it.
            if (levels != nullptr) {
                EXPECT_NE(levels->CurrentLevel(), nullptr);
                EXPECT_EQ(levels->gameObject()->scene()->name(), "GameScene") << "the level lives in the game scene";
            }
        }
        // The reporter's scope has ended, so nothing more is written. C requires a repositioning
        // between writing and reading the same stream, and the read must begin at the start.
        std::rewind(file);
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) account.append(buffer, n);
        std::fclose(file);
        // Quitting comes after the account was read and its file closed, so nothing said at
        // shutdown can be part of the result.
        runtime.SendApplicationQuit();
    }
    HalvixGames::GameStartup::ResetForNewRun();
    HalvixGames::OptimizationService::ResetSharedState();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return account;
}

TEST(HalvixGameSceneReporter, TheGameSceneLoadsBehindTheLoadingPanelAndTheQualityLevelIsSaid) {
    const std::string account = Account(true, 120);
    const std::size_t shown = account.find("hairrun: loading panel shown\n");
    const std::size_t loaded =
        account.find("hairrun: scene GameScene loaded by the scene service into slot 0, behind the loading panel\n");
    const std::size_t hidden = account.find("hairrun: loading panel hidden\n");
    // These must stop the test: npos is the largest size_t, so a missing "hidden" line would
    // otherwise satisfy loaded < hidden.
    ASSERT_NE(shown, std::string::npos) << account;
    ASSERT_NE(loaded, std::string::npos) << account;
    ASSERT_NE(hidden, std::string::npos) << account;
    EXPECT_LT(shown, loaded);
    EXPECT_LT(loaded, hidden);
    EXPECT_NE(account.find("by the adaptive-quality service\n"), std::string::npos) << account;
    // The expectations inside Account hold for this run too, so the game scene and its level must
    // be up within 30 frames.
    EXPECT_EQ(Account(false, 30), "") << "only a verbose run says it";
}

}  // namespace
