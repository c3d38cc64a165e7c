// Object pool: reuse of despawned copies, the spawn / despawn callbacks, storage, outside destruction.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects_fixture.h"

using Effects::ObjectPool;

namespace {

/// Writes "<name> Spawn/Despawn/Awake" into a journal shared through a static (pooled copies are made by
/// Instantiate, which copies registered fields only).
class PoolProbe : public Engine::Component, public Effects::IPoolable {
public:
    // Shared by every probe, so the fixture sets it anew for each test; while it is null, probes
    // write nothing.
    static inline std::vector<std::string>* journal = nullptr;
    static inline bool throwOnSpawn = false;
    void Awake() override { Note("Awake"); }
    void OnSpawn() override {
        // Written before the throw, so a failing call still shows in the journal.
        Note("Spawn");
        if (throwOnSpawn) throw std::runtime_error("spawn failed");
    }
    void OnDespawn() override { Note("Despawn"); }
    static void Describe(Engine::TypeBuilder<PoolProbe>& t) { t.Name("Tests.PoolProbe"); }

private:
    void Note(const char* what) {
        if (journal) journal->push_back(gameObject()->name() + " " + what);
    }
};

// Builds the template used by most pool tests: an active root "Coin" at (1, 2, 3) and an inactive
// child "Shine", each with a probe. The inactive child shows which callbacks reach objects that
// never woke.
class PoolTest : public fx::EffectsTest {
protected:
    PoolTest() {
        // Points the probes at this test's journal before any is added to the template.
        PoolProbe::journal = &journal;
        PoolProbe::throwOnSpawn = false;
        tmpl = Engine::Template::Create("Coin");
        tmpl->root()->AddComponent<PoolProbe>();
        Engine::GameObject* child = Engine::GameObject::Create("Shine", tmpl->root()->transform());
        child->AddComponent<PoolProbe>();
        child->SetActive(false);
        tmpl->root()->transform()->SetLocalPosition({1, 2, 3});
    }
    // The journal member is gone before the base fixture is torn down, so the static pointer must
    // be cleared first or a late note would write to a dead vector.
    ~PoolTest() override { PoolProbe::journal = nullptr; }

    std::vector<std::string> journal;
    Engine::Template* tmpl = nullptr;
};

TEST_F(PoolTest, DespawnedCopyIsReusedWithTheTemplatePose) {
    ObjectPool pool;
    Engine::GameObject* parent = Engine::GameObject::Create("Level");
    Engine::GameObject* a = pool.Spawn(tmpl, parent->transform());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), "Coin(Clone)");
    EXPECT_EQ(a->transform()->parent(), parent->transform());
    // Moves the copy away so that the later check can tell a restored pose from an untouched one.
    a->transform()->SetLocalPosition({9, 9, 9});

    EXPECT_TRUE(pool.Despawn(a));
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(pool.Despawn(a));  // already back
    EXPECT_EQ(pool.despawnedCount(), 1);

    Engine::GameObject* b = pool.Spawn(tmpl);
    // The waiting copy itself comes back, active and with the template's position. No parent was
    // given, so it leaves the former one.
    EXPECT_EQ(b, a);
    EXPECT_TRUE(b->activeSelf());
    EXPECT_EQ(b->transform()->parent(), nullptr);
    EXPECT_EQ(b->transform()->localPosition(), Engine::Vector3(1, 2, 3));
    EXPECT_EQ(pool.spawnedCount(), 1);
    EXPECT_EQ(pool.CountSpawned(tmpl), 1);

    Engine::GameObject* c = pool.Spawn(tmpl);  // none waiting: a new copy
    EXPECT_NE(c, a);
    EXPECT_EQ(pool.spawnedCount(), 2);
}

TEST_F(PoolTest, CallbacksReachEveryPoolableInTheCopy) {
    ObjectPool pool;
    Engine::GameObject* a = pool.Spawn(tmpl);
    // The inactive child gets its spawn call but no Awake. Awake on the root comes before the
    // first OnSpawn, so a poolable may rely on it.
    EXPECT_EQ(journal, (std::vector<std::string>{"Coin(Clone) Awake", "Coin(Clone) Spawn", "Shine Spawn"}));
    journal.clear();
    pool.Despawn(a);
    // Reuse adds no second Awake; state that must be fresh on each spawn belongs in OnSpawn.
    pool.Spawn(tmpl);
    EXPECT_EQ(journal, (std::vector<std::string>{"Coin(Clone) Despawn", "Shine Despawn", "Coin(Clone) Spawn",
                                                 "Shine Spawn"}));
}

