// Weak handles and destruction: deferred, delayed, immediate, cascading, repeated, component-only.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine_probes.h"

using namespace Engine;
using probes::Journal;
using probes::Recorder;
using ::testing::ElementsAre;

namespace {

// The journal is declared before the runtime so that it is destroyed after it. Recorders keep a
// pointer to j, and objects still alive at the end of a test go down with rt, when j must still
// exist.
struct Destruction : ::testing::Test {
    Journal j;
    Runtime rt;
};

TEST_F(Destruction, RefReadsNullOnlyOnceTheDestroyTakesEffect) {
    GameObject* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>(&j, "a");
    Ref<GameObject> goRef = go;
    Ref<Recorder> compRef = r;
    Ref<Component> baseRef = compRef;  // derived converts to base
    // Destroy only marks the object here. The three handles, to the object, the component and its
    // base, must keep reading as set until Step reaches the end of the frame.
    Destroy(go);
    EXPECT_TRUE(goRef) << "still alive until the end of the frame";
    EXPECT_TRUE(go->isPendingDestroy());
    rt.Step();
    EXPECT_FALSE(goRef);
    EXPECT_FALSE(compRef);
    EXPECT_FALSE(baseRef);
    EXPECT_EQ(goRef.get(), nullptr);
    EXPECT_TRUE(goRef == nullptr);
    EXPECT_TRUE(compRef == baseRef) << "two dead handles compare equal (both absent)";
    rt.Step();  // memory freed: holding the refs is still fine
    EXPECT_FALSE(IsAlive(compRef));
}

TEST_F(Destruction, InterfaceRefFollowsItsObject) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<probes::Marked>(7);
    Ref<probes::IMarker> marker = go->GetComponent<probes::IMarker>();
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->mark(), 7);
    // Goes from the interface handle back to the concrete type; both handles must then read null
    // together once the object dies.
    Ref<probes::Marked> back = marker.As<probes::Marked>();
    EXPECT_TRUE(back);
    DestroyImmediate(go);
    EXPECT_FALSE(marker);
    EXPECT_FALSE(back);
}

TEST_F(Destruction, ChildrenGoAlongParentFirstDisableThenDestroy) {
    GameObject* root = GameObject::Create("Root");
    GameObject* child = GameObject::Create("Child", root->transform());
    GameObject* grandChild = GameObject::Create("Grand", child->transform());
    root->AddComponent<Recorder>(&j, "root");
    child->AddComponent<Recorder>(&j, "child");
    grandChild->AddComponent<Recorder>(&j, "grand");
    Ref<GameObject> g = grandChild;
    // Drops whatever the setup recorded, so the list below holds teardown hooks only.
    j.clear();
    Destroy(root);
    rt.Step();
    EXPECT_FALSE(g);
    // Teardown makes two passes over the tree, each parent first: OnDisable for all three objects,
    // and only then OnDestroy for all three. When the first OnDestroy runs, the whole tree is
    // already disabled.
    EXPECT_THAT(probes::Only(j, "On"), ElementsAre("root.OnDisable", "child.OnDisable", "grand.OnDisable",
                                                    "root.OnDestroy", "child.OnDestroy", "grand.OnDestroy"));
    EXPECT_EQ(SceneManager::GetActiveScene()->rootCount(), 0);
}

TEST_F(Destruction, DelayUsesScaledTime) {
    GameObject* go = GameObject::Create("A");
    Ref<GameObject> ref = go;
    Destroy(go, 0.5f);
    // 29 frames of 1/60 s come to about 0.483 s, just short of the 0.5 s delay.
    rt.RunFrames(29, 1.0f / 60.0f);
    EXPECT_TRUE(ref);
    Time::SetTimeScale(0.0f);
    rt.RunFrames(100, 1.0f / 60.0f);
    EXPECT_TRUE(ref) << "paused time does not advance a delayed destroy";
    Time::SetTimeScale(1.0f);
    // Two more frames bring scaled time to 31/60, about 0.517 s. Going one frame past the exact 30
    // keeps float rounding at the boundary from deciding the result.
    rt.RunFrames(2, 1.0f / 60.0f);
    EXPECT_FALSE(ref);
}

TEST_F(Destruction, EarliestOfSeveralRequestsWins) {
    GameObject* go = GameObject::Create("A");
    Ref<GameObject> ref = go;
    // The shortest delay sits between two longer ones, so neither "first request wins" nor "last
    // request wins" would pass: the object must be gone by 0.2 s.
    Destroy(go, 5.0f);
    Destroy(go, 0.1f);
    Destroy(go, 3.0f);
    rt.RunFor(0.2f);
    EXPECT_FALSE(ref);
    rt.RunFor(6.0f);  // the remaining entries find a dead handle
}

