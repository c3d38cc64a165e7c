// Scenes: build list names, immediate and asynchronous loads, unloads, events, DontDestroyOnLoad.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_probes.h"

using namespace Engine;
using probes::Journal;
using probes::Recorder;
using ::testing::ElementsAre;

namespace {

// Shared setup: the builder, the event handlers and the recorders all append to the one list j, so
// a test can check the order across objects and scenes. j is declared before rt and is therefore
// destroyed after it, which keeps the list valid for anything still recorded while rt is torn
// down.
struct Scenes : ::testing::Test {
    Journal j;
    Runtime rt;
    void SetUp() override {
        // The position in this list is the build index, so LoadScene(1) means Game and
        // LoadScene(17) is out of range.
        SceneManager::SetBuildScenes({"Assets/Scenes/Menu.scene", "Assets/Scenes/Game.scene", "Levels/Extra.v2.json"});
        // Each scene gets one root object carrying a recorder named after the scene.
        SceneManager::SetSceneBuilder([this](Scene& s) {
            // This scene is in the build list but its builder refuses it, which separates a failed
            // build from an unknown name.
            if (s.name() == "Extra.v2") return false;
            // No scene is passed here. During a build new objects go to the scene being built,
            // even when an additive load leaves another scene active.
            GameObject* root = GameObject::Create(s.name() + "Root");
            root->AddComponent<Recorder>(&j, s.name());
            // The child gives each built scene two recorders, which makes parent-before-child
            // order visible and explains the OnDestroy counts of two per scene.
            GameObject::Create("Child", root->transform())->AddComponent<Recorder>(&j, s.name() + "/child");
            return true;
        });
        SceneManager::sceneLoaded().Subscribe([this](Scene& s, LoadSceneMode m) {
            j.push_back("loaded " + s.name() + (m == LoadSceneMode::Single ? " single" : " additive"));
        });
        SceneManager::sceneUnloading().Subscribe([this](Scene& s) { j.push_back("unloading " + s.name()); });
        SceneManager::sceneUnloaded().Subscribe([this](Scene& s) { j.push_back("unloaded " + s.name()); });
        // Either side may be null, which is written as "-" instead of being dereferenced.
        SceneManager::activeSceneChanged().Subscribe([this](Scene* a, Scene* b) {
            j.push_back("active " + (a ? a->name() : std::string("-")) + " -> " + (b ? b->name() : std::string("-")));
        });
    }
};

// The name starts after the last slash and ends before the last dot that follows it. So
// "Extra.v2.json" loses only ".json", and the dot in "dir.d" does not cut anything.
TEST(SceneNames, FromPaths) {
    EXPECT_EQ(SceneManager::SceneNameFromPath("Assets/Scenes/Game.scene"), "Game");
    EXPECT_EQ(SceneManager::SceneNameFromPath("Levels/Extra.v2.json"), "Extra.v2");
    EXPECT_EQ(SceneManager::SceneNameFromPath("Plain"), "Plain");
    EXPECT_EQ(SceneManager::SceneNameFromPath("dir.d/NoExt"), "NoExt");
}

// The runtime starts with an active scene called Untitled, which is why the first load reports
// leaving it. The new scene becomes active before the old one is unloaded, and only then do its
// objects wake. Each object gets Awake and OnEnable together before its child gets either, and
// sceneLoaded comes last.
TEST_F(Scenes, SingleLoadWakesInHierarchyOrderAfterBuildingAndStartsNextFrame) {
    Scene* menu = SceneManager::LoadScene("Menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->buildIndex(), 0);
    EXPECT_EQ(menu->path(), "Assets/Scenes/Menu.scene");
    EXPECT_THAT(j, ElementsAre("active Untitled -> Menu", "unloading Untitled", "unloaded Untitled", "Menu.Awake",
                               "Menu.OnEnable", "Menu/child.Awake", "Menu/child.OnEnable", "loaded Menu single"));
    EXPECT_EQ(SceneManager::GetActiveScene(), menu);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    j.clear();
    rt.Step();
    EXPECT_EQ(j.front(), "Menu.Start");
}

TEST_F(Scenes, AdditiveLoadThenSingleReplacesAllButPersistent) {
    SceneManager::LoadScene("Menu");
    Scene* game = SceneManager::LoadScene(1, LoadSceneMode::Additive);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Menu") << "additive keeps the active scene";
    EXPECT_EQ(SceneManager::GetSceneAt(1), game);
    EXPECT_EQ(SceneManager::GetSceneByName("Game"), game);
    EXPECT_EQ(SceneManager::GetSceneByPath("Assets/Scenes/Game.scene"), game);

    // Keeper is created while Menu is active, so it would be destroyed along with Menu if it were
    // not moved out first.
    GameObject* keeper = GameObject::Create("Keeper");
    keeper->AddComponent<Recorder>(&j, "keeper");
    DontDestroyOnLoad(keeper);
    EXPECT_EQ(keeper->scene()->name(), "DontDestroyOnLoad");
    EXPECT_EQ(SceneManager::sceneCount(), 2) << "the persistent scene is not counted";

    // Drops the keeper's own Awake and OnEnable, so an empty result further down means that the
    // load sent it no callback at all.
    j.clear();
    // Game is already loaded, but a single load still builds it anew and removes the earlier copy.
    // Two old scenes with two recorders each give the four OnDestroy entries.
    SceneManager::LoadScene("Game");
    EXPECT_TRUE(IsAlive(keeper));
    EXPECT_TRUE(probes::Only(j, "keeper").empty());
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(Find("MenuRoot"), nullptr);
    EXPECT_NE(Find("GameRoot"), nullptr);
    EXPECT_EQ(Find("Keeper"), keeper) << "look-ups include the persistent scene";
    EXPECT_EQ(probes::Only(j, "OnDestroy").size(), 4u) << "both old scenes destroyed with their children";
}

TEST_F(Scenes, UnknownOrFailingScenesAreErrorsNotCrashes) {
    LogCapture log;
    EXPECT_EQ(SceneManager::LoadScene("Nope"), nullptr);
    EXPECT_EQ(SceneManager::LoadScene(17), nullptr);
    // The refusal is known only after the builder has run, so the old scenes may be unloaded only
    // once the build has succeeded.
    EXPECT_EQ(SceneManager::LoadScene("Extra.v2"), nullptr) << "builder returned false";
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Untitled") << "a failed single load keeps the old scenes";
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    auto op = SceneManager::LoadSceneAsync("Nope");
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    bool called = false;
    op->OnCompleted([&](AsyncOperation& o) { called = o.failed(); });
    EXPECT_TRUE(called) << "a late completion handler runs at once";
    // Three failed direct loads and one failed asynchronous load give one error each; attaching
    // the late handler adds none.
    EXPECT_EQ(log.Count(LogType::Error), 4u);
}

TEST_F(Scenes, WakeFollowsHierarchyOrderNotCreationOrder) {
    SceneManager::SetSceneBuilder([this](Scene&) {
        GameObject* child = GameObject::Create("Child");  // made first, parented later
        child->AddComponent<Recorder>(&j, "child");
        GameObject* root = GameObject::Create("Root");
        root->AddComponent<Recorder>(&j, "root");
        child->transform()->SetParent(root->transform(), false);
        // The component exists but its Awake is held back until the builder returns. That is what
        // lets the parenting above still decide the wake order.
        EXPECT_FALSE(root->GetComponent<Recorder>()->hasWoken()) << "nothing wakes while the scene is built";
        return true;
    });
    SceneManager::LoadScene("Menu", LoadSceneMode::Additive);
    EXPECT_THAT(probes::Only(j, "Awake"), ElementsAre("root.Awake", "child.Awake"));
}

// The exception does not leave LoadScene: it is logged with its message, the objects made so far
// are removed and the caller gets null. The count of one is the Untitled scene.
TEST_F(Scenes, ThrowingBuilderIsLoggedAndTheSceneDiscarded) {
    LogCapture log;
    // The return type is spelled out because the body has no return statement; it would be deduced
    // as void, while a builder has to return bool.
    SceneManager::SetSceneBuilder([](Scene&) -> bool {
        GameObject::Create("Half");
        throw std::runtime_error("corrupt scene file");
    });
    EXPECT_EQ(SceneManager::LoadScene("Menu", LoadSceneMode::Additive), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Exception, "corrupt scene file"));
    EXPECT_EQ(Find("Half"), nullptr);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
}

TEST_F(Scenes, AsyncLoadAdvancesOverFramesAndHonoursActivation) {
    EXPECT_EQ(SceneManager::pendingLoadCount(), 0);
    auto op = SceneManager::LoadSceneAsync("Game", LoadSceneMode::Additive);
    // Must be set before frames run, since the load would otherwise be free to activate during
    // them.
    op->SetAllowSceneActivation(false);
    auto unknown = SceneManager::LoadSceneAsync("NoSuchScene", LoadSceneMode::Additive);  // fails at once
    int completions = 0;
    op->completed().Subscribe([&](AsyncOperation&) { ++completions; });
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.0f);
    // With activation refused, progress stops at 0.9 however many frames pass, and neither isDone
    // nor the completion event follows.
    rt.RunFrames(3);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneManager::GetSceneByName("Game"), nullptr);
    // Held at 0.9 the load is not a scene yet, but it is listed as pending.
    EXPECT_THAT(SceneManager::pendingLoads(), ElementsAre("Assets/Scenes/Game.scene"));
    EXPECT_EQ(SceneManager::pendingLoadCount(), 1);
    op->SetAllowSceneActivation(true);
    // One frame after permission is given, the held load activates, leaves the pending list and
    // fires its completion event once.
    rt.Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(SceneManager::pendingLoads().empty());
    EXPECT_TRUE(unknown->failed());
    EXPECT_FALSE(op->failed());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(completions, 1);
    ASSERT_NE(op->scene(), nullptr);
    EXPECT_EQ(op->scene()->name(), "Game");
}

