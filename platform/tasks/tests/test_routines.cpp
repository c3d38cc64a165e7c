// Per-component routines: synchronous start, waits, nesting, stopping, deactivation and errors.

#include "tasks_test_util.h"

using namespace Tasks;
using namespace tasks_test;
using ::testing::ElementsAre;

namespace {

// The probe journals "destroyed" when the coroutine frame goes away, which on a normal finish
// comes after "end". With frames at 0 the body never waits and is over before StartRoutine
// returns.
Routine Steps(Journal* j, std::string name, int frames) {
    DestroyProbe probe{j, name};
    j->push_back(At(name + " begin"));
    for (int i = 0; i < frames; ++i) {
        co_yield nullptr;
        j->push_back(At(name + " step"));
    }
    j->push_back(At(name + " end"));
}

Routine Child(Journal* j, int frames) {
    for (int i = 0; i < frames; ++i) co_yield nullptr;
    j->push_back(At("child end"));
}

Routine Parent(Journal* j, int childFrames) {
    j->push_back(At("parent begin"));
    // A routine is lazy, so this await is what starts the child. If the child ends without
    // waiting, the parent carries straight on.
    co_await Child(j, childFrames);
    j->push_back(At("parent resumed"));
    co_yield WaitForSeconds(0.25);
    j->push_back(At("parent after seconds"));
}

Routine Waits(Journal* j) {
    co_yield WaitForEndOfFrame();
    j->push_back(At("eof"));
    co_await WaitForSecondsUnscaled(0.25);
    j->push_back(At("unscaled"));
    bool* flag = new bool(false);
    // std::exchange returns the old value, so the first check gives false and the second true. The
    // first is made on entry in frame 3 and the second in frame 4, which yields "until@4".
    auto until = WaitUntil([flag] { return std::exchange(*flag, true); });
    co_yield std::move(until);
    // The predicate reads the flag on each check, so it may be freed only once the wait is over.
    delete flag;
    j->push_back(At("until"));
}

// The two ways a routine can finish look different to whoever awaits its handle: a normal end
// returns from co_await, a stop throws CancelledError.
Routine Awaits(Journal* j, RoutineHandle other) {
    try {
        co_await other;
        j->push_back(At("other ended"));
    } catch (const CancelledError&) {
        j->push_back(At("other stopped"));
    }
}

Routine Fails(Journal* j, int frames) {
    for (int i = 0; i < frames; ++i) co_yield nullptr;
    j->push_back(At("failing"));
    throw std::runtime_error("routine broke");
}

// The child's exception comes out of the co_await in the parent, where it can be caught like one
// from a plain call.
Routine CatchesChild(Journal* j) {
    try {
        co_await Fails(j, 1);
    } catch (const std::runtime_error& e) {
        j->push_back(At(std::string("caught ") + e.what()));
    }
}

// The handle is passed by pointer because it does not exist until StartRoutine returns. The first
// yield gives the caller time to assign it before it is read here.
Routine StopsItself(Journal* j, RoutineHandle* self) {
    co_yield nullptr;
    // Stopping does not interrupt code that is already running: the next line still executes, and
    // the routine ends at the yield after it.
    StopRoutine(*self);
    j->push_back(At("after stop request"));
    co_yield nullptr;
    j->push_back(At("resumed after stop"));
}

}  // namespace

TEST_F(TasksFixture, StartRoutineRunsAtOnceUpToTheFirstWait) {
    Host* host = MakeHost();
    auto r = Steps(&j, "r", 2);
    EXPECT_TRUE(j.empty()) << "a routine is lazy until started";
    RoutineHandle h = StartRoutine(host, std::move(r));
    EXPECT_THAT(j, ElementsAre("r begin@0"));
    EXPECT_TRUE(h.IsRunning());
    rt.RunFrames(3);
    EXPECT_THAT(j, ElementsAre("r begin@0", "r step@1", "r step@2", "r end@2", "r destroyed"));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(h.Status(), TaskStatus::Succeeded);

    j.clear();
    // The handle of a routine that ended inside StartRoutine still tests true, since it refers to
    // a routine that was accepted. Only IsRunning tells that it is over.
    RoutineHandle instant = StartRoutine(host, Steps(&j, "instant", 0));
    EXPECT_THAT(j, ElementsAre("instant begin@3", "instant end@3", "instant destroyed"));
    EXPECT_TRUE(instant);
    EXPECT_FALSE(instant.IsRunning());
}