TEST_F(Destruction, TwiceAndAfterDeathIsHarmless) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>(&j, "a");
    Ref<GameObject> ref = go;
    // Two requests in one frame must still lead to a single OnDestroy, which the count at the end
    // checks.
    Destroy(go);
    Destroy(go);
    rt.Step();
    Destroy(ref);           // dead: no-op
    DestroyImmediate(ref.get());  // null: no-op
    Destroy(nullptr);
    rt.Step();
    EXPECT_EQ(probes::Only(j, "OnDestroy").size(), 1u);
}

TEST_F(Destruction, ComponentAloneLeavesTheObject) {
    GameObject* go = GameObject::Create("A");
    auto* a = go->AddComponent<Recorder>(&j, "a");
    auto* b = go->AddComponent<Recorder>(&j, "b");
    Ref<Recorder> refA = a;
    // Runs one frame with both recorders alive; b's second update comes in the frame that removes
    // a, hence the 2 expected below.
    rt.Step();
    Destroy(a);
    rt.Step();
    EXPECT_FALSE(refA);
    EXPECT_EQ(go->GetComponent<Recorder>(), b);
    EXPECT_EQ(go->componentCount(), 2);  // Transform + b
    EXPECT_EQ(b->updates, 2);
}

// Caches of what an object's components are (the physics listener lists) trust an unchanged revision.
TEST_F(Destruction, ComponentRevisionChangesExactlyWhenTheListChanges) {
    // Each revision is compared only for equality with an earlier one. Nothing here relies on it
    // growing or on the size of the step.
    GameObject* go = GameObject::Create("A");
    const auto r0 = go->componentRevision();
    auto* a = go->AddComponent<Recorder>(&j, "a");
    const auto r1 = go->componentRevision();
    EXPECT_NE(r1, r0);
    // Disabling a component, hiding and showing the object, and running a frame all change state,
    // yet none adds or removes a component.
    a->SetEnabled(false);
    go->SetActive(false);
    go->SetActive(true);
    rt.Step();
    EXPECT_EQ(go->componentRevision(), r1);  // state changes leave the list as it is
    Destroy(a);
    EXPECT_EQ(go->componentRevision(), r1);  // not before the destroy takes effect
    rt.Step();
    const auto r2 = go->componentRevision();
    EXPECT_NE(r2, r1);
    // The object again has two components, Transform plus one recorder, so a cache that compared
    // counts would wrongly keep the old list.
    auto* b = go->AddComponent<Recorder>(&j, "b");  // same count as before the destroy, new list
    EXPECT_NE(go->componentRevision(), r2);
    const auto r3 = go->componentRevision();
    DestroyImmediate(b);
    EXPECT_NE(go->componentRevision(), r3);
}

// Watchers skip testing the Refs they hold while the liveness revision stays: it must move whenever any Ref
// could turn null, and by then the Ref reads null already.
TEST_F(Destruction, LivenessRevisionMovesWheneverARefTurnsNull) {
    struct Asset : Object {
        Asset() : Object("Settings") {}
    };
    GameObject* go = GameObject::Create("A");
    auto* a = go->AddComponent<Recorder>(&j, "a");
    Ref<GameObject> goRef = go;
    Ref<Recorder> aRef = a;
    // Read after the handles are set up, as the baseline for changes that must not move it:
    // creating, hiding, disabling and requesting a destroy.
    const auto r0 = Object::livenessRevision();
    GameObject* other = GameObject::Create("B");
    other->SetActive(false);
    a->SetEnabled(false);
    Destroy(go);
    EXPECT_EQ(Object::livenessRevision(), r0) << "made, hidden, disabled or pending: every Ref still reads";
    rt.Step();
    const auto r1 = Object::livenessRevision();
    EXPECT_NE(r1, r0);
    EXPECT_FALSE(goRef);
    EXPECT_FALSE(aRef);
    rt.Step();  // the memory is freed now: dead objects do not move it again
    EXPECT_EQ(Object::livenessRevision(), r1);

    auto* b = other->AddComponent<Recorder>(&j, "b");
    Ref<Recorder> bRef = b;
    DestroyImmediate(b);  // a component alone, at once
    const auto r2 = Object::livenessRevision();
    EXPECT_NE(r2, r1);
    EXPECT_FALSE(bRef);

    // Covers the third way a handle can turn null: the owner frees the object with no Destroy
    // call, so destruction of the object itself has to move the revision.
    auto asset = std::make_unique<Asset>();
    Ref<Asset> assetRef = asset.get();
    asset.reset();  // freed while alive: no destroy ever ran
    EXPECT_NE(Object::livenessRevision(), r2);
    EXPECT_FALSE(assetRef);
}

