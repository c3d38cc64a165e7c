// Work bound to owners: destroyed or unloaded owners stop it, awaiters get CancelledError, nothing resumes
// into a dead owner; runtime teardown destroys what is left.

#include <algorithm>

#include "tasks_test_util.h"

using namespace Tasks;
using namespace tasks_test;
using ::testing::ElementsAre;

namespace {

Task<void> Ticks(Journal* j, std::string name, int frames) {
    DestroyProbe probe{j, name};
    for (int i = 0; i < frames; ++i) {
        co_await NextFrame();
        j->push_back(At(name + " tick"));
    }
}

Task<std::string> Outcome(Task<void> inner) {
    try {
        co_await inner;
        co_return "ok";
    } catch (const CancelledError& e) {
        co_return std::string("cancelled: ") + e.what();
    }
}

// Destroys its own owner, then waits: it must not get past that wait.
Task<void> DestroysOwner(Journal* j, Engine::GameObject* owner) {
    co_await NextFrame();
    j->push_back(At("destroying"));
    Engine::DestroyImmediate(owner);
    j->push_back(At("still running until the next wait"));
    co_await NextFrame();
    j->push_back(At("resumed into a dead owner"));
}

Task<void> WaitsOnSource(Journal* j, Task<void> gate) {
    DestroyProbe probe{j, "waiter"};
    co_await gate;
    j->push_back("resumed after the gate");
}

// Moving it into a coroutine's frame starts another task: that frame is made while the first one is being
// set up, before its promise exists.
struct StartsATaskWhenMoved {
    Journal* j;
    Task<void>* started;
    StartsATaskWhenMoved(Journal* journal, Task<void>* out) : j(journal), started(out) {}
    StartsATaskWhenMoved(const StartsATaskWhenMoved& o) : j(o.j), started(o.started) {
        if (!started->IsValid()) *started = Ticks(j, "inner", 1000);
    }
};

Task<void> TicksWith(StartsATaskWhenMoved, Journal* j) {
    DestroyProbe probe{j, "outer"};
    for (;;) co_await NextFrame();
}

}  // namespace

TEST_F(TasksFixture, DestroyedOwnerStopsItsTaskAndCancelsAwaiters) {
    Host* host = MakeHost();
    auto bound = Ticks(&j, "bound", 10).BindTo(host);
    auto watcher = Outcome(bound);
    rt.Step();
    Engine::Destroy(host->gameObject());  // takes effect at the end of frame 2
    rt.RunFrames(3);
    EXPECT_THAT(j, ElementsAre("bound tick@1", "bound tick@2", "bound destroyed"));
    EXPECT_TRUE(bound.IsCancelled());
    ASSERT_TRUE(watcher.IsSucceeded());
    EXPECT_EQ(watcher.Result(), "cancelled: The operation was cancelled: its owner was destroyed.");
    EXPECT_EQ(Diagnostics::LiveFrames(), 0);
    EXPECT_EQ(log.Count(Engine::LogType::Exception), 0u) << "cancellation is quiet";
}

TEST_F(TasksFixture, ComponentOwnerDestroyedAloneStopsItsTasks) {
    Host* host = MakeHost();
    Host* other = host->gameObject()->AddComponent<Host>();
    auto onHost = Ticks(&j, "host", 10).BindTo(host);
    auto onOther = Ticks(&j, "other", 2).BindTo(other);
    Engine::DestroyImmediate(host);
    EXPECT_TRUE(onHost.IsCancelled());
    rt.RunFrames(2);
    EXPECT_TRUE(onOther.IsSucceeded()) << "a sibling component's work goes on";
}

TEST_F(TasksFixture, TaskDestroyingItsOwnOwnerStopsAtItsNextWait) {
    Host* host = MakeHost();
    auto t = DestroysOwner(&j, host->gameObject()).BindTo(host);
    rt.RunFrames(3);
    EXPECT_THAT(j, ElementsAre("destroying@1", "still running until the next wait@1"));
    EXPECT_TRUE(t.IsCancelled());
    EXPECT_EQ(Diagnostics::LiveFrames(), 0);
}

