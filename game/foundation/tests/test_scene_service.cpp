// The scene service: slots loaded and unloaded behind the loading cover, the activation handshake and its
// timer, the reload advertisement, and the scene-level controller on top of it.

#include <gtest/gtest.h>

#include "foundation_test_support.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "effects/pool.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/memory.h"
#include "foundation/GameStartup.h"
#include "foundation/Halvix.h"
#include "foundation/HalvixSettings.h"
#include "foundation/LevelService.h"
#include "foundation/SceneService.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkSettings.h"

using namespace HalvixGames;
namespace fs = std::filesystem;
using Engine::GameObject;
using Engine::LogType;
using Engine::SceneManager;

namespace {

using Lines = std::vector<std::string>;
// Shared by the fake cover and the service callbacks, so one list shows the order of cover
// requests and scene events relative to each other.
Lines g_journal;

// Only cover lines carry this stamp. Tests that don't fix the frame compare just the start of the
// line, with rfind(text, 0) == 0.
std::string Frame() { return "@" + std::to_string(Engine::Time::frameCount()); }

// A cover that turns visible / hidden one frame after it is asked to.
class FakeCover : public ILoadingCover {
public:
    bool IsVisible() const override { return visible_; }
    // Only notes the request; IsVisible() keeps its old answer until Tick(). A Hide() before that
    // tick replaces the request, so the last call wins.
    void Show() override {
        g_journal.push_back("cover show " + Frame());
        pending_ = 1;
    }
    void Hide() override {
        g_journal.push_back("cover hide " + Frame());
        pending_ = -1;
    }
    // Frames() calls this after the runtime step, so the service never sees the cover change
    // within the step that asked for it. Clearing pending_ lets visible_ hold until the next
    // request.
    void Tick() {
        if (pending_ > 0) visible_ = true;
        if (pending_ < 0) visible_ = false;
        pending_ = 0;
    }

private:
    bool visible_ = false;
    // 1 means asked to show, -1 asked to hide, 0 nothing outstanding.
    int pending_ = 0;
};

class HalvixSceneServiceTest : public TestSupport::FoundationTest {
protected:
    HalvixSceneServiceTest()
        : FoundationTest("hx-scenes-") {
        g_journal.clear();
        // Scenes with a handshake: Initial, Game, Level, Meta. Silent has none.
        SceneManager::SetBuildScenes({"scenes/Initial.json", "scenes/Game.json", "scenes/Level.json",
                                      "scenes/Meta.json", "scenes/Silent.json", "scenes/Permanent.json",
                                      "scenes/Broken.json"});
        // Returning false makes the load of Broken fail although it is in the build list, which is
        // a different case from an unknown scene name. The activation handler goes into every
        // other scene but Silent, so Permanent gets one as well.
        SceneManager::SetSceneBuilder([](Engine::Scene& scene) {
            if (scene.name() == "Broken") return false;
            GameObject* go = GameObject::Create(scene.name() + "Root");
            if (scene.name() != "Silent") go->AddComponent<SceneActivationHandler>();
            return true;
        });
        // withCover_ is read on each call, so a test can run without a cover by clearing the flag
        // before it starts the service.
        SceneService::SetLoadingCoverSource([this]() -> ILoadingCover* { return withCover_ ? &cover_ : nullptr; });
        SceneService::SetInterstitialRequest({});
        HalvixSettings* settings = Halvix::Settings();
        // The settings have to be in place before StartService(), because adding the service
        // already opens the permanent scenes.
        SetSetting(*settings, "initialScene", {{"scenePath", "scenes/Initial.json"}});
        SetSetting(*settings, "gameScene", {{"scenePath", "scenes/Game.json"}});
        SetSetting(*settings, "metaScene", {{"scenePath", "scenes/Meta.json"}});
        // json::array forces a list here: the outer braces hold the elements, and each inner pair
        // of braces is one object with a scenePath.
        SetSetting(*settings, "permanentScenes", nlohmann::json::array({{{"scenePath", "scenes/Permanent.json"}}}));
    }
    // The hooks are static and outlive the fixture. The cover source holds this, and a test's
    // interstitial request may hold references to its locals, so both are dropped before cover_ is
    // destroyed.
    ~HalvixSceneServiceTest() override {
        SceneService::SetLoadingCoverSource({});
        SceneService::SetInterstitialRequest({});
    }
    // The fatal assertion needs a function returning void, which is why the constructor goes
    // through this helper. A failure leaves only the helper, and the caller runs on.
    static void SetSetting(Engine::ScriptableObject& asset, const char* field, const nlohmann::json& value) {
        std::string error;
        ASSERT_TRUE(asset.type()->FindField(field)->Set(asset, value, &error)) << field << ": " << error;
    }