TEST_F(Destruction, TransformCannotBeDestroyedAlone) {
    LogCapture log;
    GameObject* go = GameObject::Create("A");
    // Each of the two requests is refused with its own error, which is why two are expected, and
    // the object survives the end of the frame.
    Destroy(go->transform());
    DestroyImmediate(go->transform());
    rt.Step();
    EXPECT_TRUE(IsAlive(go));
    EXPECT_EQ(log.Count(LogType::Error), 2u);
}

TEST_F(Destruction, SelfDestroyImmediateInsideUpdateIsSafe) {
    GameObject* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>(&j, "a");
    // The hook runs inside the component's own Update, so the engine is still executing a method
    // of the object being destroyed. The handle state changes at once, while the memory has to
    // last until that call has returned.
    r->onUpdate = [](Recorder& self) {
        DestroyImmediate(self.gameObject());
        // Memory is kept until the end of the frame: reading the component here is fine.
        EXPECT_FALSE(self.alive());
    };
    // Created after A, to check that removing A in the middle of the update loop does not make the
    // loop skip B: two frames must give two updates.
    auto* other = GameObject::Create("B")->AddComponent<probes::Counter>();
    rt.Step();
    rt.Step();
    EXPECT_EQ(other->updates, 2);
    EXPECT_EQ(probes::Only(j, "Update").size(), 1u);
}

TEST_F(Destruction, ObjectDestroyedNotificationPerObjectAndComponent) {
    std::vector<int> ids;
    // The check inside the callback fixes the order: an object already reads as dead when its
    // notification arrives.
    rt.objectDestroyed().Subscribe([&](Object& o) {
        EXPECT_FALSE(o.alive());
        ids.push_back(o.GetInstanceID());
    });
    GameObject* go = GameObject::Create("A");
    auto* c = go->AddComponent<probes::Idle>();
    // The ids are taken before the destroy. The Transform counts as a component of its own, so one
    // object with one added component gives three notifications, in an order the test leaves open.
    const int goId = go->GetInstanceID();
    const int tId = go->transform()->GetInstanceID();
    const int cId = c->GetInstanceID();
    DestroyImmediate(go);
    EXPECT_THAT(ids, ::testing::UnorderedElementsAre(goId, tId, cId));
}

TEST_F(Destruction, DestroyFromOnDestroyCascadesWithinTheFrame) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    Ref<GameObject> refB = b;
    auto* ra = a->AddComponent<Recorder>(&j, "a");
    // This request is made while the first destroy is being processed. With a single Step below,
    // it must be carried out in the same frame; left for the next one, refB would still be set.
    ra->onDestroy = [b](Recorder&) { Destroy(b); };
    Destroy(a);
    rt.Step();
    EXPECT_FALSE(refB);
}

TEST_F(Destruction, DestroyImmediateFromOnDestroyFinishesBothTreesInOrder) {
    GameObject* a = GameObject::Create("A");
    GameObject* a1 = GameObject::Create("A1", a->transform());
    GameObject* b = GameObject::Create("B");
    GameObject* b1 = GameObject::Create("B1", b->transform());
    GameObject* c = GameObject::Create("C");
    auto* ra = a->AddComponent<Recorder>(&j, "a");
    a1->AddComponent<Recorder>(&j, "a1");
    b->AddComponent<Recorder>(&j, "b");
    b1->AddComponent<Recorder>(&j, "b1");
    // Starts a second, complete teardown in the middle of the first.
    ra->onDestroy = [b](Recorder&) { DestroyImmediate(b); };
    Ref<GameObject> refs[] = {a, a1, b, b1};
    j.clear();
    DestroyImmediate(a);
    // Traced: a and a1 are disabled, then a.OnDestroy runs the hook. That takes b and b1 through
    // both of their passes before control returns, and only then does a1 get its OnDestroy. The
    // nested call neither waits for the outer one nor cuts it short.
    EXPECT_THAT(probes::Only(j, "On"), ElementsAre("a.OnDisable", "a1.OnDisable", "a.OnDestroy", "b.OnDisable", "b1.OnDisable",
                                                    "b.OnDestroy", "b1.OnDestroy", "a1.OnDestroy"));
    for (const Ref<GameObject>& r : refs) EXPECT_FALSE(r);
    EXPECT_THAT(SceneManager::GetActiveScene()->roots(), ElementsAre(c));
}