TEST_F(TasksFixture, BindingToAGoneOwnerStopsAtOnce) {
    Host* host = MakeHost();
    Engine::Ref<Host> ref = host;
    Engine::DestroyImmediate(host->gameObject());
    auto t = Ticks(&j, "late", 3).BindTo(ref);
    EXPECT_TRUE(t.IsCancelled());
    EXPECT_THAT(j, ElementsAre("late destroyed"));

    j.clear();
    Tasks::Run(Owner(ref), [](Journal* jj) { return Ticks(jj, "never", 1); }, &j);
    EXPECT_TRUE(j.empty()) << "Run with a gone owner runs nothing";
}

TEST_F(TasksFixture, OwnerCheckedBeforeResumingAfterACompletion) {
    // A task bound to an object waits on a source; the object dies while nothing is scheduled for it.
    Host* host = MakeHost();
    CompletionSource<void> gate;
    auto t = WaitsOnSource(&j, gate.Task()).BindTo(host);
    Engine::DestroyImmediate(host->gameObject());
    gate.TrySetResult();
    EXPECT_THAT(j, ElementsAre("waiter destroyed"));
    EXPECT_TRUE(t.IsCancelled());
}

TEST_F(TasksFixture, SceneUnloadStopsSceneAndObjectBoundWork) {
    Engine::Scene* level = Engine::SceneManager::CreateScene("Level");
    ASSERT_NE(level, nullptr);
    Engine::SceneManager::SetActiveScene(level);
    Host* inLevel = MakeHost("InLevel");
    Engine::SceneManager::SetActiveScene(Engine::SceneManager::GetSceneByName("Untitled"));
    Host* outside = MakeHost("Outside");

    auto sceneBound = Ticks(&j, "scene", 10).BindTo(level);
    auto objectBound = Ticks(&j, "object", 10).BindTo(inLevel);
    auto survivor = Ticks(&j, "survivor", 3).BindTo(outside);
    auto sceneWatcher = Outcome(sceneBound);
    bool delayedRan = false;
    auto call = AddDelay(level, 0.5, [&delayedRan] { delayedRan = true; });

    Engine::SceneManager::UnloadSceneAsync(level);
    rt.Step();  // the unload finishes at the end of this frame
    rt.RunFrames(3);
    EXPECT_TRUE(sceneBound.IsCancelled());
    EXPECT_TRUE(objectBound.IsCancelled());
    EXPECT_EQ(sceneWatcher.Result(), "cancelled: The operation was cancelled: its owner's scene was unloaded.");
    EXPECT_TRUE(survivor.IsSucceeded());
    EXPECT_FALSE(call.IsPending());
    EXPECT_FALSE(delayedRan);
    EXPECT_EQ(std::count(j.begin(), j.end(), "scene tick@1"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "scene tick@2"), 0);
    EXPECT_EQ(std::count(j.begin(), j.end(), "object tick@2"), 0);
}

TEST_F(TasksFixture, RebindingReplacesTheOwner) {
    Host* first = MakeHost("First");
    Host* second = MakeHost("Second");
    auto t = Ticks(&j, "t", 3).BindTo(first).BindTo(second);
    Engine::DestroyImmediate(first->gameObject());
    rt.RunFrames(3);
    EXPECT_TRUE(t.IsSucceeded());
}