    // The subscriptions come after AddComponent, so anything announced while the service wakes is
    // not journaled. Call this once the settings and withCover_ are as the test needs them.
    SceneService* StartService() {
        GameObject* go = GameObject::Create("SceneService");
        auto* service = go->AddComponent<SceneService>();
        service->OnSceneLoaded.Subscribe([](Engine::Scene& s) { g_journal.push_back("loaded " + s.name()); });
        service->OnSceneUnLoaded.Subscribe([](Engine::Scene& s) { g_journal.push_back("unloaded " + s.name()); });
        service->OnGameSceneLoaded.Subscribe([](Engine::Scene& s) { g_journal.push_back("game loaded " + s.name()); });
        return service;
    }
    // The runtime steps first and the cover second. At 1/60 s a step, Frames(60) is one second of
    // game time.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            runtime_.Step(1.0f / 60.0f);
            cover_.Tick();
        }
    }
    /// Steps until nothing has loaded and the cover has stayed down for ten frames (at most 10 s).
    void Settle(SceneService* s) {
        // Ten quiet frames bridge the gaps in which a request is pending but nothing shows yet: at
        // the start the cover is first asked for in frame 4, when quiet is still well below ten.
        // Running out of the 600 steps is not reported here, so the assertions after the call have
        // to catch it.
        int quiet = 0;
        for (int i = 0; i < 600 && quiet < 10; ++i) {
            // A scene can start and finish loading inside one step, and then the loading flag
            // reads false afterwards. The grown journal still marks that frame as busy.
            const std::size_t before = g_journal.size();
            Frames(1);
            const bool busy = s->IsAnySceneLoading() || cover_.IsVisible() || g_journal.size() != before;
            quiet = busy ? 0 : quiet + 1;
        }
    }
    // Leaves the journal empty, so the next Take() returns only what happened since this one.
    Lines Take() { return std::exchange(g_journal, {}); }

    FakeCover cover_;
    bool withCover_ = true;
};

TEST_F(HalvixSceneServiceTest, TheInitialSceneLoadsIntoSlotZeroBehindTheCoverFromTheFourthFrame) {
    SceneService* service = StartService();
    // The permanent scene is opened at once and never takes a slot.
    EXPECT_TRUE(SceneService::IsSceneOpen("Permanent"));
    EXPECT_TRUE(service->ActiveScenes().empty());
    Settle(service);
    const Lines lines = Take();
    // Fatal, because the lines below index the first three entries.
    ASSERT_GE(lines.size(), 3u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "cover show @4");
    EXPECT_EQ(lines[1], "loaded Initial");
    EXPECT_EQ(lines[2].rfind("cover hide", 0), 0u) << lines[2];
    EXPECT_EQ(service->ActiveScenes(), (Lines{"scenes/Initial.json"}));  // listed as asked: by path
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Initial");
    // Set through the handler the scene builder put into Initial; the cover could come down
    // without the fallback timer.
    EXPECT_TRUE(service->IsSceneActivated);
    EXPECT_FALSE(cover_.IsVisible());
}

TEST_F(HalvixSceneServiceTest, ReloadingTheGameSceneEmptiesTheSlotsHighestFirstThenLoadsIntoSlotZero) {
    SceneService* service = StartService();
    Settle(service);
    // Slot 1 is the first free slot, since Initial holds slot 0, so nothing is unloaded for it.
    service->LoadScene("Level", 1, true);
    Settle(service);
    EXPECT_EQ(service->ActiveScenes(), (Lines{"scenes/Initial.json", "Level"}));
    Take();

    service->LoadGameScene(false);  // no advertisement asked: the reload starts at once
    Settle(service);
    const Lines lines = Take();
    // The exact count also proves that one cover show and one hide span both unloads and the load.
    ASSERT_EQ(lines.size(), 6u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0].rfind("cover show", 0), 0u);
    EXPECT_EQ(lines[1], "unloaded Level");
    EXPECT_EQ(lines[2], "unloaded Initial");
    // The game scene has its own event, raised before the general one that follows for the same
    // scene.
    EXPECT_EQ(lines[3], "game loaded Game");
    EXPECT_EQ(lines[4], "loaded Game");
    EXPECT_EQ(lines[5].rfind("cover hide", 0), 0u);
    EXPECT_EQ(service->ActiveScenes(), (Lines{"scenes/Game.json"}));

    // Slot 1 replaced by the meta scene; a slot beyond the end appends without unloading.
    service->LoadScene("Level", 1, false);
    Settle(service);
    // Level holds slot 1 at this point, so the meta scene takes its place while Game in slot 0
    // stays.
    service->LoadMetaScene(false);
    Settle(service);
    EXPECT_EQ(service->ActiveScenes(), (Lines{"scenes/Game.json", "scenes/Meta.json"}));
    EXPECT_FALSE(SceneService::IsSceneOpen("Level"));
    Take();
    service->LoadScene("Level", 7, false);
    Settle(service);
    // Two scenes are active, so slot 7 becomes index 2. There are no cover lines, because the last
    // argument was false.
    EXPECT_EQ(Take(), (Lines{"loaded Level"}));
    EXPECT_EQ(service->ActiveScenes(), (Lines{"scenes/Game.json", "scenes/Meta.json", "Level"}));
}

