// Component lifecycle: wake inside AddComponent, inactive objects, start before update, disable/destroy order.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_probes.h"

using namespace Engine;
using probes::Journal;
using probes::Recorder;
using ::testing::ElementsAre;

namespace {

// Members are destroyed in reverse order of declaration, so rt goes first while j is still alive.
// Swapping the two would leave the Recorders writing through a dangling pointer during teardown.
struct Lifecycle : ::testing::Test {
    Journal j;  // outlives the runtime: teardown hooks still write to it
    Runtime rt;
};

// The journal grows by 2 entries on wake, 3 in the first frame (Start, Update, LateUpdate) and 2
// in the second, which makes the 7 checked after Destroy. The third frame still runs Update and
// LateUpdate before the two teardown hooks, for 11 in total.
TEST_F(Lifecycle, FullOrderFromAddToDestroy) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>(&j, "a");
    EXPECT_THAT(j, ElementsAre("a.Awake", "a.OnEnable")) << "wake happens inside AddComponent";
    rt.Step();
    rt.Step();
    Destroy(go);
    EXPECT_EQ(j.size(), 7u) << "Destroy is deferred to the end of the frame";
    rt.Step();
    EXPECT_THAT(j, ElementsAre("a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.Update",
                               "a.LateUpdate", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"));
}

TEST_F(Lifecycle, InactiveObjectWakesOnFirstActivationOnly) {
    GameObject* parent = GameObject::Create("P");
    parent->SetActive(false);
    // The child's own active flag is left alone. The parent alone is off, so this checks that the
    // state of the whole hierarchy decides whether a component wakes.
    GameObject* child = GameObject::Create("C", parent->transform());
    auto* r = child->AddComponent<Recorder>(&j, "c");
    rt.RunFrames(3);
    EXPECT_TRUE(j.empty()) << "components of an inactive hierarchy never wake";
    EXPECT_FALSE(r->hasWoken());

    parent->SetActive(true);
    EXPECT_THAT(j, ElementsAre("c.Awake", "c.OnEnable"));
    // Toggling before any further frame adds one OnDisable and one OnEnable, and the pending Start
    // is kept for the next Step. Four entries are then in the journal, so Start lands at index 4.
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_THAT(j, ElementsAre("c.Awake", "c.OnEnable", "c.OnDisable", "c.OnEnable")) << "Awake runs once";
    rt.Step();
    EXPECT_EQ(j[4], "c.Start");
    EXPECT_EQ(j[5], "c.Update");
}

TEST_F(Lifecycle, StartRunsNextFrameBeforeFirstUpdateEvenWhenAddedMidFrame) {
    GameObject* go = GameObject::Create("A");
    auto* spawner = go->AddComponent<Recorder>(&j, "spawner");
    Recorder* late = nullptr;
    spawner->onUpdate = [&](Recorder& self) {
        // The guard keeps the second frame's update from adding another component, which would put
        // extra "late." entries in the journal.
        if (!late) late = self.gameObject()->AddComponent<Recorder>(&j, "late");
    };
    rt.Step();  // spawner starts+updates, adds "late" during Update
    EXPECT_EQ(late->updates, 0) << "added during the update pass: no update this frame";
    EXPECT_FALSE(late->hasStarted());
    rt.Step();
    // The spawner logs into the same journal, so its entries are filtered out before the order is
    // compared.
    auto lateOnly = probes::Only(j, "late.");
    EXPECT_THAT(lateOnly, ElementsAre("late.Awake", "late.OnEnable", "late.Start", "late.Update", "late.LateUpdate"))
        << "no LateUpdate in the frame it was added either: nothing per-frame runs before Start";
}

TEST_F(Lifecycle, NoUpdateOrLateUpdateBeforeStart) {
    // A component enabled after the start phase (from an early-update hook) must wait for the next frame.
    GameObject* go = GameObject::Create("A");
    // Deactivating first keeps AddComponent from waking the component, so Awake and OnEnable
    // happen inside the hook instead.
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>(&j, "r");
    // EarlyUpdate comes after the start phase, so the component has missed Start for this frame
    // and must not get Update or LateUpdate either. The hook fires again in the second frame,
    // where activating an already active object adds no entries.
    rt.AddPhaseHook(Phase::EarlyUpdate, [&] { go->SetActive(true); });
    rt.Step();
    EXPECT_THAT(j, ElementsAre("r.Awake", "r.OnEnable"));
    rt.Step();
    EXPECT_THAT(j, ElementsAre("r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"));
    EXPECT_EQ(r->updates, 1);
}

TEST_F(Lifecycle, DisabledBeforeStartStartsWhenEnabledAgain) {
    GameObject* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>(&j, "r");
    // The component has woken but not started. Disabling it logs OnDisable and holds Start back
    // for the two frames below without losing it; the first frame after re-enabling runs Start and
    // then Update.
    r->SetEnabled(false);
    rt.RunFrames(2);
    EXPECT_FALSE(r->hasStarted());
    EXPECT_EQ(r->updates, 0);
    r->SetEnabled(true);
    rt.Step();
    EXPECT_THAT(j, ElementsAre("r.Awake", "r.OnEnable", "r.OnDisable", "r.OnEnable", "r.Start", "r.Update",
                               "r.LateUpdate"));
}

TEST_F(Lifecycle, EnabledFlagAndActivationCombine) {
    GameObject* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>(&j, "r");
    EXPECT_TRUE(r->isActiveAndEnabled());
    r->SetEnabled(false);
    EXPECT_FALSE(r->isActiveAndEnabled());
    // The component is already disabled here, so deactivating the object logs no second OnDisable.
    // Of the four expected entries, the last OnEnable comes from SetActive(true), the first moment
    // at which both conditions hold again.
    go->SetActive(false);
    r->SetEnabled(true);  // object inactive: no OnEnable yet
    EXPECT_FALSE(r->isActiveAndEnabled());
    go->SetActive(true);
    EXPECT_TRUE(r->isActiveAndEnabled());
    EXPECT_THAT(j, ElementsAre("r.Awake", "r.OnEnable", "r.OnDisable", "r.OnEnable"));
}

TEST_F(Lifecycle, OnDestroyOnlyForWokenComponents) {
    GameObject* go = GameObject::Create("A");
    go->SetActive(false);
    go->AddComponent<Recorder>(&j, "sleeper");
    // The component got neither Awake nor OnEnable, so it must not get the matching OnDestroy or
    // OnDisable. DestroyImmediate does its work without a frame, so the journal can be checked at
    // once.
    DestroyImmediate(go);
    EXPECT_TRUE(j.empty());
}

TEST_F(Lifecycle, DisabledInAwakeSkipsOnEnable) {
    GameObject* go = GameObject::Create("C");
    // The object has to be inactive while the callback is installed. On an active object, Awake
    // would already have run before AddComponent returned the pointer.
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>(&j, "r");
    r->onAwake = [](Recorder& self) { self.SetEnabled(false); };
    go->SetActive(true);
    // A full frame shows that a component disabled during its own Awake gets no Start or update
    // hooks either.
    rt.Step();
    EXPECT_THAT(j, ElementsAre("r.Awake"));
    EXPECT_FALSE(r->isActiveAndEnabled());
}

TEST_F(Lifecycle, SelfDestroyInsideAwakeIsSafe) {
    GameObject* go = GameObject::Create("A");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>(&j, "r");
    r->onAwake = [](Recorder& self) { DestroyImmediate(self.gameObject()); };
    // Taken before activation because go dangles afterwards; the Ref turns false once its object
    // is destroyed.
    Ref<GameObject> ref = go;
    go->SetActive(true);
    EXPECT_FALSE(ref);
    // OnDisable is missing because OnEnable had not run when Awake destroyed the object. The Step
    // that follows runs the loop once with the component gone.
    EXPECT_THAT(j, ElementsAre("r.Awake", "r.OnDestroy"));
    rt.Step();
}

TEST_F(Lifecycle, WakeSuspenderDefersAwakeUntilReleasedInCreationOrder) {
    int constructed = 0;
    // The fixture's runtime outlives this local vector. That works because Injected writes to it
    // in Awake alone; a teardown hook doing the same would touch a dead vector.
    std::vector<int> seenAtAwake;
    struct Injected : Component {
        int* value = nullptr;
        std::vector<int>* seen = nullptr;
        // seen is dereferenced without a check, so Awake must not run before it is assigned below.
        // A missing value would be recorded as -1.
        void Awake() override { seen->push_back(value ? *value : -1); }
    };
    Injected* a = nullptr;
    Injected* b = nullptr;
    {
        // Both components are added while this guard is alive, and they wake when it leaves the
        // block. Without it, Awake would run inside AddComponent with both pointers still null.
        WakeSuspender suspend;
        GameObject* root = GameObject::Create("Root");
        GameObject* child = GameObject::Create("Child", root->transform());
        a = root->AddComponent<Injected>();
        b = child->AddComponent<Injected>();
        EXPECT_FALSE(a->hasWoken());
        EXPECT_FALSE(b->hasWoken());
        constructed = 42;  // the "injector" fills fields before Awake
        a->value = &constructed;
        b->value = &constructed;
        a->seen = b->seen = &seenAtAwake;
    }
    EXPECT_TRUE(a->hasWoken());
    EXPECT_TRUE(b->hasWoken());
    EXPECT_EQ(seenAtAwake, (std::vector<int>{42, 42}));
}

TEST_F(Lifecycle, NestedSuspendersWakeAtTheOutermost) {
    {
        WakeSuspender outer;
        {
            WakeSuspender inner;
            // The inner guard ends right after this line, but the outer one still holds, so the
            // journal stays empty until the outer block closes.
            GameObject::Create("A")->AddComponent<Recorder>(&j, "r");
        }
        EXPECT_TRUE(j.empty());
    }
    EXPECT_THAT(j, ElementsAre("r.Awake", "r.OnEnable"));
}

TEST_F(Lifecycle, BeforeAwakeHookSeesComponentFirst) {
    rt.beforeAwake().Subscribe([&](Component& c) {
        // The subscriber receives a plain Component, so the cast picks out Recorders. The tag can
        // already be read at this point, before Awake has run.
        if (auto* r = dynamic_cast<Recorder*>(&c)) j.push_back("inject " + r->tagName());
    });
    GameObject::Create("A")->AddComponent<Recorder>(&j, "x");
    EXPECT_THAT(j, ElementsAre("inject x", "x.Awake", "x.OnEnable"));
}

TEST_F(Lifecycle, ConstructorSeesOwningObject) {
    struct Peek : Component {
        std::string seen;
        Peek() { seen = gameObject() ? gameObject()->name() : "<none>"; }
    };
    auto* p = GameObject::Create("Owner")->AddComponent<Peek>();
    EXPECT_EQ(p->seen, "Owner");
}

TEST_F(Lifecycle, ApplicationEventsReachWokenComponentsOnly) {
    GameObject* awake = GameObject::Create("A");
    awake->AddComponent<Recorder>(&j, "awake");
    GameObject* asleep = GameObject::Create("B");
    asleep->SetActive(false);
    asleep->AddComponent<Recorder>(&j, "asleep");
    GameObject* disabledLater = GameObject::Create("C");
    // This one wakes first and is deactivated afterwards. Having woken is what counts for
    // application events, so it still receives them, unlike the component on B.
    disabledLater->AddComponent<Recorder>(&j, "woken-then-inactive");
    disabledLater->SetActive(false);
    // Drops the wake and disable entries so that the lists below hold application events alone.
    j.clear();
    bool eventSeen = false;
    rt.applicationPause().Subscribe([&](bool p) { eventSeen = p; });
    rt.SendApplicationPause(true);
    rt.SendApplicationFocus(false);
    // Pause reaches both components before Focus is sent, and within one event they are called in
    // the order they were added.
    EXPECT_THAT(j, ElementsAre("awake.Pause(true)", "woken-then-inactive.Pause(true)", "awake.Focus(false)",
                               "woken-then-inactive.Focus(false)"));
    EXPECT_TRUE(eventSeen);
    j.clear();
    int quits = 0;
    rt.quitting().Subscribe([&] { ++quits; });
    rt.SendApplicationQuit();
    EXPECT_TRUE(rt.isQuitting());
    EXPECT_EQ(quits, 1);
    EXPECT_THAT(j, ElementsAre("awake.Quit", "woken-then-inactive.Quit"));
}

TEST_F(Lifecycle, HookExceptionsAreLoggedAndTheLoopGoesOn) {
    // Has to exist before AddComponent, because the Awake exception is logged inside that call.
    LogCapture log;
    struct Thrower : Component {
        int updates = 0;
        void Awake() override { throw std::runtime_error("awake boom"); }
        void Update() override {
            // Counted before the throw, so updates holds the number of calls made, not of calls
            // completed.
            ++updates;
            throw std::logic_error("update boom");
        }
    };
    auto* t = GameObject::Create("T")->AddComponent<Thrower>();
    auto* after = GameObject::Create("U")->AddComponent<probes::Counter>();
    rt.RunFrames(3);
    // A throw from Awake or Update does not disable the component: it is called again in each of
    // the three frames.
    EXPECT_EQ(t->updates, 3);
    EXPECT_EQ(after->updates, 3) << "a throwing component does not stop the others";
    EXPECT_TRUE(log.Contains(LogType::Exception, "awake boom"));
    EXPECT_TRUE(log.Contains(LogType::Exception, "std::logic_error: update boom"));
    // One exception from Awake plus one from each of three Updates makes 4.
    EXPECT_EQ(log.Count(LogType::Exception), 4u);
}

TEST_F(Lifecycle, TeardownRunsDisableAndDestroy) {
    // Declared outside the block because the inner runtime's teardown writes the last two entries
    // while the block closes.
    Journal k;
    {
        // Becomes the current runtime on construction, so the object created next belongs to it
        // and not to the fixture's rt.
        Runtime inner;
        GameObject::Create("A")->AddComponent<Recorder>(&k, "a");
        inner.Step();
    }
    EXPECT_THAT(k, ElementsAre("a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.OnDisable",
                               "a.OnDestroy"));
    EXPECT_EQ(Runtime::Current(), &rt) << "the previous runtime is current again";
}

}  // namespace