TEST_F(TasksFixture, NestedRoutineParentResumesInTheFrameTheChildEnds) {
    Host* host = MakeHost();
    Engine::GameObject::Create("R")->AddComponent<Recorder>(&j);
    StartRoutine(host, Parent(&j, 2));
    rt.RunFrames(2, 0.125f);
    // The child's end and the parent's resumption both fall between U@2 and L@2, so nesting costs
    // no extra frame and the pair stays ahead of LateUpdate.
    EXPECT_THAT(j, ElementsAre("parent begin@0", "U@1", "L@1", "U@2", "child end@2", "parent resumed@2", "L@2"));
    rt.RunFrames(2, 0.125f);
    // The 0.25 s wait begins in frame 2 and takes two steps of 0.125 s, hence frame 4.
    EXPECT_THAT(j, ::testing::Contains("parent after seconds@4"));

    j.clear();
    StartRoutine(host, Parent(&j, 0));
    EXPECT_THAT(j, ElementsAre("parent begin@4", "child end@4", "parent resumed@4"))
        << "a child that ends at once does not make the parent wait";
}

TEST_F(TasksFixture, RoutineWaitKinds) {
    Host* host = MakeHost();
    rt.AddPhaseHook(Engine::Phase::EndOfFrame, [this] { j.push_back(At("E")); });
    // At scale 0 only the unscaled wait can make progress. It starts at the end of frame 1 and has
    // its 0.25 s after frames 2 and 3.
    Engine::Time::SetTimeScale(0.0f);
    StartRoutine(host, Waits(&j));
    rt.RunFrames(5, 0.125f);
    EXPECT_THAT(j, ElementsAre("eof@1", "E@1", "E@2", "unscaled@3", "E@3", "until@4", "E@4", "E@5"));
}

TEST_F(TasksFixture, AwaitingARoutineHandleResumesInTheFrameItEnds) {
    Host* host = MakeHost();
    RoutineHandle a = StartRoutine(host, Steps(&j, "a", 2));
    StartRoutine(host, Awaits(&j, a));
    rt.RunFrames(2);
    // The awaited routine's frame is already destroyed when the awaiter resumes, yet both happen
    // in frame 2.
    EXPECT_THAT(j, ElementsAre("a begin@0", "a step@1", "a step@2", "a end@2", "a destroyed", "other ended@2"));

    j.clear();
    RoutineHandle b = StartRoutine(host, Steps(&j, "b", 5));
    StartRoutine(host, Awaits(&j, b));
    rt.Step();
    EXPECT_TRUE(StopRoutine(b));
    EXPECT_FALSE(StopRoutine(b)) << "stopping twice is harmless";
    rt.RunFrames(3);
    // "other stopped@3" carries the number of the frame before the stop, so the awaiter was
    // resumed before frame 4 began.
    EXPECT_THAT(j, ElementsAre("b begin@2", "b step@3", "b destroyed", "other stopped@3"));
    EXPECT_EQ(b.Status(), TaskStatus::Cancelled);
}