// Objects made after others were destroyed take their places in the scene's ownership: the scene still
// owns each once, so every object is freed exactly once, by the end of the frame or with the runtime.
TEST(DestructionOwnership, ObjectsMadeAfterDestroysAreFreedOnce) {
    // Counts in the destructor, so it measures memory really released rather than OnDestroy calls.
    // The pointer starts null and is set after creation, hence the check.
    struct Counted : Component {
        int* freed = nullptr;
        ~Counted() override {
            if (freed) ++*freed;
        }
    };
    int freed = 0;
    int made = 0;
    {
        // A plain TEST with its own runtime, in a block that ends before the last check. The
        // counters are declared outside the block because components still write to freed while
        // the runtime shuts down.
        Runtime local;
        // Each object gets exactly one Counted, so made minus freed is the number of objects whose
        // memory is still held.
        auto make = [&](const char* name, Transform* parent) {
            GameObject* go = GameObject::Create(name, parent);
            go->AddComponent<Counted>()->freed = &freed;
            ++made;
            return go;
        };
        std::vector<GameObject*> roots;
        // Twenty roots, with two children under each of the ten even ones: 40 objects in all.
        for (int i = 0; i < 20; ++i) {
            roots.push_back(make("Root", nullptr));
            if (i % 2 == 0) {
                make("Child", roots.back()->transform());
                make("Child", roots.back()->transform());
            }
        }
        // Takes the even roots with their children, 30 objects, and leaves gaps spread through the
        // scene's list rather than at its end.
        for (int i = 0; i < 20; i += 2) DestroyImmediate(roots[i]);       // ten roots, twenty children
        DestroyImmediate(roots[3]);                                        // one more root
        // Only the names differ: every call passes a null parent, so this adds 15 roots and no
        // children.
        for (int i = 0; i < 15; ++i) make(i % 3 ? "New" : "NewWithChild", nullptr);
        GameObject* kept = make("Kept", nullptr);
        make("KeptChild", kept->transform());
        DontDestroyOnLoad(kept);  // moves two objects to another scene's ownership
        // An odd root without children, destroyed through the deferred path, which brings the
        // total from 31 to 32.
        Destroy(roots[5]);
        local.Step();
        local.Step();
        EXPECT_EQ(freed, 32) << "ten roots with two children each, one root, then one more at the end of a frame";
        // 40 + 15 + 2 objects were made, so 57 - 32 = 25 must still be found, including the two
        // moved to the other scene.
        EXPECT_EQ(static_cast<int>(FindObjectsOfType<Counted>().size()), made - freed);
        // Comes to 23. Kept is not counted, since it is now a root of another scene.
        EXPECT_EQ(SceneManager::GetActiveScene()->rootCount(), 20 - 10 - 1 - 1 + 15);
    }
    // Shutting down the runtime must release the remaining 25. An object missed by its owner
    // leaves freed below 57, and one freed twice could push it above.
    EXPECT_EQ(freed, made);
}

TEST_F(Destruction, ToggleDuringDestroyDoesNotResurrect) {
    GameObject* go = GameObject::Create("A");
    auto* a = go->AddComponent<Recorder>(&j, "a");
    auto* b = go->AddComponent<Recorder>(&j, "b");
    // By the time b is disabled, a has already had its OnDisable. Switching a off and on again at
    // this point must not bring it back to life.
    b->onDisable = [a](Recorder&) {
        a->SetEnabled(false);
        a->SetEnabled(true);
    };
    rt.Step();
    j.clear();
    DestroyImmediate(go);
    // Compares the whole journal, so a stray a.OnEnable or a second a.OnDisable would fail the
    // test.
    EXPECT_THAT(j, ElementsAre("a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy"));
}

TEST_F(Destruction, PlainObjectsLikeDataAssetsDieThroughDestroyToo) {
    struct Asset : Object {
        Asset() : Object("Settings") {}
    };
    Asset asset;
    Ref<Asset> ref = &asset;
    // The asset lives on the stack, so Destroy may end its life for handles but must not free its
    // memory. Reading the name after the Step relies on that.
    Destroy(&asset);
    EXPECT_TRUE(ref);
    rt.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(asset.name(), "Settings");
}

TEST_F(Destruction, InstanceIdsAreUniqueAndStartPerRuntime) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    EXPECT_NE(a->GetInstanceID(), b->GetInstanceID());
    EXPECT_GT(a->GetInstanceID(), 0);
    int firstInFresh = 0;
    {
        // Runs while the fixture's runtime is still alive and has already given out ids. Both
        // blocks do the same work, so a counter shared across runtimes would give the second block
        // a different id from the first.
        Runtime fresh;
        firstInFresh = GameObject::Create("X")->transform()->GetInstanceID();
    }
    int firstAgain = 0;
    {
        Runtime fresh;
        firstAgain = GameObject::Create("X")->transform()->GetInstanceID();
    }
    EXPECT_EQ(firstInFresh, firstAgain) << "ids are deterministic per runtime (replays)";
}

}  // namespace
