/*
 * Checks how services, the settings asset, the two kinds of singleton and the pool base behave
 * over their lifetime. A service gets into the static registry either by waking or by being looked
 * up earlier, and both ways lead to one initialisation; the tests hold waking back to try both
 * orders. Small test types count their calls and write to a shared journal, so call order can be
 * asserted across objects. The registry and the singletons' per-type state outlive a single test,
 * so the fixture clears the former and the persistent singleton tests reset the latter themselves.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/resources.h"
#include "foundation/BasePool.h"
#include "foundation/BaseService.h"
#include "foundation/Halvix.h"
#include "foundation/HalvixSettings.h"
#include "foundation/FastlaneRepositioner.h"
#include "foundation/PersistentSingleton.h"
#include "foundation/SingletonDestroyable.h"
#include "test_support/temp_folder.h"

using namespace HalvixGames;
using Engine::GameObject;
using Engine::LogType;

namespace {

// Shared by the test services, singletons and pooled objects. The fixture's constructor empties
// it, so each test starts with its own record.
std::vector<std::string> g_serviceJournal;

// Two services of one scene that may ask for each other; they note what they do in the journal.
class AlphaService : public BaseService<AlphaService> {
public:
    // The name the registry prints in its messages; the tests compare against this text.
    static constexpr std::string_view kTypeName = "HalvixGames.Tests.AlphaService";
    // Lets a test run code in the middle of Initialize, such as looking up another service. It is
    // called after the journal line, so whatever it causes is listed after Alpha.Initialize.
    std::function<void(AlphaService&)> onInitialize;
    int initializeCount = 0;
    int deinitializeCount = 0;
    void Initialize() override {
        ++initializeCount;
        g_serviceJournal.push_back("Alpha.Initialize");
        if (onInitialize) onInitialize(*this);
    }
    void DeInitialize() override {
        ++deinitializeCount;
        g_serviceJournal.push_back("Alpha.DeInitialize");
    }
};

class BetaService : public BaseService<BetaService> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Tests.BetaService";
    int initializeCount = 0;
    void Initialize() override {
        ++initializeCount;
        g_serviceJournal.push_back("Beta.Initialize");
    }
    // AlphaService leaves this alone and so shows the default prefix, "Halvix.".
    std::string SaveKeyPrefix() const override { return "Halvix.BetaService"; }
};

// A subclass of a service registers under the base's type argument, never its own class.
class SpecialAlpha : public AlphaService {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Tests.SpecialAlpha";
};

// Added only to an inactive object, so it never wakes or registers and every look-up of it misses.
class NeverPresentService : public BaseService<NeverPresentService> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Tests.NeverPresentService";
};

class HalvixServicesTest : public ::testing::Test {
protected:
    // The registry is static, so entries from an earlier test have to go before this one registers
    // anything.
    HalvixServicesTest() {
        Halvix::Clear();
        g_serviceJournal.clear();
    }
    // Runs before runtime_ is destroyed, because a destructor's body comes before its members. The
    // registry is empty by the time the runtime goes.
    ~HalvixServicesTest() override { Halvix::Clear(); }

    // The component wakes inside this call, unless a WakeSuspender is alive, in which case it
    // comes back unwoken.
    template <class T>
    static T* Spawn(const std::string& name) {
        return GameObject::Create(name)->AddComponent<T>();
    }

    Engine::Runtime runtime_;
    Engine::LogCapture log_;
};

TEST_F(HalvixServicesTest, WakingRegistersAndInitialisesOnce) {
    AlphaService* alpha = Spawn<AlphaService>("Alpha");
    EXPECT_TRUE(alpha->IsInitialized());
    EXPECT_TRUE(Halvix::HasService<AlphaService>());
    EXPECT_EQ(Halvix::GetService<AlphaService>(), alpha);
    alpha->Init();  // later calls do nothing
    EXPECT_EQ(alpha->initializeCount, 1);
    EXPECT_EQ(alpha->SaveKeyPrefix(), "Halvix.");
    EXPECT_EQ(Spawn<BetaService>("Beta")->SaveKeyPrefix(), "Halvix.BetaService");
    // Ordinary registration writes nothing, so a log line from a service points to a refused or
    // missing one.
    EXPECT_EQ(log_.lines().size(), 0u);
}

TEST_F(HalvixServicesTest, LookUpBeforeWakeInitialisesExactlyOnce) {
    AlphaService* alpha = nullptr;
    BetaService* beta = nullptr;
    {
        // Both objects exist in the scene but have not woken (as during a scene load or an injection).
        Engine::WakeSuspender suspend;
        alpha = Spawn<AlphaService>("Alpha");
        beta = Spawn<BetaService>("Beta");
        EXPECT_FALSE(alpha->hasWoken());
        EXPECT_FALSE(Halvix::HasService<BetaService>());  // HasService never searches the scenes

        // Alpha, which wakes first, asks for Beta from its Initialize.
        alpha->onInitialize = [](AlphaService&) {
            // Runs when suspend leaves its scope and Alpha wakes. Beta is still unwoken and
            // unregistered then, so the look-up has to find it in the scene.
            BetaService* found = Halvix::GetService<BetaService>();
            g_serviceJournal.push_back(found ? "Alpha got Beta" : "Alpha got nothing");
        };
    }
    // Beta was registered and initialised inside Alpha's Initialize; its own wake found it done.
    EXPECT_EQ(g_serviceJournal, (std::vector<std::string>{"Alpha.Initialize", "Beta.Initialize", "Alpha got Beta"}));
    EXPECT_TRUE(beta->hasWoken());
    EXPECT_EQ(beta->initializeCount, 1);
    EXPECT_EQ(Halvix::GetService<BetaService>(), beta);
    // One more frame shows that nothing initialises Beta late.
    runtime_.Step();
    EXPECT_EQ(beta->initializeCount, 1);
    EXPECT_FALSE(log_.Contains("There is no service like"));
}

TEST_F(HalvixServicesTest, LookUpOfAnUnwokenServiceRegistersItOnTheSpot) {
    // Lives to the end of the test, so waking is triggered by hand with Resume() below.
    Engine::WakeSuspender suspend;
    BetaService* beta = Spawn<BetaService>("Beta");
    EXPECT_FALSE(Halvix::HasService<BetaService>());
    // With nothing registered, the look-up searches the scenes, finds the unwoken component, then
    // registers and initialises it before returning it.
    EXPECT_EQ(Halvix::GetService<BetaService>(), beta);
    EXPECT_TRUE(Halvix::HasService<BetaService>());
    EXPECT_EQ(beta->initializeCount, 1);
    suspend.Resume();
    EXPECT_TRUE(beta->hasWoken());
    EXPECT_EQ(beta->initializeCount, 1);
}

TEST_F(HalvixServicesTest, MissingServiceLogsItsFullNameAndGivesNothing) {
    EXPECT_EQ(Halvix::GetService<NeverPresentService>(), nullptr);
    EXPECT_TRUE(log_.Contains(LogType::Log, "There is no service like : HalvixGames.Tests.NeverPresentService"));
    // An inactive object is not found by the scene search either.
    GameObject* go = GameObject::Create("Hidden");
    // Deactivated before the component is added, so the service does not wake and cannot register
    // itself.
    go->SetActive(false);
    go->AddComponent<NeverPresentService>();
    log_.Clear();
    EXPECT_EQ(Halvix::GetService<NeverPresentService>(), nullptr);
    EXPECT_EQ(log_.Count("There is no service like : HalvixGames.Tests.NeverPresentService"), 1u);
}

TEST_F(HalvixServicesTest, ServicesAreFoundOnlyUnderTheirExactRegisteringType) {
    // Inherits BaseService<AlphaService>, so its registration goes under AlphaService.
    SpecialAlpha* special = Spawn<SpecialAlpha>("Special");
    EXPECT_EQ(Halvix::GetService<AlphaService>(), special);
    // Found in the scene as a SpecialAlpha, already initialised, never registered as one: nothing, silently.
    log_.Clear();
    // Registration is part of the first initialisation. This instance is past that, so the search
    // finds it but no SpecialAlpha entry appears, and the result is null.
    EXPECT_EQ(Halvix::GetService<SpecialAlpha>(), nullptr);
    EXPECT_FALSE(Halvix::HasService<SpecialAlpha>());
    EXPECT_EQ(special->initializeCount, 1);
    EXPECT_EQ(log_.lines().size(), 0u);
}

TEST_F(HalvixServicesTest, DuplicateIsRefusedButInitialisedAndItsDestroyKeepsTheFirst) {
    AlphaService* first = Spawn<AlphaService>("First");
    AlphaService* second = Spawn<AlphaService>("Second");
    EXPECT_TRUE(log_.Contains(LogType::Log, "HalvixGames.Tests.AlphaService service is already registered."));
    // Being refused only keeps the second instance out of the registry; it is set up like the
    // first and later gets its DeInitialize too.
    EXPECT_EQ(second->initializeCount, 1);
    EXPECT_EQ(Halvix::GetService<AlphaService>(), first);

    // Destroying the refused duplicate leaves the registration of the live first instance in place.
    Engine::DestroyImmediate(second->gameObject());
    EXPECT_EQ(second->deinitializeCount, 1);
    EXPECT_TRUE(Halvix::HasService<AlphaService>());
    EXPECT_EQ(Halvix::GetService<AlphaService>(), first);

    // Removing with another instance than the registered one is ignored too.
    AlphaService* third = Spawn<AlphaService>("Third");
    // Removal compares the instance with the registered one, so a refused service cannot take out
    // the entry of another.
    Halvix::RemoveService<AlphaService>(third);
    EXPECT_EQ(Halvix::GetService<AlphaService>(), first);

    // The first goes: the look-up falls back to the scene, finds the initialised but unregistered third and
    // does not register it again (nothing logged).
    Engine::DestroyImmediate(first->gameObject());
    EXPECT_FALSE(Halvix::HasService<AlphaService>());
    log_.Clear();
    EXPECT_EQ(Halvix::GetService<AlphaService>(), nullptr);
    EXPECT_EQ(third->initializeCount, 1);
    EXPECT_EQ(log_.lines().size(), 0u);
}

TEST_F(HalvixServicesTest, DestroyUnregistersDeinitialisesAndNeverResetsInitialised) {
    AlphaService* alpha = Spawn<AlphaService>("Alpha");
    Engine::Destroy(alpha->gameObject());
    EXPECT_TRUE(Halvix::HasService<AlphaService>());  // deferred destroy: still live this frame
    // Deferred destruction is carried out during the step, and the service leaves the registry
    // with it.
    runtime_.Step();
    EXPECT_FALSE(Halvix::HasService<AlphaService>());
    EXPECT_EQ(g_serviceJournal, (std::vector<std::string>{"Alpha.Initialize", "Alpha.DeInitialize"}));

    // A new instance (the scene loaded again) registers anew.
    AlphaService* again = Spawn<AlphaService>("Alpha");
    // The initialised state belongs to the instance, so a new object goes through the whole
    // registration again.
    EXPECT_EQ(Halvix::GetService<AlphaService>(), again);
}

TEST_F(HalvixServicesTest, ADestroyedServiceThatNeverWokeReadsAsAbsent) {
    BetaService* beta = nullptr;
    {
        Engine::WakeSuspender suspend;
        beta = Spawn<BetaService>("Beta");
        ASSERT_EQ(Halvix::GetService<BetaService>(), beta);  // registered before waking
        Engine::DestroyImmediate(beta->gameObject());  // no OnDestroy: it never woke
    }
    // Nothing removed the entry, as OnDestroy did not run. The registry has to notice for itself
    // that the registered object is dead.
    EXPECT_FALSE(Halvix::HasService<BetaService>());
    EXPECT_EQ(Halvix::GetService<BetaService>(), nullptr);
    // A new one may register in its place.
    BetaService* fresh = Spawn<BetaService>("Beta2");
    // A dead entry does not count as a duplicate, so the new service is accepted.
    EXPECT_EQ(Halvix::GetService<BetaService>(), fresh);
}

// --- settings asset ---

class HalvixSettingsAssetTest : public HalvixServicesTest {
protected:
    // The folder is made first, because opening an output file does not create missing
    // directories. root_ is already constructed when this body runs.
    HalvixSettingsAssetTest() {
        std::filesystem::create_directories(root_ / "resources");
        Engine::Resources::SetRoot(root_.string());
    }
    // The resource root is static, so it must stop naming the folder before root_ is destroyed.
    ~HalvixSettingsAssetTest() override { Engine::Resources::SetRoot(""); }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next look-up reads it.
    void WriteSettings(const std::string& json) { std::ofstream(root_ / "resources" / "HalvixSettings.json") << json; }
    TestSupport::TempFolder root_{"fwcore-settings"};
};

TEST_F(HalvixSettingsAssetTest, LoadedOnFirstUseAndKept) {
    EXPECT_EQ(Halvix::Settings(), nullptr);  // no resource yet: null, error logged, tried again next time
    EXPECT_EQ(log_.Count(LogType::Error), 1u);

    WriteSettings(R"({"type": "HalvixGames.HalvixSettings", "fields": {
        "loadingColor": [0.5, 0.25, 0, 1],
        "gameScene": {"scenePath": "scenes/Game.json"},
        "permanentScenes": [{"scenePath": "scenes/Ui.json"}, {"scenePath": "scenes/Audio.json"}]}})");
    HalvixSettings* settings = Halvix::Settings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->LoadingColor(), Engine::Color(0.5f, 0.25f, 0.0f, 1.0f));
    // SceneName drops the folder and the extension, "scenes/Game.json" giving "Game", while
    // ToString keeps the full path.
    EXPECT_EQ(settings->GameScene().SceneName(), "Game");
    EXPECT_EQ(settings->GameScene().ToString(), "scenes/Game.json");
    ASSERT_EQ(settings->PermanentScenes().size(), 2u);
    EXPECT_EQ(settings->PermanentScenes()[1].SceneName(), "Audio");
    // Fields left out of the resource read as empty.
    EXPECT_TRUE(settings->MainScene().empty());
    EXPECT_TRUE(settings->CurrencyScriptables().empty());

    // Later changes to the resource are not seen; services share the cached asset.
    WriteSettings(R"({"type": "HalvixGames.HalvixSettings", "fields": {"loadingColor": [1, 0, 0, 1]}})");
    EXPECT_EQ(Halvix::Settings(), settings);
    EXPECT_EQ(Spawn<AlphaService>("Alpha")->Settings(), settings);
    // The file now says 1 for red; 0.5 shows that the first load is still in use.
    EXPECT_EQ(settings->LoadingColor().r, 0.5f);
}

TEST_F(HalvixSettingsAssetTest, AuthoredAssetOfTheRepositoryLoads) {
    // Set before the first Settings() call of this test, since a successful load is kept from then
    // on.
    Engine::Resources::SetRoot(HX_ASSETS_DIR);
    HalvixSettings* settings = Halvix::Settings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(log_.Count(LogType::Error), 0u);
}

// --- singletons ---

class Panel : public SingletonDestroyable<Panel> {};

TEST_F(HalvixServicesTest, SingletonDestroyableFirstOfASceneWins) {
    Panel* first = Spawn<Panel>("First");
    EXPECT_EQ(Panel::Instance(), first);
    GameObject* second = GameObject::Create("Second");
    GameObject* child = GameObject::Create("Child", second->transform());
    // These references turn false once their object is destroyed, which a raw pointer cannot show.
    Engine::Ref<GameObject> secondRef(second), childRef(child);
    second->AddComponent<Panel>();
    runtime_.Step();
    EXPECT_FALSE(secondRef);  // the whole object went, children included
    EXPECT_FALSE(childRef);
    EXPECT_EQ(Panel::Instance(), first);

    // Once the winner is gone the instance reads null and the next one takes over.
    Engine::DestroyImmediate(first->gameObject());
    // Unlike the persistent singleton, losing the instance does not shut the type down, so Next
    // can take the place.
    EXPECT_EQ(Panel::Instance(), nullptr);
    Panel* next = Spawn<Panel>("Next");
    EXPECT_EQ(Panel::Instance(), next);
}

// Each singleton test uses its own type: the per-type state lives for the whole process.
template <int N>
class Tracker : public PersistentSingleton<Tracker<N>> {
public:
    // The same for every N, so the log messages of the different trackers read alike.
    static constexpr std::string_view kTypeName = "HalvixGames.Tests.Tracker";
    int inits = 0;
    int deinits = 0;
    void Init() override { ++inits; }
    void DeInit() override {
        ++deinits;
        g_serviceJournal.push_back("DeInit");
    }
};

TEST_F(HalvixServicesTest, PersistentSingletonIsCreatedOnDemandOnce) {
    using T = Tracker<1>;
    // Asking whether there is an instance must not create one; only Instance() does.
    EXPECT_FALSE(T::HasInstance());
    T* a = T::Instance();
    ASSERT_NE(a, nullptr);
    // A created object is named after the last part of the type name, with " (Singleton)" added.
    EXPECT_EQ(a->name(), "Tracker (Singleton)");
    EXPECT_EQ(a->inits, 1);
    EXPECT_TRUE(T::IsInitialized());
    EXPECT_TRUE(T::HasInstance());
    EXPECT_EQ(T::Instance(), a);

    // Kept across scene changes on request.
    EXPECT_EQ(T::Instantiate(true), a);
    EXPECT_EQ(a->gameObject()->scene(), Engine::SceneManager::dontDestroyOnLoadScene());
    EXPECT_EQ(a->inits, 1);
    // The per-type state is static and would otherwise carry over into a repeat of this test in
    // the same process.
    T::ResetForNewRun();
}

TEST_F(HalvixServicesTest, PersistentSingletonFindsAnUnwokenSceneObjectAndInitialisesItOnce) {
    using T = Tracker<2>;
    T* placed = nullptr;
    {
        Engine::WakeSuspender suspend;
        placed = Spawn<T>("Placed");
        EXPECT_EQ(T::Instance(), placed);  // found, initialised now
        EXPECT_EQ(placed->inits, 1);
    }
    EXPECT_TRUE(placed->hasWoken());
    EXPECT_EQ(placed->inits, 1);  // its own wake found it initialised
    // The name is unchanged, so the placed object was adopted and no new one was created.
    EXPECT_EQ(placed->name(), "Placed");
    T::ResetForNewRun();
}

TEST_F(HalvixServicesTest, RefusedPersistentDuplicateLeavesTheLiveInstanceRunning) {
    using T = Tracker<3>;
    T* live = T::Instance();
    GameObject* other = GameObject::Create("Other");
    // The component is destroyed while it is being added, so the returned pointer must not be
    // used.
    T* dup = other->AddComponent<T>();
    (void)dup;
    EXPECT_TRUE(log_.Contains(LogType::Error, "Another instance of HalvixGames.Tests.Tracker already exists! Destroying self..."));
    EXPECT_EQ(other->GetComponent<T>(), nullptr);  // the component went, its object stays
    EXPECT_TRUE(Engine::IsAlive(other));
    // Destroying a refused duplicate must not set the shut-down flag, or the live instance would
    // become unreachable.
    EXPECT_FALSE(T::IsShuttingDown());
    EXPECT_TRUE(T::HasInstance());
    EXPECT_EQ(T::Instance(), live);
    EXPECT_EQ(live->deinits, 0);
    T::ResetForNewRun();
}

TEST_F(HalvixServicesTest, DestroyedPersistentSingletonShutsTheTypeDownForTheRun) {
    using T = Tracker<4>;
    T* live = T::Instance();
    Engine::DestroyImmediate(live->gameObject());
    EXPECT_EQ(g_serviceJournal, std::vector<std::string>{"DeInit"});
    EXPECT_TRUE(T::IsShuttingDown());
    EXPECT_FALSE(T::IsInitialized());
    EXPECT_FALSE(T::HasInstance());
    log_.Clear();
    EXPECT_EQ(T::Instance(), nullptr);
    EXPECT_EQ(T::Instance(), nullptr);
    // Logged on each call, hence two lines for two calls.
    EXPECT_EQ(log_.Count("[Singleton] Instance 'HalvixGames.Tests.Tracker' already destroyed. Returning null."), 2u);
    // Asking explicitly does not bring the type back either; only ResetForNewRun() does.
    EXPECT_EQ(T::Instantiate(true), nullptr);
    T::ResetForNewRun();
}

TEST_F(HalvixServicesTest, ApplicationQuitShutsPersistentSingletonsDown) {
    using T = Tracker<5>;
    T* live = T::Instance();
    runtime_.SendApplicationQuit();
    EXPECT_TRUE(T::IsShuttingDown());
    EXPECT_FALSE(T::IsInitialized());
    EXPECT_FALSE(T::HasInstance());
    // Quitting marks the type as shut down but leaves the object alive and does not call DeInit,
    // in contrast to destroying it.
    EXPECT_EQ(live->deinits, 0);
    T::ResetForNewRun();
}

// --- pool base ---

class PooledThing : public BasePool {
protected:
    void OnSpawned() override { g_serviceJournal.push_back("OnSpawned"); }
    void OnDespawned() override { g_serviceJournal.push_back("OnDespawned"); }
};

TEST_F(HalvixServicesTest, PoolHooksRunAroundTheOptionalCallbacks) {
    PooledThing* thing = Spawn<PooledThing>("Thing");
    // No callbacks are set yet; empty ones are skipped and only the hooks run.
    thing->OnSpawn();
    thing->OnDespawn();
    EXPECT_EQ(g_serviceJournal, (std::vector<std::string>{"OnSpawned", "OnDespawned"}));
    g_serviceJournal.clear();
    thing->OnSpawnEvent = [] { g_serviceJournal.push_back("spawn event"); };
    thing->OnDespawnEvent = [] { g_serviceJournal.push_back("despawn event"); };
    IPoolable* poolable = thing;
    poolable->OnSpawn();
    poolable->OnDespawn();
    // The order is mirrored: the hook precedes the callback on spawn and follows it on despawn. A
    // despawn callback therefore still sees the object before its own OnDespawned has run.
    EXPECT_EQ(g_serviceJournal, (std::vector<std::string>{"OnSpawned", "spawn event", "despawn event", "OnDespawned"}));
}

}  // namespace

namespace {
// Counts its calls, so the test can tell which objects were reached through the IRepositionable
// interface.
class RepositionProbe : public Engine::Component, public IRepositionable {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Tests.RepositionProbe";
    int calls = 0;
    void Reposition() override { ++calls; }
};
}  // namespace

TEST_F(HalvixServicesTest, TheScreenshotUtilityRepositionsEveryLiveRepositionable) {
    auto* a = Spawn<RepositionProbe>("A");
    auto* b = Spawn<RepositionProbe>("B");
    GameObject* hidden = GameObject::Create("Hidden");
    auto* c = hidden->AddComponent<RepositionProbe>();
    // Deactivated after the component woke, so what excludes it is being inactive now, not never
    // having woken.
    hidden->SetActive(false);
    // The return value is the number of objects repositioned, here A and B without the hidden one.
    EXPECT_EQ(FastlaneRepositioner::RepositionForSS(), 2);
    EXPECT_EQ(a->calls + b->calls, 2);
    EXPECT_EQ(c->calls, 0);
}
