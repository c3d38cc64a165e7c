#include <gtest/gtest.h>

#include "foundation_test_support.h"

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "effects/haptics.h"
#include "engine/application.h"
#include "engine/content.h"
#include "engine/engine.h"
#include "engine/memory.h"
#include "foundation/ApplicationComponents.h"
#include "foundation/ApplicationService.h"
#include "foundation/ApplicationTracker.h"
#include "foundation/DataService.h"
#include "foundation/FastlaneRepositioner.h"
#include "foundation/FileIO.h"
#include "foundation/FPSCounter.h"
#include "foundation/GameStartup.h"
#include "foundation/Halvix.h"
#include "foundation/HalvixSettings.h"
#include "foundation/OptimizationService.h"
#include "foundation/SaveService.h"
#include "foundation/SceneService.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkHandler.h"
// The first scene holds the panel service and its loading panel (including them registers them).
#include "interface/LoadingCover.h"
#include "interface/LoadingPanel.h"
#include "interface/PanelService.h"

using namespace HalvixGames;
namespace fs = std::filesystem;
using Engine::GameObject;
using Engine::LogType;

namespace {

// Replaces every loaded scene with an empty one (objects kept across scenes survive it).
void ChangeScene(const std::string& name) {
    Engine::SceneManager::SetBuildScenes({"scenes/" + name + ".json"});
    ASSERT_NE(Engine::SceneManager::LoadScene(name), nullptr);
}

class HalvixLifecycleTest : public TestSupport::FoundationTest {
protected:
    HalvixLifecycleTest()
        : FoundationTest("hx-life-") {}

};

TEST(HalvixApplicationFrameRate, SingleCoreSmallScreensRunAtThirty) {
    struct Case {
        int cores;
        int width;
        int fps;
    };
    const std::vector<Case> cases = {{1, 600, 30}, {1, 320, 30}, {1, 601, 60}, {2, 600, 60}, {0, 600, 60}, {8, 1080, 60}};
    for (const Case& c : cases) {
        EXPECT_EQ(ApplicationService::ChooseFrameRate(c.cores, c.width), c.fps) << c.cores << " cores, " << c.width;
    }
}

TEST_F(HalvixLifecycleTest, TheServiceSetsUpTheEngineAndSignalsTheGameLoad) {
    facts_.processorCount = 1;
    facts_.screenWidth = 600;
    ASSERT_EQ(Engine::Screen::sleepTimeout(), Engine::SleepTimeout::SystemSetting);

    auto* service = GameObject::Create("Application")->AddComponent<ApplicationService>();
    EXPECT_TRUE(service->IsInitialized());
    EXPECT_EQ(Halvix::GetService<ApplicationService>(), service);
    EXPECT_EQ(Engine::Application::targetFrameRate(), 30);
    EXPECT_EQ(Engine::Screen::sleepTimeout(), Engine::SleepTimeout::NeverSleep);
    // Without a framework handler the facade's game-load signal reaches nobody and says so.
    EXPECT_TRUE(log_.Contains(LogType::Warning, "GameLoadCompleted"));

    // Each new instance (the scene loaded again) sets up again, with the facts of the moment.
    Engine::DestroyImmediate(service->gameObject());
    facts_.screenWidth = 1080;
    log_.Clear();
    GameObject::Create("Application")->AddComponent<ApplicationService>();
    EXPECT_EQ(Engine::Application::targetFrameRate(), 60);
    EXPECT_EQ(log_.Count("GameLoadCompleted"), 1u);
}

TEST_F(HalvixLifecycleTest, TheGameLoadSignalReachesTheFrameworkHandler) {
    auto* handler = GameObject::Create("Framework")->AddComponent<Framework::HalvixFrameworkHandler>();
    ASSERT_EQ(Framework::HalvixFramework::frameworkHandler(), handler);
    ASSERT_FALSE(handler->gameLoadCompleted());
    log_.Clear();
    GameObject::Create("Application")->AddComponent<ApplicationService>();
    EXPECT_TRUE(handler->gameLoadCompleted());
    EXPECT_FALSE(log_.Contains("GameLoadCompleted"));
}

// The authored first scene of the game: named as the game settings name it, with the services that outlive
// the game scene (application, data, scenes, adaptive quality, panels with the loading panel).
TEST_F(HalvixLifecycleTest, TheGamesFirstSceneHoldsTheServicesThatOutliveTheGameScene) {
    Engine::Content::Install();
    HalvixSettings* settings = Halvix::Settings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->MainScene().SceneName(), "MainScene");
    EXPECT_EQ(Engine::SceneManager::GetScenePathByBuildIndex(1), settings->MainScene().ScenePath());