TEST_F(Scenes, AsyncUnloadDestroysEverythingAndKeepsTheSceneHandleReadable) {
    Scene* game = SceneManager::LoadScene("Game", LoadSceneMode::Additive);
    // A Ref turns false when its object is destroyed, which a raw pointer could not show. It is
    // still true right after the request, because the unload waits for the next frame.
    Ref<GameObject> root = game->roots().front();
    j.clear();
    auto op = SceneManager::UnloadSceneAsync(game);
    EXPECT_TRUE(root);
    rt.Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(root);
    EXPECT_FALSE(game->isLoaded());
    // The Scene object outlives its contents, so code holding the pointer can still ask for its
    // name and its loaded state.
    EXPECT_EQ(game->name(), "Game");
    EXPECT_THAT(probes::Only(j, "unload"), ElementsAre("unloading Game", "unloaded Game"));
    EXPECT_EQ(probes::Only(j, "OnDestroy").size(), 2u);
}

// A refused unload still returns an operation, which reports failure, and each refusal logs one
// error. The first is refused because a loaded scene must remain, the second because the
// persistent scene is never unloaded.
TEST_F(Scenes, LastSceneAndPersistentSceneCannotBeUnloaded) {
    LogCapture log;
    auto op = SceneManager::UnloadSceneAsync(SceneManager::GetActiveScene());
    rt.Step();
    EXPECT_TRUE(op->failed());
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    auto op2 = SceneManager::UnloadSceneAsync(SceneManager::dontDestroyOnLoadScene());
    rt.Step();
    EXPECT_TRUE(op2->failed());
    EXPECT_EQ(log.Count(LogType::Error), 2u);
}