// Before the game scene goes, every pooled object goes back to its pool; after every load the memory is
// collected around a release of unused assets.
TEST_F(HalvixSceneServiceTest, AReloadReturnsPooledObjectsAndEveryLoadCleansUpMemory) {
    SceneService* service = StartService();
    Settle(service);
    Effects::ObjectPool pool;
    Engine::Template* coin = Engine::Template::Create("Coin");
    GameObject* spawned = pool.Spawn(coin);
    ASSERT_TRUE(pool.IsSpawned(spawned));
    // The counters are compared by difference, as the initial load has already added to them.
    const int collections = Engine::GC::collectionCount();
    const int releases = Engine::AssetMemory::unloadUnusedAssetsCount();

    service->LoadGameScene(false);
    // No frame has been stepped since the request, so the return happens inside LoadGameScene
    // itself.
    EXPECT_FALSE(pool.IsSpawned(spawned)) << "returned before the load starts";
    EXPECT_FALSE(spawned->activeSelf());
    Settle(service);
    // Two collections for one load, one on each side of the single release.
    EXPECT_EQ(Engine::GC::collectionCount(), collections + 2);
    EXPECT_EQ(Engine::AssetMemory::unloadUnusedAssetsCount(), releases + 1);

    // Spawned again to show that loading the meta scene empties the pool too, again before the
    // first frame.
    pool.Spawn(coin);
    service->LoadMetaScene(true);
    EXPECT_EQ(pool.spawnedCount(), 0);
    EXPECT_TRUE(service->ShouldLoadMetaScene);
    Settle(service);
    EXPECT_EQ(Engine::AssetMemory::unloadUnusedAssetsCount(), releases + 2);
}

TEST_F(HalvixSceneServiceTest, RequestsThatCannotLoadAreDroppedWithALine) {
    withCover_ = false;
    SceneService* service = StartService();
    Settle(service);
    Take();
    service->LoadScene("Level", 1, false);
    service->LoadScene("Level", 1, false);
    // Still loading when the second request came in, which is why that one was dropped; the single
    // loaded line below confirms it.
    EXPECT_TRUE(service->IsSceneLoading("Level"));
    EXPECT_EQ(log_.Count("Level is already loading!"), 1u);
    Settle(service);
    EXPECT_EQ(Take(), (Lines{"loaded Level"}));

    for (int slot : {1, -1}) service->LoadScene("Nope", slot, false);
    Settle(service);
    // Counted once for two requests: slot -1 is refused over its slot and adds no line about the
    // scene name.
    EXPECT_EQ(log_.Count("Nope is not a valid scene!"), 1u);
    EXPECT_TRUE(log_.Contains(LogType::Error, "slot -1"));
    EXPECT_EQ(service->ActiveScenes(), (Lines{"scenes/Initial.json", "Level"}));
    // Level is still in slot 1 and no unload was journaled, so the name is checked before the slot
    // is emptied.
    EXPECT_TRUE(Take().empty());

    // A scene that fails to build takes no slot and is not left as loading.
    service->LoadScene("Broken", 2, false);
    Settle(service);
    EXPECT_TRUE(log_.Contains(LogType::Error, "Broken failed to load"));
    EXPECT_FALSE(service->IsAnySceneLoading());
    EXPECT_EQ(service->ActiveScenes(), (Lines{"scenes/Initial.json", "Level"}));
}

TEST_F(HalvixSceneServiceTest, WithoutAHandshakeTheCoverWaitsForItsOwnTimer) {
    SceneService* service = StartService();
    Settle(service);
    Take();
    // All the waits below are measured from the moment of the first request.
    const double start = Engine::Time::timeAsDouble();
    service->LoadScene("Silent", 1, true);
    Frames(60);  // one second: loaded, but no handshake
    EXPECT_TRUE(SceneService::IsSceneOpen("Silent"));
    EXPECT_TRUE(cover_.IsVisible());
    // A second load behind the cover after 3 s: the first timer (at 5 s) must not end its wait.
    Frames(120);
    // Silent is already open in slot 1. Only a load still in progress blocks a request for the
    // same name, so this one goes through.
    service->LoadScene("Silent", 2, true);
    while (Engine::Time::timeAsDouble() - start < 5.5) Frames(1);
    // The second load began at about 3 s, so its own 5 s end at about 8 s. At 5.5 s the first
    // timer has run out and must have changed nothing.
    EXPECT_FALSE(service->IsSceneActivated);
    while (Engine::Time::timeAsDouble() - start < 8.2) Frames(1);
    // 8.2 s is just past the second timer's end.
    EXPECT_TRUE(service->IsSceneActivated);
    Settle(service);
    EXPECT_FALSE(cover_.IsVisible());
}