    GameStartup::Run();
    log_.Clear();
    ASSERT_NE(Engine::SceneManager::LoadScene("MainScene", Engine::LoadSceneMode::Additive), nullptr);
    EXPECT_EQ(log_.Count(LogType::Error), 0u) << ::testing::PrintToString(log_.messages());
    EXPECT_NE(Halvix::GetService<ApplicationService>(), nullptr);
    EXPECT_NE(Halvix::GetService<DataService>(), nullptr);
    EXPECT_NE(Halvix::GetService<SceneService>(), nullptr);
    EXPECT_NE(Halvix::GetService<OptimizationService>(), nullptr);
    EXPECT_NE(Halvix::GetService<FPSCounter>(), nullptr);
    EXPECT_NE(PanelLoadingCover::Panel(), nullptr);
    EXPECT_EQ(settings->InitialScene().SceneName(), "GameScene");
    EXPECT_EQ(settings->GameScene().SceneName(), "GameScene");
    EXPECT_TRUE(SceneService::IsSceneValid(settings->GameScene().ScenePath()));
    EXPECT_EQ(Engine::Screen::sleepTimeout(), Engine::SleepTimeout::NeverSleep);
}

TEST_F(HalvixLifecycleTest, TheStartUpHookLetsOnlyWarningsAndErrorsThrough) {
    ASSERT_TRUE(Engine::Debug::IsLogTypeAllowed(LogType::Log));
    GameStartup::BeforeFirstScene();
    EXPECT_EQ(Engine::Debug::filterLogType(), LogType::Warning);
    EXPECT_FALSE(Engine::Debug::IsLogTypeAllowed(LogType::Log));
    EXPECT_TRUE(Engine::Debug::IsLogTypeAllowed(LogType::Warning));
    EXPECT_TRUE(Engine::Debug::IsLogTypeAllowed(LogType::Error));
}

TEST_F(HalvixLifecycleTest, TheTrackerLivesAcrossScenesAndRelaysPauses) {
    ApplicationTracker* tracker = ApplicationTracker::Initialize();
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->gameObject()->name(), "ApplicationTracker (Singleton)");
    EXPECT_EQ(ApplicationTracker::Initialize(), tracker);
    EXPECT_EQ(Engine::FindObjectsOfType<ApplicationTracker>().size(), 1u);

    Engine::Ref<GameObject> sceneBound(GameObject::Create("SceneBound"));
    ChangeScene("Next");
    EXPECT_FALSE(sceneBound);
    EXPECT_EQ(ApplicationTracker::Instance(), tracker);

    int pauses = 0;
    ApplicationTracker::OnPause().Subscribe([&] { ++pauses; });
    runtime_.SendApplicationPause(true);
    runtime_.SendApplicationPause(true);
    runtime_.SendApplicationPause(false);
    EXPECT_EQ(pauses, 2);
    EXPECT_FALSE(ApplicationTracker::IsQuitting());
}