TEST_F(Scenes, UnloadingTheActiveScenePicksAnother) {
    Scene* first = SceneManager::GetActiveScene();
    Scene* extra = SceneManager::CreateScene("Extra");
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(SceneManager::CreateScene("Extra"), nullptr) << "names stay unique for code-made scenes";
    SceneManager::UnloadSceneAsync(first);
    rt.Step();
    EXPECT_EQ(SceneManager::GetActiveScene(), extra);
    // Searched for rather than compared with the whole list, since the unload events are recorded
    // in j too.
    EXPECT_NE(std::find(j.begin(), j.end(), "active Untitled -> Extra"), j.end());
}

TEST_F(Scenes, ObjectsLandInTheActiveSceneAndMoveWithTheirParent) {
    Scene* a = SceneManager::GetActiveScene();
    // Creating a scene does not make it active, so InA below still lands in the first scene until
    // SetActiveScene is called.
    Scene* b = SceneManager::CreateScene("B");
    GameObject* inA = GameObject::Create("InA");
    GameObject* childOfA = GameObject::Create("ChildOfA", inA->transform());
    SceneManager::SetActiveScene(b);
    GameObject* inB = GameObject::Create("InB");
    EXPECT_EQ(inA->scene(), a);
    EXPECT_EQ(inB->scene(), b);
    inA->transform()->SetParent(inB->transform());
    EXPECT_EQ(inA->scene(), b);
    EXPECT_EQ(childOfA->scene(), b) << "ownership of the whole subtree moves";
    EXPECT_EQ(a->rootCount(), 0);
    Ref<GameObject> child = childOfA;
    SceneManager::UnloadSceneAsync(b);
    // The unload of b was requested while b was active. Switching back before the frame runs does
    // not cancel it, so ChildOfA dies with b although it was created in a.
    SceneManager::SetActiveScene(a);
    rt.Step();
    EXPECT_FALSE(child);
}

// Being persistent is a property of a whole tree. A call on a child is refused with a warning and
// leaves it where it is, while a call on the root takes the child along.
TEST_F(Scenes, DontDestroyOnLoadOnlyForRoots) {
    LogCapture log;
    GameObject* root = GameObject::Create("Root");
    GameObject* child = GameObject::Create("Child", root->transform());
    DontDestroyOnLoad(child);
    EXPECT_EQ(child->scene(), SceneManager::GetActiveScene());
    EXPECT_TRUE(log.Contains(LogType::Warning, "root"));
    DontDestroyOnLoad(root->transform());  // a component on a root works
    EXPECT_EQ(child->scene()->name(), "DontDestroyOnLoad");
}

}  // namespace