TEST_F(TasksFixture, StopAllRoutinesStopsOnlyThatOwnersRoutines) {
    Host* host = MakeHost("A");
    Host* sibling = host->gameObject()->AddComponent<Host>();
    RoutineHandle a1 = StartRoutine(host, Steps(&j, "a1", 5));
    RoutineHandle a2 = StartRoutine(host, Steps(&j, "a2", 5));
    // The lambda captures nothing because its closure is a temporary that dies with this
    // statement, while the coroutine lives on for three frames. Whatever such a coroutine needs
    // has to come in as a parameter, which is copied into its frame.
    auto taskOnHost = [](int) -> Task<void> {
        co_await DelayFrame(3);
    }(0).BindTo(host);
    RoutineHandle s = StartRoutine(sibling, Steps(&j, "s", 2));
    rt.Step();
    EXPECT_EQ(StopAllRoutines(host), 2);
    EXPECT_FALSE(a1.IsRunning());
    EXPECT_FALSE(a2.IsRunning());
    EXPECT_TRUE(s.IsRunning());
    EXPECT_FALSE(taskOnHost.IsCompleted()) << "tasks bound to the owner are not routines";
    rt.RunFrames(2);
    EXPECT_TRUE(taskOnHost.IsSucceeded());
    EXPECT_EQ(s.Status(), TaskStatus::Succeeded);
    EXPECT_EQ(StopAllRoutines(host), 0);
}

TEST_F(TasksFixture, RoutinesStopWithTheirObjectDestroyedOrDeactivated) {
    Host* destroyed = MakeHost("Destroyed");
    Host* deactivated = MakeHost("Deactivated");
    Engine::GameObject* parent = Engine::GameObject::Create("Parent");
    Host* child = Engine::GameObject::Create("Child", parent->transform())->AddComponent<Host>();
    Host* disabled = MakeHost("Disabled");
    RoutineHandle r1 = StartRoutine(destroyed, Steps(&j, "destroyed", 10));
    RoutineHandle r2 = StartRoutine(deactivated, Steps(&j, "deactivated", 10));
    RoutineHandle r3 = StartRoutine(child, Steps(&j, "child", 10));
    // Two frames are enough here: this routine has to reach its end while the other three, with
    // ten, would still be running if they had not been stopped.
    RoutineHandle r4 = StartRoutine(disabled, Steps(&j, "disabled", 2));
    rt.Step();
    Engine::DestroyImmediate(destroyed->gameObject());
    deactivated->gameObject()->SetActive(false);
    parent->SetActive(false);  // deactivates the child in the hierarchy
    disabled->SetEnabled(false);
    // Drops the lines from frame 1 and from the stops themselves, so that a later "step" can only
    // come from a routine that ran on.
    j.clear();
    rt.RunFrames(2);
    EXPECT_FALSE(r1.IsRunning());
    EXPECT_FALSE(r2.IsRunning());
    EXPECT_FALSE(r3.IsRunning());
    EXPECT_EQ(r4.Status(), TaskStatus::Succeeded) << "a disabled component's routine goes on";
    // Activating the object again must not revive the routine that was stopped by the
    // deactivation.
    deactivated->gameObject()->SetActive(true);
    rt.Step();
    for (const std::string& line : j) {
        if (line.find(" step") != std::string::npos) {
            // rfind with position 0 matches only at the start of the line, so this is a prefix
            // test.
            EXPECT_EQ(line.rfind("disabled", 0), 0u) << "resumed: " << line;
        }
    }
}

TEST_F(TasksFixture, StartOnAnInactiveOrGoneOwnerIsRefused) {
    Host* host = MakeHost();
    host->gameObject()->SetActive(false);
    RoutineHandle h = StartRoutine(host, Steps(&j, "inactive", 1));
    EXPECT_FALSE(h);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "inactive"));
    // Not even "inactive destroyed" is journaled: the body never began, so its probe was never
    // constructed.
    EXPECT_TRUE(j.empty()) << "discarded without running";

    Engine::Ref<Host> ref = MakeHost("Gone");
    // Only the component is destroyed, not its object, and that is enough to make the ref a gone
    // owner.
    Engine::DestroyImmediate(ref.get());
    EXPECT_FALSE(StartRoutine(ref, Steps(&j, "gone", 1)));
    EXPECT_FALSE(StartRoutine(nullptr, Routine()));
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "empty routine"));

    j.clear();
    // A null owner means no owner and is accepted, unlike a ref whose owner has been destroyed.
    RoutineHandle free = StartRoutine(nullptr, Steps(&j, "free", 1));
    rt.Step();
    EXPECT_EQ(free.Status(), TaskStatus::Succeeded) << "a routine without owner runs to its end";
}