// Quit is noticed wherever it shows first; its listeners hear it once.
TEST_F(HalvixLifecycleTest, QuitReachesItsListenersOnceWhicheverWayItComes) {
    enum class Trigger { QuittingSignal, TrackerDestroyed, StoppedPlaying };
    for (Trigger trigger : {Trigger::QuittingSignal, Trigger::TrackerDestroyed, Trigger::StoppedPlaying}) {
        SCOPED_TRACE(static_cast<int>(trigger));
        GameStartup::ResetForNewRun();
        facts_.isPlaying = true;
        ApplicationTracker* tracker = ApplicationTracker::Initialize();
        ASSERT_NE(tracker, nullptr);
        runtime_.Step();
        int quits = 0;
        ApplicationTracker::OnQuit().Subscribe([&] { ++quits; });

        switch (trigger) {
            case Trigger::QuittingSignal: runtime_.quitting().Raise(); break;
            case Trigger::TrackerDestroyed: Engine::DestroyImmediate(tracker->gameObject()); break;
            case Trigger::StoppedPlaying:
                facts_.isPlaying = false;
                runtime_.Step();
                break;
        }
        EXPECT_EQ(quits, 1);
        EXPECT_TRUE(ApplicationTracker::IsQuitting());
        EXPECT_TRUE(ApplicationTracker::OnQuit().empty());

        // Every later trigger reaches nobody.
        runtime_.quitting().Raise();
        runtime_.Step();
        if (auto* live = Engine::FindObjectOfType<ApplicationTracker>()) Engine::DestroyImmediate(live->gameObject());
        EXPECT_EQ(quits, 1);
    }
}

TEST_F(HalvixLifecycleTest, PlatformComponentsKeepTheirObjectsWhereTicked) {
    struct Case {
        Engine::RuntimePlatform platform;
        bool isIOS;
        bool isAndroid;
        bool active;
    };
    const std::vector<Case> cases = {
        {Engine::RuntimePlatform::Android, false, true, true},
        {Engine::RuntimePlatform::Android, true, false, false},
        {Engine::RuntimePlatform::IPhonePlayer, true, false, true},
        {Engine::RuntimePlatform::IPhonePlayer, false, true, false},
        {Engine::RuntimePlatform::LinuxEditor, true, true, false},
        {Engine::RuntimePlatform::Android, false, false, false},
        {Engine::RuntimePlatform::IPhonePlayer, false, false, false},
    };
    for (const Case& c : cases) {
        facts_.platform = c.platform;
        // Fields are set before the component wakes, as content does.
        GameObject* holder = GameObject::Create("Holder");
        holder->SetActive(false);
        GameObject* go = GameObject::Create("Only");
        go->transform()->SetParent(holder->transform());
        auto* h = go->AddComponent<PlatformDependencyHandler>();
        h->isIOS = c.isIOS;
        h->isAndroid = c.isAndroid;
        holder->SetActive(true);
        EXPECT_EQ(go->activeSelf(), c.active) << Engine::ToText(c.platform) << " " << c.isIOS << c.isAndroid;
    }

    Engine::Ref<GameObject> kept(GameObject::Create("Kept"));
    kept->AddComponent<PersistAcrossScenes>();
    Engine::Ref<GameObject> dropped(GameObject::Create("Dropped"));
    ChangeScene("Other");
    EXPECT_TRUE(kept);
    EXPECT_FALSE(dropped);
}