TEST(TasksTeardown, RuntimeTeardownDestroysPendingWorkWithoutResumingIt) {
    Journal j;
    Task<void> survivorHandle;
    Task<std::string> watcher;
    {
        Engine::Runtime rt;
        Engine::Debug::SetConsoleEnabled(false);
        Host* host = Engine::GameObject::Create("H")->AddComponent<Host>();
        CompletionSource<void> gate;  // dropped before the runtime: its waiter is cancelled normally
        survivorHandle = Ticks(&j, "free", 100);
        auto bound = Ticks(&j, "bound", 100).BindTo(host);
        watcher = Outcome(survivorHandle);
        auto onGate = WaitsOnSource(&j, gate.Task());
        auto handle = StartRoutine(host, [](Journal* jj) -> Routine {
            DestroyProbe probe{jj, "routine"};
            for (;;) co_yield nullptr;
        }(&j));
        rt.RunFrames(2);
        EXPECT_EQ(Tasks::Diagnostics::LiveFrames(), 5);
        j.clear();
    }
    // Every frame is destroyed, nothing ran a step after the teardown started.
    EXPECT_EQ(std::count_if(j.begin(), j.end(), [](const std::string& s) { return s.find("tick") != std::string::npos; }), 0);
    EXPECT_EQ(std::count_if(j.begin(), j.end(), [](const std::string& s) { return s.find("destroyed") != std::string::npos; }), 4);
    EXPECT_TRUE(survivorHandle.IsCancelled());
    EXPECT_TRUE(watcher.IsCancelled()) << "awaiters are destroyed too, not resumed";
    EXPECT_EQ(Tasks::Diagnostics::LiveFrames(), 0);

    // A new runtime (often at the same address) starts with a fresh scheduler.
    Engine::Runtime again;
    Engine::Debug::SetConsoleEnabled(false);
    auto t = Ticks(&j, "again", 1);
    again.Step();
    EXPECT_TRUE(t.IsSucceeded());
}

namespace {
Task<void> KillsLater(Engine::Ref<Engine::GameObject> victim) {
    co_await NextFrame();
    Engine::DestroyImmediate(victim.get());
}
Routine StopsOther(const RoutineHandle* other) {
    co_yield nullptr;
    StopRoutine(*other);
}
Routine Loops(Journal* j, std::string name) {
    DestroyProbe probe{j, name};
    for (;;) {
        co_yield nullptr;
        j->push_back(At(name + " tick"));
    }
}
}  // namespace

TEST_F(TasksFixture, WorkStoppedEarlierInTheSamePassDoesNotRun) {
    Host* host = MakeHost("Victim");
    auto killer = KillsLater(host->gameObject());  // resumes first in frame 1
    auto bound = Ticks(&j, "victim", 3).BindTo(host);
    RoutineHandle later;
    StartRoutine(nullptr, StopsOther(&later));
    later = StartRoutine(nullptr, Loops(&j, "later"));
    j.clear();
    rt.RunFrames(2);
    EXPECT_THAT(j, ElementsAre("victim destroyed", "later destroyed"));
    EXPECT_TRUE(bound.IsCancelled());
    EXPECT_EQ(later.Status(), TaskStatus::Cancelled);
}

// Each frame keeps its owner and owner links beside it, in its own allocation: a frame whose parameter made
// another frame first still has its own, and each owner stops only its own task.
TEST_F(TasksFixture, AFrameMadeWhileAnotherIsSetUpKeepsItsOwnOwner) {
    Host* a = MakeHost("A");
    Host* b = MakeHost("B");
    Task<void> inner;
    Task<void> outer = TicksWith(StartsATaskWhenMoved(&j, &inner), &j);
    ASSERT_TRUE(inner.IsValid());
    outer.BindTo(a);
    inner.BindTo(b);
    rt.RunFrames(2);
    Engine::DestroyImmediate(a->gameObject());
    EXPECT_TRUE(outer.IsCancelled());
    EXPECT_FALSE(inner.IsCompleted());
    rt.RunFrames(1);
    Engine::DestroyImmediate(b->gameObject());
    EXPECT_TRUE(inner.IsCancelled());
    EXPECT_THAT(j, ElementsAre("inner tick@1", "inner tick@2", "outer destroyed", "inner tick@3", "inner destroyed"));
}