TEST_F(PoolTest, DespawnAllAndStorage) {
    Engine::GameObject* storage = Engine::GameObject::Create("Pool");
    Engine::GameObject* level = Engine::GameObject::Create("Level");
    ObjectPool pool(storage->transform());
    Engine::GameObject* a = pool.Spawn(tmpl, level->transform());
    Engine::GameObject* b = pool.Spawn(tmpl, level->transform());
    // Returns how many copies went back; a second call finds none out and returns 0.
    EXPECT_EQ(pool.DespawnAll(), 2);
    EXPECT_EQ(a->transform()->parent(), storage->transform());
    EXPECT_EQ(b->transform()->parent(), storage->transform());
    EXPECT_EQ(pool.DespawnAll(), 0);

    // The copies survive their former parent.
    Engine::Destroy(level);
    // Had the despawned copies stayed under the level, they would have been destroyed with it;
    // moving them to storage keeps them usable.
    Frames(1);
    EXPECT_TRUE(Engine::IsAlive(a));
    // Both copies are waiting, and the one spawned first is handed out first.
    EXPECT_EQ(pool.Spawn(tmpl), a);
}

TEST_F(PoolTest, PoolWideReturnReachesEveryLivePoolOnly) {
    Engine::GameObject* storage = Engine::GameObject::Create("Pool");
    ObjectPool first;
    ObjectPool second(storage->transform());
    Engine::GameObject* a = first.Spawn(tmpl);
    Engine::GameObject* b = second.Spawn(tmpl);
    second.Spawn(tmpl);
    {
        ObjectPool gone;
        gone.Spawn(tmpl);
    }  // a pool that has ended is not reached
    // One copy from the first pool and two from the second make three.
    EXPECT_EQ(ObjectPool::DespawnAllPools(), 3);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(b->transform()->parent(), storage->transform());
    EXPECT_EQ(first.spawnedCount() + second.spawnedCount(), 0);
    EXPECT_EQ(ObjectPool::DespawnAllPools(), 0);
}

TEST_F(PoolTest, CopiesDestroyedOutsideAreForgotten) {
    ObjectPool pool;
    Engine::Ref<Engine::GameObject> a = pool.Spawn(tmpl);
    pool.Despawn(a.get());
    // The copy is destroyed while it waits in the pool, behind the pool's back.
    Engine::Destroy(a);
    Frames(1);
    EXPECT_EQ(pool.despawnedCount(), 0);
    // The pool must not hand out the dead copy, so it makes a new one.
    Engine::GameObject* b = pool.Spawn(tmpl);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(Engine::IsAlive(b));
    EXPECT_EQ(pool.spawnedCount(), 1);
}

TEST_F(PoolTest, BadSourcesAndForeignObjects) {
    ObjectPool pool;
    // The cast selects the overload that takes a template, as Spawn also accepts a live object.
    EXPECT_EQ(pool.Spawn(static_cast<const Engine::Template*>(nullptr)), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "null or destroyed template"));
    Engine::GameObject* stranger = Engine::GameObject::Create("Stranger");
    // An object from elsewhere is refused with a warning and left active, so a wrong call does not
    // hide it.
    EXPECT_FALSE(pool.Despawn(stranger));
    EXPECT_TRUE(stranger->activeSelf());
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "was not spawned by this pool"));
    EXPECT_FALSE(pool.Despawn(nullptr));
}

TEST_F(PoolTest, LiveObjectsAsSourcesAndPrewarm) {
    ObjectPool pool;
    Engine::GameObject* original = Engine::GameObject::Create("Gem");
    original->AddComponent<PoolProbe>();
    // Drops whatever the original's own probe has written, so that the journal shows the copies
    // alone.
    journal.clear();
    pool.Prewarm(original, 2);
    EXPECT_EQ(pool.CountDespawned(original), 2);
    EXPECT_TRUE(journal.empty());  // waiting copies are inactive and never woke
    // Takes one of the two prewarmed copies, which wakes now for the first time, so Awake is
    // followed by Spawn and one copy is left waiting.
    Engine::GameObject* g = pool.Spawn(original);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->name(), "Gem(Clone)");
    EXPECT_EQ(journal, (std::vector<std::string>{"Gem(Clone) Awake", "Gem(Clone) Spawn"}));
    EXPECT_EQ(pool.CountDespawned(original), 1);
    EXPECT_EQ(pool.CountSpawned(tmpl), 0);
}

TEST_F(PoolTest, ThrowingCallbackIsLoggedAndThePoolStaysConsistent) {
    ObjectPool pool;
    PoolProbe::throwOnSpawn = true;
    Engine::GameObject* a = pool.Spawn(tmpl);
    ASSERT_NE(a, nullptr);
    // An exception from one callback does not stop the next, and the copy is still returned and
    // counted as spawned, so it can be despawned as usual.
    EXPECT_EQ(log.Count(Engine::LogType::Exception), 2u);  // root and child both threw; both were called
    EXPECT_TRUE(pool.IsSpawned(a));
    PoolProbe::throwOnSpawn = false;
    EXPECT_TRUE(pool.Despawn(a));
}

}  // namespace

// Stands after the unnamed namespace has closed; PoolProbe can still be named here because it is
// the same source file.
HX_REGISTER(PoolProbe);