TEST_F(HalvixSceneServiceTest, TheReloadAdvertisementComesFirstWhenTheSettingAllowsIt) {
    SceneService* service = StartService();
    Settle(service);
    // Keeps its own copies of the text, because the placement arrives as a view that need not
    // outlive the call.
    struct Request {
        std::string placement;
        std::vector<std::string> params;
        std::function<void(bool)> done;
    };
    std::vector<Request> requests;
    // Stores done without calling it, so the advertisement counts as running until the test ends
    // it.
    SceneService::SetInterstitialRequest(
        [&](std::string_view placement, const Framework::Analytics::EventParams& params, std::function<void(bool)> done) {
            Request r{std::string(placement), {}, std::move(done)};
            for (const auto& entry : params) r.params.push_back(entry.first);
            requests.push_back(std::move(r));
        });
    service->LoadGameScene(true);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].placement, "gamescenereloaded_interstitial");
    EXPECT_EQ(requests[0].params, (Lines{"placementID", "level", "levelIndex"}));
    Frames(10);
    EXPECT_EQ(service->ActiveScenes(), (Lines{"scenes/Initial.json"}));  // nothing until the ad is over
    // The reload goes ahead when the result is false as well.
    requests[0].done(false);
    Settle(service);
    EXPECT_EQ(service->ActiveScenes(), (Lines{"scenes/Game.json"}));

    // The setting off: no advertisement, the reload at once.
    HalvixFrameworkSettings& fw = Framework::HalvixFramework::Settings();
    std::string error;
    ASSERT_TRUE(fw.type()->FindField("hasAdOnGameSceneReload")->Set(fw, false, &error)) << error;
    Take();
    service->LoadGameScene(true);
    EXPECT_EQ(requests.size(), 1u);
    Settle(service);
    const Lines lines = Take();
    // The active list looks the same before and after reloading Game, so the unload line is what
    // proves that a reload took place.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "unloaded Game"), lines.end()) << ::testing::PrintToString(lines);
    EXPECT_EQ(service->ActiveScenes(), (Lines{"scenes/Game.json"}));
}

TEST_F(HalvixSceneServiceTest, TheSceneLevelControllerReactsOnlyToItsOwnScene) {
    SceneService* service = StartService();
    Settle(service);
    auto* level = Engine::ScriptableObject::CreateInstance<SceneLevel>();
    std::string error;
    ASSERT_TRUE(level->type()->FindField("id")->Set(*level, "scene_level", &error)) << error;
    ASSERT_TRUE(level->type()->FindField("scene")->Set(*level, {{"scenePath", "scenes/Level.json"}}, &error)) << error;

    GameObject* go = GameObject::Create("Levels");
    // Inactive while the components are added, so neither wakes before both are on the object.
    go->SetActive(false);
    auto* levels = go->AddComponent<LevelService>();
    auto* controller = go->AddComponent<SceneLevelController>();
    go->SetActive(true);  // no setup: no level chosen (logged)
    Lines events;
    // The reference travels as std::any holding a Scene pointer; any_cast throws if the stored
    // type is not exactly that.
    levels->OnLevelLoaded.Subscribe([&](ILevel* l, const std::any& ref) {
        events.push_back("loaded " + l->ID() + " " + std::any_cast<Engine::Scene*>(ref)->name());
    });
    levels->OnLevelUnLoaded.Subscribe([&](ILevel* l) { events.push_back("unloaded " + l->ID()); });
    controller->Initialize(level);
    // This load waits for the cover, so the uncovered Meta request made after it finishes first
    // and takes index 1. Level is then appended at index 2.
    controller->LoadLevel();
    service->LoadScene("Meta", 2, false);  // another scene's load is ignored
    Settle(service);
    EXPECT_EQ(events, (Lines{"loaded scene_level Level"}));
    EXPECT_EQ(service->ActiveScenes(), (Lines{"scenes/Initial.json", "Meta", "scenes/Level.json"}));  // Meta went uncovered, so first

    // Answers at once, so the reload behind UnloadLevel does not wait for an advertisement.
    SceneService::SetInterstitialRequest(
        [](std::string_view, const Framework::Analytics::EventParams&, std::function<void(bool)> done) { done(true); });
    controller->UnloadLevel();  // the whole game scene reloads
    Settle(service);
    // The reload unloads Meta and Initial as well, but only the controller's own scene adds an
    // event.
    EXPECT_EQ(events, (Lines{"loaded scene_level Level", "unloaded scene_level"}));
    EXPECT_EQ(service->ActiveScenes(), (Lines{"scenes/Game.json"}));
}

}  // namespace