TEST_F(TasksFixture, RoutineErrorsAreLoggedOnceAndReachAnAwaitingParent) {
    Host* host = MakeHost();
    RoutineHandle lone = StartRoutine(host, Fails(&j, 1));
    StartRoutine(host, CatchesChild(&j));
    rt.Step();  // must not throw out of the loop
    EXPECT_EQ(lone.Status(), TaskStatus::Faulted);
    // Both routines throw the same error in frame 1, but one log entry is expected: the second
    // error is caught by its parent and so never leaves a started routine.
    EXPECT_EQ(ExceptionLines("Routine stopped by an error"), 1u);
    EXPECT_EQ(ExceptionLines("routine broke"), 1u) << "the caught one is not logged";
    EXPECT_THAT(j, ElementsAre("failing@1", "failing@1", "caught routine broke@1"));
}

TEST_F(TasksFixture, RoutineStoppingItselfEndsAtItsNextWait) {
    Host* host = MakeHost();
    RoutineHandle self;
    self = StartRoutine(host, StopsItself(&j, &self));
    rt.RunFrames(3);
    EXPECT_THAT(j, ElementsAre("after stop request@1"));
    EXPECT_EQ(self.Status(), TaskStatus::Cancelled);
    // A count of zero shows that the stopped frame was destroyed and not just left suspended.
    EXPECT_EQ(Diagnostics::LiveFrames(), 0);
}

TEST_F(TasksFixture, StoppingAParentLeavesItsChildRunning) {
    Host* host = MakeHost();
    RoutineHandle parent = StartRoutine(host, Parent(&j, 3));
    rt.Step();
    StopRoutine(parent);
    rt.RunFrames(3);
    // The parent is stopped in frame 1 while its child still has two frames to go. The child ends
    // in frame 3 as planned, and "parent resumed" never appears.
    EXPECT_THAT(j, ElementsAre("parent begin@0", "child end@3"));
}

namespace {

Task<std::string> AwaitRoutine(RoutineHandle h) {
    co_await h;
    co_return "ended@" + std::to_string(Engine::Time::frameCount());
}

Routine AwaitTask(Journal* j, Task<int> t) {
    const int v = co_await t;
    j->push_back(At("task gave " + std::to_string(v)));
}

Task<void> TaskRunsNestedRoutine(Journal* j) {
    co_await Child(j, 1);
    j->push_back(At("task after child"));
}

}  // namespace

TEST_F(TasksFixture, TasksAndRoutinesAwaitEachOther) {
    Host* host = MakeHost();
    CompletionSource<int> source;
    RoutineHandle waiting = StartRoutine(host, AwaitTask(&j, source.Task()));
    source.TrySetResult(3);
    // No Step has run yet: setting the result resumes the waiting routine inside the TrySetResult
    // call.
    EXPECT_THAT(j, ElementsAre("task gave 3@0"));
    EXPECT_EQ(waiting.Status(), TaskStatus::Succeeded);

    auto ended = AwaitRoutine(StartRoutine(host, Steps(&j, "r", 2)));
    auto nested = TaskRunsNestedRoutine(&j);
    rt.RunFrames(2);
    EXPECT_EQ(ended.Result(), "ended@2");
    EXPECT_TRUE(nested.IsSucceeded());
    // The routine "r" journals its steps in the same two frames, so only the lines of interest are
    // asked for.
    EXPECT_THAT(j, ::testing::IsSupersetOf({"child end@1", "task after child@1"}));

    // A routine awaiting a task whose owner dies ends quietly as cancelled.
    Host* other = MakeHost("Other");
    auto bound = [](int) -> Task<int> {
        co_await DelayFrame(5);
        co_return 1;
    }(0).BindTo(other);
    RoutineHandle stranded = StartRoutine(host, AwaitTask(&j, bound));
    Engine::DestroyImmediate(other->gameObject());
    // The CancelledError from the task leaves the routine uncaught, but it counts as a
    // cancellation, not as Faulted, and nothing is logged.
    EXPECT_EQ(stranded.Status(), TaskStatus::Cancelled);
    EXPECT_EQ(log.Count(Engine::LogType::Exception), 0u);
}