TEST_F(HalvixLifecycleTest, FileIOReadsWritesAndToleratesMissingFiles) {
    const std::string folder = (dir_ / "io").string() + "/a/b";
    EXPECT_FALSE(FileIO::FolderExists(folder));
    FileIO::EnsureFolderExists(folder);
    EXPECT_TRUE(FileIO::FolderExists(folder));
    FileIO::EnsureFolderExists(folder);  // there already: nothing

    const std::string file = folder + "/notes.txt";
    EXPECT_FALSE(FileIO::ReadFile(file).has_value());
    EXPECT_TRUE(FileIO::ReadAllLines(file).empty());
    FileIO::WriteFile(file, "one");
    FileIO::WriteFile(file, "two\r\nthree");  // replaces
    EXPECT_EQ(FileIO::ReadFile(file), std::optional<std::string>("two\r\nthree"));
    EXPECT_EQ(FileIO::ReadAllLines(file), (std::vector<std::string>{"two", "three"}));
    FileIO::WriteAllLines(file, {"x", "", "y"});
    EXPECT_EQ(FileIO::ReadFile(file), std::optional<std::string>("x\n\ny\n"));
    EXPECT_EQ(FileIO::ReadAllLines(file), (std::vector<std::string>{"x", "", "y"}));
    EXPECT_TRUE(FileIO::FileExists(file));
    FileIO::Deletefile(file);
    FileIO::Deletefile(file);  // gone already: nothing
    EXPECT_FALSE(FileIO::FileExists(file));
    // A write into a missing folder reaches the caller as an error.
    EXPECT_THROW(FileIO::WriteFile(folder + "/missing/x.txt", "x"), std::filesystem::filesystem_error);
}

// A component that can reposition itself for store screenshots.
class Repositioned : public Engine::Component, public IRepositionable {
public:
    int count = 0;
    void Reposition() override { ++count; }
};

TEST_F(HalvixLifecycleTest, RepositioningReachesEveryLiveRepositionableAndCollectGarbageFrees) {
    auto* a = GameObject::Create("A")->AddComponent<Repositioned>();
    auto* b = GameObject::Create("B")->AddComponent<Repositioned>();
    GameObject* off = GameObject::Create("Off");
    auto* hidden = off->AddComponent<Repositioned>();
    off->SetActive(false);
    FastlaneRepositioner::RepositionForSS();
    EXPECT_EQ(a->count, 1);
    EXPECT_EQ(b->count, 1);
    EXPECT_EQ(hidden->count, 0) << "only live, active components";

    const int collections = Engine::GC::collectionCount();
    const int releases = Engine::AssetMemory::unloadUnusedAssetsCount();
    GameObject::Create("App")->AddComponent<ApplicationService>()->CollectGarbage();
    EXPECT_EQ(Engine::GC::collectionCount(), collections + 1);
    EXPECT_EQ(Engine::AssetMemory::unloadUnusedAssetsCount(), releases + 1);
}

class HalvixDataServiceTest : public HalvixLifecycleTest {};

TEST_F(HalvixDataServiceTest, TheHapticSwitchFollowsTheStoredFlag) {
    SaveService::Read();
    auto* data = GameObject::Create("Data")->AddComponent<DataService>();
    EXPECT_TRUE(data->IsHapticEnabled());
    EXPECT_TRUE(data->IsNewUser());
    EXPECT_TRUE(Effects::Haptics::enabled());

    std::vector<bool> heard;
    data->OnHapticStatusChanged.Subscribe([&](bool on) { heard.push_back(on); });
    auto stops = [] {
        int n = 0;
        for (const auto& e : Effects::Haptics::events()) n += e.kind == Effects::HapticEventKind::StopAll;
        return n;
    };

    data->SetIsHapticEnabled(false);
    EXPECT_FALSE(Effects::Haptics::enabled());
    EXPECT_EQ(stops(), 1);
    EXPECT_FALSE(SaveService::Get("Halvix.DataService.IsHapticEnabled", true));
    data->SetIsHapticEnabled(true);
    EXPECT_TRUE(Effects::Haptics::enabled());
    EXPECT_EQ(stops(), 1);
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));

    data->SetIsNewUser(false);
    EXPECT_FALSE(SaveService::Get("Halvix.DataService.IsNewUser", true));

    // A new instance (the scene loaded again) sets the switch from what is stored.
    data->SetIsHapticEnabled(false);
    Engine::DestroyImmediate(data->gameObject());
    Effects::Haptics::SetEnabled(true);
    auto* again = GameObject::Create("Data")->AddComponent<DataService>();
    EXPECT_FALSE(Effects::Haptics::enabled());
    EXPECT_FALSE(again->IsNewUser());
}

}  // namespace
